#pragma once

// Containers of samples written byte by byte, for the tests that break them
// at exact places; tests/support/containers.py writes whole data sets.

#include "platform/Bitmap.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace charcell::testing {

// Grey levels of a drawn character, row by row from the top: a few dark
// strokes chosen by `seed` on light, slightly uneven paper.
inline std::vector<std::uint8_t> StrokeLevels(int width, int height, int seed) {
  std::vector<std::uint8_t> levels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool across = std::abs(y - (height / 3 + seed % 5)) <= 1 + seed % 2 && x > width / 5 && x < width - 3;
      const bool down = std::abs(x - (width / 2 + seed % 7 - 3)) <= 2 && y > 2 && y < height - 4;
      const bool slant = std::abs((x - width / 4) * height - (y - height / 2) * width / 2) < width * 2 && y > height / 2;
      levels[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>(across || down || slant ? 20 + (x + seed) % 30 : 200 + (x * 7 + y * 13 + seed) % 56);
    }
  return levels;
}

// The picture the program must give for grey levels with ink dark.
inline Bitmap GreyBitmap(int width, int height, const std::vector<std::uint8_t>& levels) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = picture.ScanLine(y) + 3 * x;
      p[0] = p[1] = p[2] = levels[static_cast<std::size_t>(y) * width + x];
    }
  return picture;
}

inline std::string Little(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

inline std::string Big(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

inline std::string Bytes(const std::vector<std::uint8_t>& levels) { return std::string(levels.begin(), levels.end()); }

// One GNT sample; `size` overrides the size field, which is otherwise right.
inline std::string GntSample(const std::string& tag, int width, int height, const std::vector<std::uint8_t>& levels,
                             std::int64_t size = -1) {
  const std::uint32_t field = size >= 0 ? static_cast<std::uint32_t>(size) : 10u + width * height;
  return Little(field, 4) + tag + Little(width, 2) + Little(height, 2) + Bytes(levels);
}

// An IDX pictures file of `count` pictures as declared, with the pictures
// given (stored turned round, ink light).
inline std::string IdxPictures(std::uint32_t count, std::uint32_t rows, std::uint32_t columns,
                               const std::vector<std::vector<std::uint8_t>>& pictures) {
  std::string out = Big(0x803, 4) + Big(count, 4) + Big(rows, 4) + Big(columns, 4);
  for (const auto& levels : pictures)
    for (const std::uint8_t level : levels) out += static_cast<char>(255 - level);
  return out;
}

inline std::string IdxLabels(const std::vector<std::uint8_t>& labels) {
  return Big(0x801, 4) + Big(static_cast<std::uint32_t>(labels.size()), 4) + Bytes(labels);
}

// ETL records. `kind` is "8B", "9B", "8G" or "9G". A 1-bit picture takes a
// level below 128 as ink; a 4-bit one stores the density (255 - level) / 17.
inline std::size_t EtlRecordBytes(const std::string& kind) {
  return kind == "8B" ? 512 : kind == "9B" ? 576 : 8199;
}

inline std::string EtlRecord(const std::string& kind, std::uint16_t code, const std::vector<std::uint8_t>& levels) {
  std::string record(EtlRecordBytes(kind), '\0');
  record.replace(0, 8, Big(1, 2) + Big(code, 2) + "A.KO");
  if (kind.back() == 'B') {
    for (int y = 0; y < 63; ++y)
      for (int x = 0; x < 64; ++x)
        if (levels[y * 64 + x] < 128) record[8 + y * 8 + x / 8] |= static_cast<char>(0x80 >> (x % 8));
  } else {
    const std::size_t at = kind == "8G" ? 60 : 64;
    for (std::size_t i = 0; i < 128 * 127; ++i)
      record[at + i / 2] |= static_cast<char>(((255 - levels[i]) / 17) << (i % 2 ? 0 : 4));
  }
  return record;
}

// What the reader must give for those levels.
inline std::vector<std::uint8_t> EtlLevels(const std::string& kind, std::vector<std::uint8_t> levels) {
  for (std::uint8_t& level : levels)
    level = kind.back() == 'B' ? (level < 128 ? 0 : 255) : static_cast<std::uint8_t>(255 - 17 * ((255 - level) / 17));
  return levels;
}

// A tar member in POSIX ustar form, its data padded to whole blocks;
// `sizeField` stands in the size field instead of the data's size.
inline std::string TarMember(const std::string& name, const std::string& data, char type = '0',
                             const std::string& sizeField = "") {
  std::string header(512, '\0');
  header.replace(0, name.size(), name);
  const auto octal = [&](std::size_t at, std::size_t width, std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
    header.replace(at, width - 1, text);
  };
  octal(100, 8, 0644);
  octal(108, 8, 0);
  octal(116, 8, 0);
  octal(124, 12, data.size());
  if (!sizeField.empty()) {
    std::string field = sizeField;
    field.resize(12, '\0');
    header.replace(124, 12, field);
  }
  octal(136, 12, 1700000000);
  header[156] = type;
  header.replace(257, 8, std::string("ustar\0" "00", 8));
  header.replace(148, 8, "        ");
  unsigned sum = 0;
  for (const char c : header) sum += static_cast<unsigned char>(c);
  octal(148, 7, sum);
  std::string padding((512 - data.size() % 512) % 512, '\0');
  return header + data + padding;
}

inline std::string TarEnd() { return std::string(1024, '\0'); }

inline std::string Gzip(const std::string& data) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace charcell::testing
