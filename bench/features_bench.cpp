#include "features/BlackCounts.h"
#include "features/CellGrid.h"
#include "features/ChainCodeWalk.h"
#include "features/FeatureCommands.h"
#include "features/GradientFeature.h"
#include "imaging/SquareNormalisation.h"
#include "platform/Big5.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace charcell {
namespace {

// A thinned character of the usual kind: a long vertical stroke, a crossing
// bar and two slanting strokes from the crossing, one pixel wide.
std::unique_ptr<Workspace> TypicalCell() {
  auto ws = Workspace::Create();
  for (auto& row : ws->WorkPlane) row.fill(255);
  for (int y = 5; y <= 85; ++y) ws->WorkPlane[y][23] = 0;
  for (int x = 5; x <= 40; ++x) ws->WorkPlane[30][x] = 0;
  for (int k = 1; k <= 20; ++k) {
    ws->WorkPlane[30 + 2 * k][23 - k] = 0;
    ws->WorkPlane[30 + 2 * k - 1][23 - k] = 0;
    ws->WorkPlane[30 + 2 * k][23 + k] = 0;
    ws->WorkPlane[30 + 2 * k - 1][23 + k] = 0;
  }
  ws->Image1 = Bitmap(46, 90);
  ws->Image2 = Bitmap(46, 90);
  return ws;
}

void BM_CountBlackPixels(benchmark::State& state) {
  const auto ws = TypicalCell();
  const CellGrid cell = CellOf(ws->WorkPlane);
  for (auto _ : state) benchmark::DoNotOptimize(CountBlackPixels(cell));
}
BENCHMARK(BM_CountBlackPixels);

// The whole command: counts, series, lists, texts and the picture of the cell.
void BM_ProjectionFeatures(benchmark::State& state) {
  auto ws = TypicalCell();
  for (auto _ : state) {
    benchmark::DoNotOptimize(MeasureProjections(*ws).measurements.area);
    benchmark::DoNotOptimize(ws->RowCountText.data());
  }
}
BENCHMARK(BM_ProjectionFeatures);

void BM_WalkChainCode(benchmark::State& state) {
  const auto ws = TypicalCell();
  const CellGrid cell = CellOf(ws->WorkPlane);
  std::size_t steps = 0;
  for (auto _ : state) {
    const ChainCodeWalk walk = WalkChainCode(cell);
    steps = walk.codes.size();
    benchmark::DoNotOptimize(walk.codes.data());
  }
  state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_WalkChainCode);

// The whole command: the walk, its texts and the picture of the marks.
void BM_ChainCode(benchmark::State& state) {
  auto ws = TypicalCell();
  for (auto _ : state) {
    benchmark::DoNotOptimize(EncodeChainCode(*ws).size());
    benchmark::DoNotOptimize(ws->ChainCodeText.data());
  }
}
BENCHMARK(BM_ChainCode);

// The bytes of the six feature texts, as the files receive them.
void BM_FeatureTexts(benchmark::State& state) {
  auto ws = TypicalCell();
  MeasureProjections(*ws);
  EncodeChainCode(*ws);
  for (auto _ : state) {
    std::size_t bytes = ws->ColumnCountList.FileBytes().size() + ws->RowCountList.FileBytes().size() +
                        ws->CentreColumnList.FileBytes().size() + ws->CentreRowList.FileBytes().size() +
                        ws->AreaList.FileBytes().size() + ToBig5(ChainCodeFileText(*ws)).size();
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_FeatureTexts);

// Writing the six text files (no chart pictures) into a temporary folder.
void BM_SaveFeatureTextFiles(benchmark::State& state) {
  auto ws = TypicalCell();
  MeasureProjections(*ws);
  EncodeChainCode(*ws);
  const auto folder =
      std::filesystem::temp_directory_path() / ("charcell-features-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (auto _ : state) SaveFeatureFiles(*ws, folder, ChainCodeFileText(*ws), ChartPictures::Skip);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveFeatureTextFiles);

// A grey character of the usual kind on light paper, 96 x 120: a stem, two
// bars and a slanting stroke, its edges softened by one grey level between.
GreyLevels TypicalGreyCharacter() {
  GreyLevels grey{96, 120, std::vector<std::uint8_t>(96 * 120, 232)};
  const auto ink = [&](int x, int y, std::uint8_t level) {
    std::uint8_t& at = grey.levels[static_cast<std::size_t>(y) * grey.width + x];
    at = std::min(at, level);
  };
  const auto stroke = [&](int left, int top, int right, int bottom) {
    for (int y = top - 1; y <= bottom; ++y)
      for (int x = left - 1; x <= right; ++x)
        ink(x, y, y < top || y == bottom || x < left || x == right ? 130 : 30);
  };
  stroke(44, 10, 52, 110);
  stroke(12, 20, 84, 27);
  stroke(20, 60, 76, 66);
  for (int k = 0; k < 40; ++k) stroke(20 + k, 70 + k, 26 + k, 72 + k);
  return grey;
}

// The picture's ink brought into the square (the textbook Otsu split, the
// ink plane and the normalisation), for each normalisation.
void BM_NormalisedSquare(benchmark::State& state, SquareNormalisation normalisation) {
  const GreyLevels grey = TypicalGreyCharacter();
  for (auto _ : state)
    benchmark::DoNotOptimize(NormalisedSquare(PixelRowsOf(grey), normalisation, kDefaultSquareSize).values.data());
}
BENCHMARK_CAPTURE(BM_NormalisedSquare, moment, SquareNormalisation::Moment);
BENCHMARK_CAPTURE(BM_NormalisedSquare, line_density, SquareNormalisation::LineDensity);
BENCHMARK_CAPTURE(BM_NormalisedSquare, cell, SquareNormalisation::Cell);
BENCHMARK_CAPTURE(BM_NormalisedSquare, none, SquareNormalisation::Unchanged);

// The eight-direction feature of that character's 64 x 64 moment-normalised square.
void BM_GradientFeature(benchmark::State& state) {
  const FloatPlane square =
      NormalisedSquare(PixelRowsOf(TypicalGreyCharacter()), SquareNormalisation::Moment, kDefaultSquareSize);
  std::vector<float> values(kGradientLength);
  for (auto _ : state) {
    GradientFeature(square, values);
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_GradientFeature);

}  // namespace
}  // namespace charcell
