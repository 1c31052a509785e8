#include "platform/Big5.h"
#include "platform/BitmapFile.h"
#include "platform/FileWriter.h"
#include "road/CharacterRoad.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <span>

namespace charcell {
namespace {

// A 160 x 240 picture of a character: dark strokes on a light background.
Bitmap CharacterPicture() {
  Bitmap picture(160, 240);
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* pixel = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x, pixel += 3) {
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
void RunRoad(benchmark::State& state, std::span<const PictureStep> steps) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("charcell-road-bench-" + std::to_string(::getpid()) + ".bmp");
  WriteFileAtomically(path, EncodeBitmapFile(CharacterPicture()));
  auto ws = Workspace::Create();
  for (auto _ : state) {
    const CharacterRecord record = MeasureCharacter(*ws, path.string(), steps);
    std::size_t bytes = ToBig5(ChainCodeFileText(*ws)).size() + record.chainCode.size();
    for (const StringList* list : {&ws->ColumnCountList, &ws->RowCountList, &ws->CentreColumnList,
                                   &ws->CentreRowList, &ws->AreaList})
      bytes += list->FileBytes().size();
    benchmark::DoNotOptimize(bytes);
  }
  std::filesystem::remove(path);
}

// The batch's usual road: open, normalise, Otsu, binarise, measure, chain code.
void BM_RoadOfOneCharacter(benchmark::State& state) {
  const PictureStep steps[] = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}};
  RunRoad(state, steps);
}
BENCHMARK(BM_RoadOfOneCharacter);

// The same with a thinning, which takes the general road.
void BM_RoadOfOneCharacterThinned(benchmark::State& state) {
  const PictureStep steps[] = {
      {PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}, {PictureCommand::Thin, {}}};
  RunRoad(state, steps);
}
BENCHMARK(BM_RoadOfOneCharacterThinned);

}  // namespace
}  // namespace charcell
