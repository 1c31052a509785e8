// Any picture of any kind, opened under one of sixteen names as the batch
// opens it, then measured twice: after the default road, and after a road of
// every picture word in an order the input chooses. The input is four bytes
// and the file:
//   byte 0  the extension, an index into kExtensions
//   byte 1  the threshold
//   byte 2  bit 0: "threshold otsu" instead; the other bits and byte 3: the
//           order of the words
// Opening must agree with the decoder the extension names; a picture that
// opens must go down any road, and every record must be valid JSON and CSV.

#include "cli/BatchRecord.h"
#include "cli/CliUi.h"
#include "cli/Road.h"
#include "features/FeatureCommands.h"
#include "pictures/PictureCommands.h"
#include "platform/BitmapFile.h"
#include "platform/Failure.h"
#include "platform/JpegCodec.h"
#include "support/Expect.h"
#include "support/FuzzFolder.h"
#include "support/RecordCheck.h"
#include "support/StartQt.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace charcell {
namespace {

// Keep in step with ROAD_EXTENSIONS of make_seeds.py.
constexpr std::array<std::string_view, 16> kExtensions = {
    "bmp", "BMP", "jpg", "jpeg", "JPG", "JPEG", "ico", "emf", "wmf", "png", "gif", "tif", "ppm", "tga", "xpm", ""};
constexpr std::size_t kControlBytes = 4;

struct Input {
  std::string_view extension;
  std::vector<std::string> road;  // every picture word once
  std::string_view file;
};

// Every picture word once, the threshold's argument after "threshold".
std::vector<std::string> WordsInOrder(const std::string& threshold, unsigned order) {
  std::vector<std::string> words = {"normalise", "threshold", "thin", "contour", "highpass", "grey", "negative"};
  // The order as a number in the factorial base: one digit a place.
  for (std::size_t place = 0; place + 1 < words.size(); ++place) {
    const std::size_t left = words.size() - place;
    std::swap(words[place], words[place + order % left]);
    order /= static_cast<unsigned>(left);
  }
  words.insert(std::find(words.begin(), words.end(), "threshold") + 1, threshold);
  return words;
}

std::optional<Input> ReadInput(const std::uint8_t* data, std::size_t size) {
  if (size < kControlBytes) return std::nullopt;
  const std::string threshold = data[2] & 1 ? "otsu" : std::to_string(data[1]);
  const unsigned order = (data[2] >> 1) | (data[3] << 7);
  return Input{kExtensions[data[0] % kExtensions.size()], WordsInOrder(threshold, order),
               std::string_view(reinterpret_cast<const char*>(data) + kControlBytes, size - kControlBytes)};
}

// Whether the decoder the extension names takes the bytes; nullopt when the
// extension names none of the window's own decoders.
std::optional<bool> OwnDecoderTakes(std::string_view extension, std::string_view bytes) {
  std::function<Bitmap(std::string_view)> decode;
  if (extension == "bmp" || extension == "BMP") decode = DecodeBitmapFile;
  if (extension == "jpg" || extension == "jpeg" || extension == "JPG" || extension == "JPEG") decode = DecodeJpeg;
  if (!decode) return std::nullopt;
  try {
    decode(bytes);
    return true;
  } catch (const Failure&) {
    return false;
  }
}

// What the batch does after opening: the road, then the features and the
// chain code, measured into the record. The road runs on `ws`, a copy of the
// opened workspace.
BatchRecord MeasureRoad(Workspace& ws, const BatchRecord& openedRecord, const std::vector<Step>& road) {
  BatchRecord record = openedRecord;
  CliUi ui(nullptr);
  const RoadOutput quiet{nullptr, nullptr};
  try {
    for (const auto& step : road) RunStep(step, ws, ui, quiet);
    ProjectionFeatures(ws, ui);
    ChainCode(ws, ui);
    TakeMeasurements(ws, record);
    record.threshold = ws.Threshold;
  } catch (const std::exception& failure) {
    record.error = ErrorBoxText(failure.what());
  }
  return record;
}

void ExpectValidRecordEverywhere(const BatchRecord& record) {
  const fuzz::CheckedRecord checked = fuzz::ExpectValidRecord(JsonLine(record));
  FUZZ_EXPECT(checked.measured == record.error.empty());
  FUZZ_EXPECT(fuzz::ExpectValidCsv(CsvHeader() + CsvRow(record)) == 1);
}

}  // namespace
}  // namespace charcell

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  charcell::fuzz::StartQt(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace charcell;
  static const fuzz::FuzzFolder folder;
  const std::optional<Input> input = ReadInput(data, size);
  if (!input) return 0;
  folder.Empty();
  std::string path = (folder.path() / "picture").string();
  if (!input->extension.empty()) path += "." + std::string(input->extension);
  std::ofstream(path, std::ios::binary).write(input->file.data(), static_cast<std::streamsize>(input->file.size()));

  // Made once and copied into: workspaces are megabytes, and fresh ones for
  // each input would cost more than the road itself.
  static const auto fresh = Workspace::Create();
  static const auto ws = Workspace::Create();
  static const auto road = Workspace::Create();
  *ws = *fresh;
  BatchRecord opened;
  opened.path = path;
  try {
    OpenAnyPicture(*ws, path);
    opened.width = ws->Image1.Picture.Width();
    opened.height = ws->Image1.Picture.Height();
  } catch (const std::exception& failure) {
    opened.error = ErrorBoxText(failure.what());
  }
  const std::optional<bool> taken = OwnDecoderTakes(input->extension, input->file);
  FUZZ_EXPECT(!taken || *taken == opened.error.empty());
  if (!opened.error.empty()) {
    ExpectValidRecordEverywhere(opened);
    return 0;
  }

  for (const auto& words : {std::vector<std::string>{"normalise", "threshold", "otsu"}, input->road}) {
    *road = *ws;
    const BatchRecord record = MeasureRoad(*road, opened, ParseRoad(words));
    FUZZ_EXPECT(record.error.empty());
    ExpectValidRecordEverywhere(record);
  }
  return 0;
}
