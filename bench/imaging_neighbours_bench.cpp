#include "imaging/Filters.h"
#include "imaging/Thinning.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace charcell {
namespace {

// A white picture with black strokes `thickness` pixels wide: a frame, a
// crossbar and a diagonal, roughly the shape of a thick character.
Bitmap ThickCharacter(int width, int height, int thickness) {
  Bitmap picture(width, height);
  const int margin = width / 8;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* pixel = picture.ScanLine(y);
    for (int x = 0; x < width; ++x, pixel += 3) {
      const bool inside = x >= margin && x < width - margin && y >= margin && y < height - margin;
      const bool frame = x < margin + thickness || x >= width - margin - thickness || y < margin + thickness ||
                         y >= height - margin - thickness;
      const bool crossbar = y >= height / 2 - thickness / 2 && y < height / 2 + (thickness + 1) / 2;
      const int diagonal = x * height / width - y;
      const bool slant = diagonal >= -thickness && diagonal <= thickness;
      if (inside && (frame || crossbar || slant)) pixel[0] = pixel[1] = pixel[2] = 0;
    }
  }
  return picture;
}

// Black everywhere inside a white frame one pixel wide: every pass has work.
Bitmap FilledInsideFrame(int width, int height) {
  Bitmap picture(width, height);
  for (int y = 1; y < height - 1; ++y) {
    std::uint8_t* pixel = picture.ScanLine(y) + 3;
    for (int x = 1; x < width - 1; ++x, pixel += 3) pixel[0] = pixel[1] = pixel[2] = 0;
  }
  return picture;
}

// Each iteration thins a fresh copy of the picture (its one copy of the pixels
// is part of the measured time).
void Thin(benchmark::State& state, const Bitmap& picture) {
  for (auto _ : state) {
    Bitmap work = picture;
    ThinBitmap(work);
    benchmark::DoNotOptimize(work.ScanLine(0));
  }
}

// The process's peak resident memory in bytes since the peak was last reset
// (Linux: VmHWM of /proc/self/status, reset through /proc/self/clear_refs).
std::int64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return 0;
}

void ResetPeakResidentBytes() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A large page of thick strokes: what the thinning holds besides the picture
// itself, per pixel of the picture, as the peak memory it adds.
void BM_ThinLargePageMemory(benchmark::State& state) {
  const Bitmap picture = ThickCharacter(2048, 2048, 64);
  std::int64_t added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Bitmap work = picture;
    work.ScanLine(0);  // the copy of the pixels is not the thinning's
    ResetPeakResidentBytes();
    const std::int64_t before = PeakResidentBytes();
    state.ResumeTiming();
    ThinBitmap(work);
    state.PauseTiming();
    added = std::max(added, PeakResidentBytes() - before);
    state.ResumeTiming();
  }
  state.counters["added_bytes_per_pixel"] = static_cast<double>(added) / (2048.0 * 2048.0);
}

void BM_ThinCharacterCell(benchmark::State& state) { Thin(state, ThickCharacter(46, 90, 6)); }
void BM_ThinFilledCell(benchmark::State& state) { Thin(state, FilledInsideFrame(46, 90)); }
void BM_ThinCharacter320(benchmark::State& state) { Thin(state, ThickCharacter(320, 320, 24)); }
void BM_ThinFilled320(benchmark::State& state) { Thin(state, FilledInsideFrame(320, 320)); }

void Filter(benchmark::State& state, void (*filter)(Plane&, const Plane&)) {
  auto in = std::make_unique<Plane>();
  auto out = std::make_unique<Plane>();
  std::mt19937 random(7);
  for (auto& row : *in) {
    for (auto& cell : row) cell = static_cast<std::int32_t>(random() % 256);
  }
  for (auto _ : state) {
    filter(*out, *in);
    benchmark::DoNotOptimize(out->data());
    benchmark::ClobberMemory();
  }
}

void BM_LaplacianFilter(benchmark::State& state) { Filter(state, LaplacianFilter); }
void BM_HighPassFilter(benchmark::State& state) { Filter(state, HighPassFilter); }

BENCHMARK(BM_ThinCharacterCell);
BENCHMARK(BM_ThinFilledCell);
BENCHMARK(BM_ThinCharacter320);
BENCHMARK(BM_ThinFilled320);
BENCHMARK(BM_ThinLargePageMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaplacianFilter);
BENCHMARK(BM_HighPassFilter);

}  // namespace
}  // namespace charcell
