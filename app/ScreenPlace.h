#pragma once

#include <QRect>

namespace charcell {

// Where a window wanted at `wanted` goes so that all of it lies on the
// screen's available area: no larger than the area, and moved no further
// than it takes to come inside it.
QRect PlaceOnScreen(const QRect& wanted, const QRect& available);

}  // namespace charcell
