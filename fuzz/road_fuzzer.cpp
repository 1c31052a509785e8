// Any picture of any kind, written under one of sixteen names as the batch
// finds it, then measured by the road of one character twice: the default
// road, and a road of every picture word in an order the input chooses,
// each with the gradient feature of a normalised square when the input asks.
// The input is six bytes and the file:
//   byte 0  the extension, an index into kExtensions
//   byte 1  the threshold
//   byte 2  bit 0: "threshold otsu" instead; the other bits and byte 3: the
//           order of the words
//   byte 4  0 (mod 4): no gradient; else the normalisation, an index (from 1)
//           into SquareNormalisationNames()
//   byte 5  the square's side, from kSmallestSquare on
// Opening must show what the decoder the extension names decodes, and fail
// with its message where it fails. A picture that opens must go down any
// road, and the road must give the record that opening the picture and
// running the steps one by one gives on a fresh workspace (the default road
// has a path of its own that skips most of that), the record of the same
// pixels measured from memory, and a record that is valid JSON and CSV. The
// gradient leaves the design's record as it is, and is the feature of the
// square that the opened picture normalises to, of the size asked. A
// picture that does not open must fail the road with the opening's message.

#include "batch/BatchRecord.h"
#include "features/FeatureCommands.h"
#include "features/GradientFeature.h"
#include "imaging/SquareNormalisation.h"
#include "pictures/OpenPicture.h"
#include "platform/BitmapFile.h"
#include "platform/Failure.h"
#include "platform/JpegCodec.h"
#include "platform/PixelRows.h"
#include "road/CharacterRoad.h"
#include "road/PictureStep.h"
#include "support/Expect.h"
#include "support/FuzzFolder.h"
#include "support/RecordCheck.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace charcell {
namespace {

// Keep in step with ROAD_EXTENSIONS of make_seeds.py.
constexpr std::array<std::string_view, 16> kExtensions = {
    "bmp", "BMP", "jpg", "jpeg", "JPG", "JPEG", "ico", "emf", "wmf", "png", "gif", "tif", "ppm", "tga", "xpm", ""};
constexpr std::size_t kControlBytes = 6;

struct Input {
  std::string_view extension;
  std::vector<PictureStep> road;  // every picture command once
  std::optional<GradientRequest> gradient;
  std::string_view file;
};

// Every picture command once, the order given as a number in the factorial
// base: one digit a place.
std::vector<PictureStep> EveryCommandInOrder(std::optional<int> threshold, unsigned order) {
  std::vector<PictureStep> road = {
      {PictureCommand::Normalise, {}}, {PictureCommand::Binarise, threshold}, {PictureCommand::Thin, {}},
      {PictureCommand::Contour, {}},   {PictureCommand::HighPass, {}},         {PictureCommand::GreyLevel, {}},
      {PictureCommand::Negative, {}}};
  for (std::size_t place = 0; place + 1 < road.size(); ++place) {
    const std::size_t left = road.size() - place;
    std::swap(road[place], road[place + order % left]);
    order /= static_cast<unsigned>(left);
  }
  return road;
}

std::optional<Input> ReadInput(const std::uint8_t* data, std::size_t size) {
  if (size < kControlBytes) return std::nullopt;
  const std::optional<int> threshold = data[2] & 1 ? std::nullopt : std::optional<int>(data[1]);
  const unsigned order = (data[2] >> 1) | (data[3] << 7);
  std::optional<GradientRequest> gradient;
  if (const std::size_t kind = data[4] % (SquareNormalisationNames().size() + 1))
    gradient = GradientRequest{SquareNormalisationNames()[kind - 1].normalisation, kSmallestSquare + data[5]};
  return Input{kExtensions[data[0] % kExtensions.size()], EveryCommandInOrder(threshold, order), gradient,
               std::string_view(reinterpret_cast<const char*>(data) + kControlBytes, size - kControlBytes)};
}

// What one of the program's own decoders made of the bytes: the picture, or
// the message it refused them with.
using Decoded = std::variant<Bitmap, std::string>;

// The decoder the extension names, if it names one of the program's own.
std::optional<Decoded> OwnDecoding(std::string_view extension, std::string_view bytes) {
  Bitmap (*decode)(std::string_view) = nullptr;
  if (extension == "bmp" || extension == "BMP") decode = DecodeBitmapFile;
  if (extension == "jpg" || extension == "jpeg" || extension == "JPG" || extension == "JPEG") decode = DecodeJpeg;
  if (!decode) return std::nullopt;
  try {
    return decode(bytes);
  } catch (const Failure& failure) {
    return failure.what();
  }
}

// The road taken one step at a time from an opened workspace, as it was
// before any of it was made faster.
CharacterRecord StepByStep(Workspace& ws, const std::string& path, const std::vector<PictureStep>& road) {
  CharacterRecord record;
  record.path = path;
  record.width = ws.Image1.Width();
  record.height = ws.Image1.Height();
  for (const PictureStep& step : road) {
    const StepReport report = RunPictureStep(ws, step);
    FUZZ_EXPECT(!report.pictureMissing);
    if (step.command == PictureCommand::Binarise) {
      FUZZ_EXPECT(report.threshold && *report.threshold >= 0 && *report.threshold <= 255);
      record.threshold = report.threshold;
    }
  }
  const ProjectionRun projections = MeasureProjections(ws);
  FUZZ_EXPECT(projections.check == PictureCheck::Present);
  record.measurements = projections.measurements;
  record.chainCode = EncodeChainCode(ws);
  return record;
}

std::optional<std::string> RoadFailure(Workspace& ws, const std::string& path, const std::vector<PictureStep>& road,
                                       const std::optional<GradientRequest>& gradient) {
  try {
    MeasureCharacter(ws, path, road, gradient);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return std::nullopt;
}

// The record as the batch writes it, one JSON line and one CSV row, with
// the gradient's columns when it was asked for.
void ExpectValidRecordEverywhere(const BatchRecord& record, bool gradientAsked) {
  const fuzz::CheckedRecord checked = fuzz::ExpectValidRecord(JsonLine(record));
  FUZZ_EXPECT(checked.measured == !record.Failed());
  FUZZ_EXPECT(!checked.measured || checked.hasThreshold);
  FUZZ_EXPECT(checked.hasGradient == (checked.measured && gradientAsked));
  const AskedColumns asked = gradientAsked ? AskedColumns::With : AskedColumns::Without;
  FUZZ_EXPECT(fuzz::ExpectValidCsv(CsvHeader(asked) + CsvRow(record, asked)) == 1);
}

// What the road measures without the gradient: the design's record.
CharacterRecord DesignPart(CharacterRecord record) {
  record.square = {};
  record.gradient.clear();
  return record;
}

// The square is the opened picture's, of the size asked, and the gradient
// its feature.
void ExpectGradientOf(const CharacterRecord& record, const Bitmap& opened, const GradientRequest& gradient) {
  const bool cell = gradient.normalisation == SquareNormalisation::Cell;
  FUZZ_EXPECT(record.square.width == (cell ? CellWidth : gradient.size));
  FUZZ_EXPECT(record.square.height == (cell ? CellHeight : gradient.size));
  FUZZ_EXPECT(record.square == NormalisedSquare(PixelRowsOf(opened), gradient.normalisation, gradient.size));
  std::vector<float> expected(kGradientLength);
  GradientFeature(record.square, expected);
  FUZZ_EXPECT(record.gradient == expected);
}

}  // namespace
}  // namespace charcell

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace charcell;
  static const fuzz::FuzzFolder folder;
  const std::optional<Input> input = ReadInput(data, size);
  if (!input) return 0;
  folder.Empty();
  std::string path = (folder.path() / "picture").string();
  if (!input->extension.empty()) path += "." + std::string(input->extension);
  std::ofstream(path, std::ios::binary).write(input->file.data(), static_cast<std::streamsize>(input->file.size()));

  // Made once: workspaces are megabytes, and fresh ones for each input would
  // cost more than the road itself. `shared` keeps what every earlier road
  // left in it, which a road must not depend on.
  static const auto fresh = Workspace::Create();
  static const auto opened = Workspace::Create();
  static const auto stepped = Workspace::Create();
  static const auto shared = Workspace::Create();
  *opened = *fresh;
  std::string openingFailure;
  try {
    OpenPictureFile(*opened, path);
  } catch (const Failure& failure) {
    openingFailure = failure.what();
  }
  const std::optional<Decoded> decoded = OwnDecoding(input->extension, input->file);
  if (decoded) {
    if (const auto* message = std::get_if<std::string>(&*decoded)) {
      FUZZ_EXPECT(openingFailure == *message);
    } else {
      const Bitmap& picture = std::get<Bitmap>(*decoded);
      FUZZ_EXPECT(openingFailure.empty() && opened->Image1 == picture && opened->Image2 == picture);
    }
  }

  const std::vector<PictureStep> defaultRoad = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, {}}};
  if (!openingFailure.empty()) {
    for (const auto& road : {defaultRoad, input->road})
      FUZZ_EXPECT(RoadFailure(*shared, path, road, input->gradient) == openingFailure);
    BatchRecord failed;
    failed.path = path;
    failed.error = ErrorBoxText(openingFailure);
    ExpectValidRecordEverywhere(failed, input->gradient.has_value());
    return 0;
  }

  for (const auto& road : {defaultRoad, input->road}) {
    const CharacterRecord record = MeasureCharacter(*shared, path, road, input->gradient);
    *stepped = *opened;
    FUZZ_EXPECT(DesignPart(record) == StepByStep(*stepped, path, road));
    if (decoded)
      FUZZ_EXPECT(record == MeasureCharacter(*shared, std::get<Bitmap>(*decoded), path, road, input->gradient));
    if (input->gradient) ExpectGradientOf(record, opened->Image1, *input->gradient);
    ExpectValidRecordEverywhere(BatchRecord{record, {}}, input->gradient.has_value());
  }
  return 0;
}
