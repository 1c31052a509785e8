#pragma once

#include "platform/Bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace charcell::testing {

// A character as bench/make_characters.py draws its files: three to seven
// dark strokes, across or down, on a light background whose shade varies a
// little from pixel to pixel; the strokes are chosen by the seed. Pictures
// of at least 40 x 40 pixels.
inline Bitmap DrawnCharacter(std::uint32_t seed, int width = 160, int height = 240) {
  std::mt19937 random(seed);
  const auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
  struct Stroke {
    bool across;
    int at, low, high, thick;
  };
  std::vector<Stroke> strokes;
  for (int n = between(3, 7); n > 0; --n) {
    if (random() % 2 == 0)
      strokes.push_back({true, between(20, height - 20), between(10, width / 2), between(width / 2, width - 10),
                         between(6, 14)});
    else
      strokes.push_back({false, between(15, width - 15), between(10, height / 2), between(height / 2, height - 10),
                         between(6, 14)});
  }
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* pixel = picture.ScanLine(y);
    for (int x = 0; x < width; ++x, pixel += 3) {
      bool ink = false;
      for (const Stroke& s : strokes) {
        const int along = s.across ? x : y, across = s.across ? y : x;
        ink = ink || (s.low <= along && along <= s.high && std::abs(across - s.at) <= s.thick / 2);
      }
      const int shade = 230 + static_cast<int>((x * 7 + y * 13 + seed) % 20);
      // Blue, green, red, as the file stores them.
      pixel[0] = static_cast<std::uint8_t>(ink ? 40 : shade);
      pixel[1] = static_cast<std::uint8_t>(ink ? 35 : shade - 3);
      pixel[2] = static_cast<std::uint8_t>(ink ? 30 : shade - 6);
    }
  }
  return picture;
}

}  // namespace charcell::testing
