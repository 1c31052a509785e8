#include "platform/Big5.h"
#include "platform/BitmapFile.h"
#include "platform/FileWriter.h"
#include "platform/JpegCodec.h"
#include "road/CharacterRoad.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <span>
#include <string>

namespace charcell {
namespace {

// A picture of a character, dark strokes on a light background, drawn on a
// 160 x 240 grid stretched to the given size.
Bitmap CharacterPicture(int width = 160, int height = 240) {
  Bitmap picture(width, height);
  for (int row = 0; row < height; ++row) {
    std::uint8_t* pixel = picture.ScanLine(row);
    const int y = row * 240 / height;
    for (int column = 0; column < width; ++column, pixel += 3) {
      const int x = column * 160 / width;
      const bool stroke = (x > 70 && x < 84) || (y > 100 && y < 112) || std::abs(2 * x - y - 20) < 12;
      const auto shade = static_cast<std::uint8_t>(stroke ? 40 : 230 + (x + y) % 20);
      pixel[0] = shade;
      pixel[1] = shade;
      pixel[2] = shade;
    }
  }
  return picture;
}

// The road of one character from its bitmap file (in the page cache) to the
// bytes of the feature texts, on one workspace as a batch worker runs it.
void RunRoad(benchmark::State& state, std::span<const PictureStep> steps, const std::string& fileBytes = {},
             const char* extension = ".bmp") {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("charcell-road-bench-" + std::to_string(::getpid()) + extension);
  WriteFileAtomically(path, fileBytes.empty() ? EncodeBitmapFile(CharacterPicture()) : fileBytes);
  auto ws = Workspace::Create();
  for (auto _ : state) {
    const CharacterRecord record = MeasureCharacter(*ws, path.string(), steps);
    std::size_t bytes = ToBig5(ChainCodeFileText(*ws)).size() + record.chainCode.size();
    for (const StringList* list : {&ws->ColumnCountList, &ws->RowCountList, &ws->CentreColumnList,
                                   &ws->CentreRowList, &ws->AreaList})
      bytes += list->FileBytes().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove(path);
}

// The batch's usual road: open, normalise, Otsu, binarise, measure, chain code.
void BM_RoadOfOneCharacter(benchmark::State& state) {
  const PictureStep steps[] = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}};
  RunRoad(state, steps);
}
BENCHMARK(BM_RoadOfOneCharacter);

// The same road as a batch that writes only records takes it: no texts or
// lists, the file read into the worker's buffer.
void BM_RoadOfOneCharacterForItsRecord(benchmark::State& state) {
  const PictureStep steps[] = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}};
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("charcell-road-bench-record-" + std::to_string(::getpid()) + ".bmp");
  WriteFileAtomically(path, EncodeBitmapFile(CharacterPicture()));
  auto ws = Workspace::Create();
  for (auto _ : state) {
    const CharacterRecord record = MeasureCharacter(*ws, path.string(), steps, std::nullopt, FeatureTexts::Skip);
    benchmark::DoNotOptimize(record.chainCode.data());
  }
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove(path);
}
BENCHMARK(BM_RoadOfOneCharacterForItsRecord);

// The same with a thinning, which takes the general road.
void BM_RoadOfOneCharacterThinned(benchmark::State& state) {
  const PictureStep steps[] = {
      {PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}, {PictureCommand::Thin, {}}};
  RunRoad(state, steps);
}
BENCHMARK(BM_RoadOfOneCharacterThinned);

// The usual road from a JPEG file of the character at three sizes,
// decoding included; items per second are pictures per second.
void BM_RoadOfOneJpeg(benchmark::State& state) {
  const PictureStep steps[] = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}};
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  RunRoad(state, steps, EncodeJpeg(CharacterPicture(width, height)), ".jpg");
}
BENCHMARK(BM_RoadOfOneJpeg)->Args({160, 240})->Args({640, 960})->Args({2000, 3000})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace charcell
