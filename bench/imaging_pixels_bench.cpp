#include "../tests/support/CharacterPictures.h"
#include "imaging/ImagingCommands.h"
#include "imaging/Otsu.h"
#include "imaging/ResizeBilinear.h"
#include "platform/BitmapFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace charcell {
namespace {

Bitmap PatternPicture(int width, int height) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* p = picture.ScanLine(y);
    for (int x = 0; x < width; ++x, p += 3) {
      p[0] = static_cast<std::uint8_t>(x * 7 + y * 13);
      p[1] = static_cast<std::uint8_t>(x * 31 + y * 3);
      p[2] = static_cast<std::uint8_t>(x * 5 + y * 29);
    }
  }
  return picture;
}

void BM_ResizeBilinear320x240ToCell(benchmark::State& state) {
  const Bitmap source = PatternPicture(320, 240);
  Bitmap cell(CellWidth, CellHeight);
  for (auto _ : state) {
    ResizeBilinear(source, cell);
    benchmark::DoNotOptimize(cell.ScanLine(0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ResizeBilinear320x240ToCell);

// The cell of characters as the batch meets them, by each way of the lanes
// this machine has (the argument, in the order of ResizeLanesHere), with the
// tables a worker keeps: 24-bit bitmap files of 160 x 240 drawn as
// bench/make_characters.py draws them, resampled where the file holds their
// rows, and grey samples of their blue levels at 40 to 130 pixels a side, as
// a container's. A few pictures in turn, which stay in the cache as a file
// the batch has just read does. Items are cells.
void ResizeCharacters(benchmark::State& state, bool grey) {
  const std::vector<ResizeLanes> here = ResizeLanesHere();
  const auto which = static_cast<std::size_t>(state.range(0));
  if (which >= here.size()) {
    state.SkipWithError("this machine has no such lanes");
    return;
  }
  state.SetLabel(NameOf(here[which]));
  std::vector<std::string> files;
  std::vector<GreyLevels> samples;
  for (std::uint32_t seed = 0; seed < 8; ++seed) {
    if (!grey) {
      files.push_back(EncodeBitmapFile(testing::DrawnCharacter(seed)));
      continue;
    }
    const Bitmap drawn = testing::DrawnCharacter(seed, 40 + static_cast<int>(seed * 37 % 91), 40 + static_cast<int>(seed * 53 % 91));
    GreyLevels sample{drawn.Width(), drawn.Height(), {}};
    for (int y = 0; y < drawn.Height(); ++y)
      for (int x = 0; x < drawn.Width(); ++x) sample.levels.push_back(drawn.ScanLine(y)[3 * x]);
    samples.push_back(std::move(sample));
  }
  std::vector<PixelRows> rows;
  for (const std::string& file : files) rows.push_back(*StoredRowsOfBitmapFile(file));
  ResizeColumnTables tables(here[which]);
  Bitmap cell(CellWidth, CellHeight);
  GreyLevels greyCell{CellWidth, CellHeight, {}};
  std::size_t next = 0;
  for (auto _ : state) {
    if (grey) {
      ResizeBilinear(samples[next++ % samples.size()], greyCell, tables);
      benchmark::DoNotOptimize(greyCell.levels.data());
    } else {
      ResizeBilinear(rows[next++ % rows.size()], cell, tables);
      benchmark::DoNotOptimize(cell.ScanLine(0));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ResizeCharacterFileToCell(benchmark::State& state) { ResizeCharacters(state, false); }
BENCHMARK(BM_ResizeCharacterFileToCell)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_ResizeGreySampleToCell(benchmark::State& state) { ResizeCharacters(state, true); }
BENCHMARK(BM_ResizeGreySampleToCell)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The whole scroll-bar command: WorkPlane reset, the cell, the canvas copy.
void BM_BinarisePicture(benchmark::State& state) {
  auto ws = Workspace::Create();
  ws->Image1 = PatternPicture(CellWidth, CellHeight);
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 0; x < CellWidth; ++x) {
      const std::uint8_t* p = ws->Image1.ScanLine(y) + 3 * x;
      ws->BluePlane[y][x] = p[0];
      ws->GreenPlane[y][x] = p[1];
      ws->RedPlane[y][x] = p[2];
    }
  int threshold = 0;
  for (auto _ : state) {
    BinarisePicture(*ws, threshold);
    threshold = (threshold + 1) % 256;
    benchmark::DoNotOptimize(ws->WorkPlane[89][45]);
  }
}
BENCHMARK(BM_BinarisePicture);

void BM_OtsuThresholdOfCell(benchmark::State& state) {
  const Bitmap cell = PatternPicture(CellWidth, CellHeight);
  for (auto _ : state) benchmark::DoNotOptimize(OtsuThreshold(cell));
}
BENCHMARK(BM_OtsuThresholdOfCell);

// Cells as the road meets them: characters as bench/make_characters.py draws
// them (strokes of ink on slightly noisy paper, 160 x 240), resampled to the
// cell, their edges blurred to in-between levels; a round of 64 of them.
std::vector<Bitmap> CharacterCells() {
  std::vector<Bitmap> cells;
  for (int seed = 0; seed < 64; ++seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    struct Stroke {
      bool horizontal;
      int at, low, high, thick;
    };
    std::vector<Stroke> strokes(3 + random() % 5);
    for (Stroke& s : strokes) {
      s.horizontal = random() % 2 == 0;
      s.at = static_cast<int>(s.horizontal ? 20 + random() % 200 : 15 + random() % 130);
      s.low = static_cast<int>(10 + random() % (s.horizontal ? 70 : 110));
      s.high = static_cast<int>((s.horizontal ? 80 : 120) + random() % 70);
      s.thick = static_cast<int>(6 + random() % 9);
    }
    Bitmap source(160, 240);
    for (int y = 0; y < 240; ++y) {
      std::uint8_t* p = source.ScanLine(y);
      for (int x = 0; x < 160; ++x, p += 3) {
        int shade = 230 + (x * 7 + y * 13 + seed) % 20;
        for (const Stroke& s : strokes) {
          const int along = s.horizontal ? x : y, across = s.horizontal ? y : x;
          if (s.low <= along && along <= s.high && std::abs(across - s.at) <= s.thick / 2) shade = 30;
        }
        p[0] = static_cast<std::uint8_t>(shade - 6 * (shade != 30));
        p[1] = static_cast<std::uint8_t>(shade + 5 * (shade == 30) - 3 * (shade != 30));
        p[2] = static_cast<std::uint8_t>(shade + 10 * (shade == 30));
      }
    }
    Bitmap cell(CellWidth, CellHeight);
    ResizeBilinear(source, cell);
    cells.push_back(std::move(cell));
  }
  return cells;
}

void BM_OtsuThresholdOfCharacterCells(benchmark::State& state) {
  const std::vector<Bitmap> cells = CharacterCells();
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OtsuThreshold(cells[next]));
    next = (next + 1) % cells.size();
  }
}
BENCHMARK(BM_OtsuThresholdOfCharacterCells);

}  // namespace
}  // namespace charcell
