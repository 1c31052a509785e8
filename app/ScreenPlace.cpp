#include "app/ScreenPlace.h"

#include <algorithm>

namespace charcell {

QRect PlaceOnScreen(const QRect& wanted, const QRect& available) {
  QRect placed(wanted.topLeft(), wanted.size().boundedTo(available.size()));
  placed.moveLeft(std::clamp(placed.left(), available.left(), available.left() + available.width() - placed.width()));
  placed.moveTop(std::clamp(placed.top(), available.top(), available.top() + available.height() - placed.height()));
  return placed;
}

}  // namespace charcell
