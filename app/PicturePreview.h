#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace charcell {

// The picture in the file, scaled down to fit the box, for the open dialog's
// preview; a null image when the file holds no picture the program would
// open. Decodes with the program's own readers and their limits, so the work
// for any file is bounded; it may run on any thread.
QImage PreviewPicture(const QString& path, const QSize& box);

}  // namespace charcell
