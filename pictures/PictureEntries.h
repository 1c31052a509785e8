#pragma once

namespace charcell {

// The file-type entries of the picture dialogs, in their order; a dialog
// reports the entry chosen by its 1-based place in this list.
struct PictureFilter {
  const char* description;
  const char* patterns;
};
inline constexpr PictureFilter kPictureFilters[] = {
    {"All", "*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf"},
    {"JPEG Image File", "*.jpg"},
    {"JPEG Image File", "*.jpeg"},
    {"Bitmaps", "*.bmp"},
    {"Icons", "*.ico"},
    {"Enhanced Metafiles", "*.emf"},
    {"Metafiles", "*.wmf"},
};

inline constexpr int kAllPicturesEntry = 1;
inline constexpr int kJpegEntry = 2;

// Opening under "All" also reads what Qt's image readers read, so the open
// dialog offers those kinds there too.
inline constexpr const char* kOpenAllPatterns =
    "*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.png;*.tif;*.tiff;*.gif;*.webp";

}  // namespace charcell
