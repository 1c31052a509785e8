#pragma once

#include <QStringList>

namespace charcell {

// The open dialog's entries after the design's seven: one for each further
// kind that Qt's image readers decode here, in this order.
QStringList ReadableKindEntries();

// The entry under which the engine opens the file chosen under the dialog's
// entry: a further kind's entry opens as "All" does, which reads it through
// Qt's readers.
int OpeningEntry(int dialogEntry);

}  // namespace charcell
