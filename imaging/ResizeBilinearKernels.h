#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace charcell::kernels {

// Every destination row takes the same source bytes of its two rows with the
// same fractions: value i of a row is channel i % channels of column
// i / channels (three for a 24-bit picture, one for grey levels).
struct ValueColumns {
  std::vector<std::int32_t> here;   // byte offset of the left neighbour
  std::vector<std::int32_t> right;  // of the right one, or of the left one on the last column
  std::vector<double> fx;
};

// The source coordinate of a destination index. When shrinking, the scale
// itself (not one half) is added: that keeps the coordinate strictly below the
// source size, since (d - 1) * s / d + d / s < s whenever d < s.
inline double SourceCoordinate(int index, double scale) {
  return scale >= 1.0 ? index / scale : index / scale + scale;
}

// On the last column right is here, and on the last row below is row: the
// differences that reach past the picture then come out 0 by themselves,
// without a test. The order of the terms is part of the result.
inline std::uint8_t Interpolate(const std::uint8_t* row, const std::uint8_t* below, int here, int right, double fx,
                                double fy) {
  const int v = row[here];
  const int dx = row[right] - v;
  const int dy = below[here] - v;
  const int dxy = v + below[right] - row[right] - below[here];
  const double value = v + dx * fx + dy * fy + dxy * fx * fy;
  return static_cast<std::uint8_t>(static_cast<int>(value));
}

// Values first to first + count - 1 of a row by Interpolate: the plain rows,
// and the values whose estimate the lanes below cannot trust.
void InterpolateValues(const ValueColumns& columns, const std::uint8_t* row, const std::uint8_t* below, double fy,
                       int first, int count, std::uint8_t* out);

#ifdef CHARCELL_X86_KERNELS
// The lanes estimate each value in single precision and keep the estimate's
// floor only where it must be Interpolate's result; a group with any other
// value is done again by InterpolateValues.
//
// How far the estimate lies from the real value R = v + dx fx + dy fy +
// dxy fx fy of Interpolate's own fx and fy (|v|, |dx|, |dy| <= 255,
// |dxy| <= 510, 0 <= fx, fy < 1), with u = 2^-25 half a float's unit below 1:
// - The fractions are rounded to floats, fx' = fx + ex and fy' = fy + ey with
//   |ex|, |ey| <= u, and their product to fxy' = fx' fy' + p with |p| <= u.
//   Then v + dx fx' + dy fy' + dxy fxy' - R = ex (dx + dxy fy') +
//   ey (dy + dxy fx) + dxy p, and dx + dxy fy = (1 - fy)(r - v) + fy (br - b)
//   and dy + dxy fx lie in [-255, 255]: at most (255 + 255 + 510 + 510 u) u
//   < 3.1e-5.
// - The lanes then compute ((v + dx fx') + dy fy') + dxy fxy' (AVX-512 with a
//   fused multiply-add for each of the three terms, AVX2 with a product and a
//   sum each, six roundings). Each rounding is at most half a unit of its
//   result's binade: dx fx', dy fy', v + dx fx' (a blend of two levels)
//   and the final sum (R, within 1e-4) stay below 256, at most 2^-17 each;
//   the partial sum (up to 510 in size) and dxy fxy' below 512, at most
//   2^-16 each. Six roundings: 4 2^-17 + 2 2^-16 = 2^-14 < 6.2e-5; a fused
//   product only drops its rounding, its sum being the same size.
// So the estimate is within 9.3e-5 of R. Interpolate's double operations
// (seven roundings of at most 2^-45 on magnitudes below 512) are within
// 2e-13 of R. Where the estimate lies at least kSureDistance = 2^-12
// (2.44e-4) from every integer n, both lie strictly between the same two
// integers, and R >= 0 makes that floor Interpolate's truncation. Where a
// value's four neighbours are equal, both give that level exactly (every
// difference is 0).
inline constexpr float kSureDistance = 1.0f / 4096;

// Up to eight consecutive values of a row, as AVX2's two 128-bit halves take
// them: each half's values from the sixteen bytes at its base, which end
// within the row. Unused lanes take 0 for every neighbour (a flat value) and
// are never stored.
struct Avx2Group {
  alignas(32) std::uint8_t here[32];  // byte 4j of lane j picks its byte, the other three are zero
  alignas(32) std::uint8_t right[32];
  alignas(32) float fx[8];
  alignas(32) std::int32_t order[8];  // the lanes of the values in turn, first half's then second's
  std::int32_t base[2];
  std::int32_t first;  // the first value
  std::int32_t count;
};

// Up to sixteen consecutive values of a row from the sixty-four bytes at
// base, of which `window` marks those inside the row. Unused lanes take
// byte 0 for every neighbour (a flat value) and are never stored.
struct VbmiGroup {
  alignas(64) float fx[16];
  alignas(16) std::uint8_t here[16];  // each lane's byte in the window
  alignas(16) std::uint8_t right[16];
  std::uint64_t window;
  std::int32_t base;
  std::int32_t first;
  std::int32_t count;
};
#endif

// What a destination row of one width takes from source rows of one width:
// the columns, and the lanes' groups of them where a kernel takes its values
// in groups.
struct ColumnTable;
using RowKernel = void (*)(const ColumnTable& table, const std::uint8_t* row, const std::uint8_t* below, double fy,
                           std::uint8_t* out);

struct ColumnTable {
  ValueColumns columns;
  RowKernel interpolateRow = nullptr;
#ifdef CHARCELL_X86_KERNELS
  std::vector<Avx2Group> avx2;
  std::vector<VbmiGroup> vbmi;
#endif
};

#ifdef CHARCELL_X86_KERNELS
// The rows by AVX2 lanes (x86/ResizeBilinearAvx2.cpp), eight values at a time
// from table.avx2.
void InterpolateRowAvx2(const ColumnTable& table, const std::uint8_t* row, const std::uint8_t* below, double fy,
                        std::uint8_t* out);

// The rows by AVX-512 lanes with VBMI's byte permutations
// (x86/ResizeBilinearVbmi.cpp), sixteen values at a time from table.vbmi.
void InterpolateRowVbmi(const ColumnTable& table, const std::uint8_t* row, const std::uint8_t* below, double fy,
                        std::uint8_t* out);
#endif

}  // namespace charcell::kernels
