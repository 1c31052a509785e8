#include "support/CommandLine.h"

#include "platform/Bitmap.h"
#include "platform/BitmapFile.h"
#include "platform/JpegCodec.h"
#include "platform/qt/BitmapImage.h"

#include <QBuffer>

#include <algorithm>
#include <fstream>

namespace charcell::fuzz {
namespace {

std::string KeptInFolder(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (c == '.' && !kept.empty() && kept.back() == '.') {
      kept += '_';
    } else {
      kept += c == '/' ? '_' : c;
    }
  }
  return kept;
}

// Two strokes, dark on light, enough for every command to have something to
// work on.
Bitmap Character() {
  Bitmap picture(24, 36);
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      const bool stroke = (x >= 10 && x < 14 && y >= 4 && y < 32) || (y >= 10 && y < 13 && x >= 3 && x < 21);
      const auto shade = static_cast<std::uint8_t>(stroke ? 30 + x : 220 + (x * 7 + y * 3) % 30);
      row[3 * x] = shade;
      row[3 * x + 1] = static_cast<std::uint8_t>(shade - 10);
      row[3 * x + 2] = static_cast<std::uint8_t>(shade - 20);
    }
  }
  return picture;
}

std::string PngOf(const Bitmap& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ImageOfBitmap(picture).save(&buffer, "PNG");
  return bytes.toStdString();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

CommandLine ReadCommandLine(std::string_view bytes) {
  const std::size_t separator = bytes.find('\x1E');
  const std::string words = KeptInFolder(bytes.substr(0, separator));
  CommandLine line;
  if (separator != std::string_view::npos) line.input = KeptInFolder(bytes.substr(separator + 1));
  for (std::size_t start = 0; start <= words.size();) {
    const std::size_t end = std::min(words.find('\n', start), words.size());
    const std::string word = words.substr(start, end - start);
    line.words.push_back(word.substr(0, word.find('\0')));
    start = end + 1;
  }
  if (!line.words.empty() && line.words.back().empty()) line.words.pop_back();  // the last line's end
  return line;
}

bool AnyWordOf(const std::vector<std::string>& words, std::initializer_list<std::string_view> these) {
  return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
    return std::find(these.begin(), these.end(), word) != these.end();
  });
}

WorkingFolder::WorkingFolder() {
  const Bitmap picture = Character();
  bmp_ = EncodeBitmapFile(picture);
  jpeg_ = EncodeJpeg(picture);
  png_ = PngOf(picture);
  std::filesystem::current_path(folder_.path());
}

bool WorkingFolder::Prepared(const std::string& name) {
  return name == "char.bmp" || name == "char.jpg" || name == "char.png" || name == "sub";
}

void WorkingFolder::Prepare() const {
  folder_.Empty();
  WriteFile("char.bmp", bmp_);
  WriteFile("char.jpg", jpeg_);
  WriteFile("char.png", png_);
  std::filesystem::create_directory("sub");
  WriteFile("sub/char.png", png_);
}

}  // namespace charcell::fuzz
