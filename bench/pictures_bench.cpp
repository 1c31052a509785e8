#include "platform/BitmapFile.h"
#include "platform/JpegCodec.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

// A picture the size of a scanned character page region, with enough detail
// that the JPEG coder has real work to do.
charcell::Bitmap Scan(int width, int height) {
  charcell::Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<std::uint8_t>((x * 13) ^ (y * 7));
      row[3 * x + 1] = static_cast<std::uint8_t>(x + 2 * y);
      row[3 * x + 2] = static_cast<std::uint8_t>(((x / 8 + y / 8) % 2) * 200);
    }
  }
  return picture;
}

void BM_DecodeJpeg160x240(benchmark::State& state) {
  const std::string bytes = charcell::EncodeJpeg(Scan(160, 240));
  for (auto _ : state) benchmark::DoNotOptimize(charcell::DecodeJpeg(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeJpeg160x240);

void BM_DecodeBitmap160x240(benchmark::State& state) {
  const std::string bytes = charcell::EncodeBitmapFile(Scan(160, 240));
  for (auto _ : state) benchmark::DoNotOptimize(charcell::DecodeBitmapFile(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeBitmap160x240);

void BM_EncodeJpeg160x240(benchmark::State& state) {
  const charcell::Bitmap picture = Scan(160, 240);
  for (auto _ : state) benchmark::DoNotOptimize(charcell::EncodeJpeg(picture));
}
BENCHMARK(BM_EncodeJpeg160x240);

}  // namespace
