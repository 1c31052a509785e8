#pragma once

#include "pictures/PictureEntries.h"
#include "platform/FileBuffer.h"
#include "platform/JpegCodec.h"
#include "workspace/Workspace.h"

#include <functional>
#include <optional>
#include <string>

namespace charcell {

// "開圖" once a file has been chosen: the first and second views, the colour
// planes and ProcessedFlag, in that order. How the file is read depends on the
// open dialog's entry (kPictureFilters):
// - "All": the views show the picture of the kind the name's extension gives
//   (bmp, jpg, jpeg, ico; metafiles are refused), and a name of no such kind
//   is read by Qt's image readers (PNG, GIF, TIFF, WebP, ...);
// - the JPEG entry: the file is decoded as a JPEG file for the views;
// - every other entry leaves the views alone.
// Unless the views were given a bitmap or JPEG picture, the file is then read
// as a bitmap file whatever its name says; that picture fills the colour
// planes where it fits and is shown in the second view.
// Each step may fail with the platform's message and end the command there;
// what the earlier steps changed stays changed. viewsGiven runs once the
// views' step has passed, for a front end that shows something at that point.
void OpenPictureFile(Workspace& ws, const std::string& path, int entry = kAllPicturesEntry,
                     const std::function<void()>& viewsGiven = {});

// What opening a bitmap file that holds these pixels leaves: both views show
// the picture, its pixels fill the colour planes, ProcessedFlag is 0. For a
// front end that already holds the pixels in memory.
void OpenPicture(Workspace& ws, const Bitmap& picture);

// The picture that "All" gives both the views and the colour planes, read
// once; none for an icon, whose planes come from reading it as a bitmap file.
// Fails as OpenPictureFile would. A reader that needs only some rows of the
// picture may say which: a JPEG file then has only those decoded, and the
// other rows hold nothing meaningful, and its bytes are taken whole from
// `content`.
std::optional<Bitmap> ReadPictureOnce(const std::string& path, const FileContent& content,
                                      const RowsWanted& rowsWanted = {});

}  // namespace charcell
