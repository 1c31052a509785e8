#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs size_t and FILE declared first
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace charcell::testing {

struct JpegEncoderErrors {
  jpeg_error_mgr base;
  std::jmp_buf resume;
};

// Encodes a 16 x 16 greyscale gradient with the scan script; false when the
// library refused it. The setjmp is here so that the caller's variables the
// library writes stay valid after a jump back.
inline bool EncodeGradient(jpeg_compress_struct& info, JpegEncoderErrors& errors,
                           std::vector<jpeg_scan_info>& script, unsigned char** buffer,
                           unsigned long* size) {
  constexpr int kSide = 16;
  if (setjmp(errors.resume)) return false;
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = kSide;
  info.image_height = kSide;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  info.scan_info = script.data();
  info.num_scans = static_cast<int>(script.size());
  jpeg_start_compress(&info, TRUE);
  JSAMPLE row[kSide];
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < kSide; ++x) row[x] = static_cast<JSAMPLE>(8 * x + 4 * info.next_scanline);
    JSAMPROW rows[] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

// A 16 x 16 greyscale gradient as a progressive JPEG file of exactly `scans`
// scans (64 to 694), encoded by the library itself so that every scan is a
// valid one: the DC coefficients in one scan, then each of the 63 AC
// coefficients in a scan of its own followed by as many refinement scans
// (successive approximation, at most ten) as it takes to reach the count.
inline std::string ProgressiveJpeg(int scans) {
  constexpr int kCoefficients = 63;
  constexpr int kMostRefinements = 10;
  if (scans < 1 + kCoefficients || scans > 1 + kCoefficients * (1 + kMostRefinements)) {
    throw std::invalid_argument("ProgressiveJpeg: scan count out of range");
  }
  std::vector<jpeg_scan_info> script;
  script.push_back({1, {0}, 0, 0, 0, 0});
  const int refinements = scans - 1 - kCoefficients;
  for (int k = 1; k <= kCoefficients; ++k) {
    const int steps = refinements / kCoefficients + (k <= refinements % kCoefficients ? 1 : 0);
    script.push_back({1, {0}, k, k, 0, steps});
    for (int bit = steps; bit > 0; --bit) script.push_back({1, {0}, k, k, bit, bit - 1});
  }

  JpegEncoderErrors errors{};
  jpeg_compress_struct info{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = [](j_common_ptr common) {
    std::longjmp(reinterpret_cast<JpegEncoderErrors*>(common->err)->resume, 1);
  };
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool done = EncodeGradient(info, errors, script, &buffer, &size);
  jpeg_destroy_compress(&info);
  std::string bytes;
  if (done) bytes.assign(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  if (!done) throw std::runtime_error("ProgressiveJpeg: the library refused the scan script");
  return bytes;
}

}  // namespace charcell::testing
