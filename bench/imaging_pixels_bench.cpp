#include "imaging/ImagingCommands.h"
#include "imaging/Otsu.h"
#include "imaging/ResizeBilinear.h"

#include <benchmark/benchmark.h>

#include <cstdint>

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

}  // namespace
}  // namespace charcell
