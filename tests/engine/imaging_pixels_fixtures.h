#pragma once

#include "imaging/ProcessorExtensions.h"
#include "imaging/VectorLanes.h"
#include "platform/Bitmap.h"
#include "workspace/Workspace.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace charcell::testing {

using Bgr = std::array<int, 3>;  // blue, green, red

inline Bgr PixelAt(const Bitmap& bitmap, int x, int y) {
  const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

inline void SetPixel(Bitmap& bitmap, int x, int y, Bgr colour) {
  std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
  for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(colour[k]);
}

// A picture whose pixel (x, y) is colourOf(x, y).
inline Bitmap Painted(int width, int height, const std::function<Bgr(int, int)>& colourOf) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetPixel(bitmap, x, y, colourOf(x, y));
  return bitmap;
}

inline Bitmap Solid(int width, int height, Bgr colour) {
  return Painted(width, height, [&](int, int) { return colour; });
}

// A pattern with no two neighbouring bytes alike, so that a pixel taken from
// the wrong place shows.
inline Bgr Pattern(int x, int y) { return {(x * 7 + y * 13) % 256, (x * 31 + y * 3 + 50) % 256, (x * 5 + y * 29 + 100) % 256}; }

// The colour planes as opening the picture leaves them, over the part that fits.
inline void FillColourPlanes(Workspace& ws, const Bitmap& picture) {
  for (int y = 0; y < picture.Height() && y < PlaneSize; ++y)
    for (int x = 0; x < picture.Width() && x < PlaneSize; ++x) {
      const Bgr c = PixelAt(picture, x, y);
      ws.BluePlane[y][x] = c[0];
      ws.GreenPlane[y][x] = c[1];
      ws.RedPlane[y][x] = c[2];
    }
}

// Both ways of the kernels with vector lanes, for the tests that hold each
// to the same results, named as this build and the processor here take them.
inline constexpr VectorLanes kEveryLanes[] = {VectorLanes::WhereAvailable, VectorLanes::Plain};

#ifdef CHARCELL_X86_KERNELS
inline std::string LanesName(VectorLanes lanes, const char* extension, bool present) {
  if (lanes == VectorLanes::Plain) return "the plain path";
  return present ? std::string("the ") + extension + " lanes"
                 : std::string("the plain path, as this processor has no ") + extension;
}
inline std::string Avx2LanesName(VectorLanes lanes) { return LanesName(lanes, "AVX2", kernels::HaveAvx2()); }
inline std::string AvxLanesName(VectorLanes lanes) { return LanesName(lanes, "AVX", kernels::HaveAvx()); }
#else
// A build without the kernels (for another processor, or told to take the
// plain lanes) takes the plain path both ways.
inline std::string LanesName(VectorLanes lanes, const char* extension) {
  if (lanes == VectorLanes::Plain) return "the plain path";
  return std::string("the plain path, as this build holds no ") + extension + " lanes";
}
inline std::string Avx2LanesName(VectorLanes lanes) { return LanesName(lanes, "AVX2"); }
inline std::string AvxLanesName(VectorLanes lanes) { return LanesName(lanes, "AVX"); }
#endif

// Where two pictures of one size first differ, or "" when they do not.
inline std::string FirstDifference(const Bitmap& got, const Bitmap& expected) {
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x) {
      const Bgr a = PixelAt(got, x, y), b = PixelAt(expected, x, y);
      if (a != b) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(a[0]) + "," +
               std::to_string(a[1]) + "," + std::to_string(a[2]) + ", not " + std::to_string(b[0]) + "," +
               std::to_string(b[1]) + "," + std::to_string(b[2]);
      }
    }
  return "";
}

inline void FillPlane(Plane& plane, std::int32_t value) {
  for (auto& row : plane) row.fill(value);
}

}  // namespace charcell::testing
