/*
 * Plays back the run-length codes of a bitmap into a buffer of palette indices, one byte per
 * pixel. Expand reads the data in byte pairs and passes each to the handler for its kind, which
 * moves the position x_, y_ shared by all of them. Handlers call MakeRoom before they write or
 * move along a line, because Put checks nothing. Only an end-of-bitmap code ends the loop
 * normally; any fault throws BitmapNotValid.
 */
#include "platform/BitmapRunLength.h"

#include "platform/Failure.h"

#include <cstddef>
#include <cstdint>

namespace charcell {
namespace {

// The second byte of a pair whose first byte is 0; any larger value starts an
// absolute run of that many pixels.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

class RunLengthExpander {
 public:
  RunLengthExpander(std::string_view data, int bitsPerPixel, int width, int height)
      : data_(data),
        nibbles_(bitsPerPixel == 4),
        width_(width),
        height_(height),
        indices_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), '\0') {}

  // Can be used once per object, since the finished indices are moved out. Bytes after the
  // end-of-bitmap code are ignored.
  std::string Expand() {
    for (;;) {
      // Tested between codes, so that data which just stops gets a different message from data cut
      // inside a code, which Next reports.
      if (at_ == data_.size()) throw BitmapNotValid("RLE data ends " + Where() + " without an end-of-bitmap code");
      const std::uint8_t count = Next();
      const std::uint8_t code = Next();
      if (count > 0) {
        EncodedRun(count, code);
      } else if (code == kEndOfLine) {
        EndOfLine();
      } else if (code == kEndOfBitmap) {
        return std::move(indices_);
      } else if (code == kDelta) {
        Delta();
      } else {
        AbsoluteRun(code);
      }
    }
  }

 private:
  std::uint8_t Next() {
    if (at_ == data_.size()) throw BitmapNotValid("RLE data ends inside a code " + Where());
    return static_cast<std::uint8_t>(data_[at_++]);
  }

  std::string Where() const { return y_ < height_ ? "in line " + std::to_string(y_) : "after the last line"; }

  void MakeRoom(int pixels, const char* what) const {
    if (y_ >= height_) throw BitmapNotValid(std::string("RLE ") + what + " passes the last line");
    // x_ never exceeds width_, so the difference is not negative. In a line of 10 with x_ at 8, a
    // run of 3 is refused rather than wrapped into the next line.
    if (pixels > width_ - x_) {
      throw BitmapNotValid(std::string("RLE ") + what + " passes the end of line " + std::to_string(y_));
    }
  }

  void Put(std::uint8_t index) {
    indices_[static_cast<std::size_t>(y_) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x_)] =
        static_cast<char>(index);
    ++x_;
  }

  // The i-th pixel of a byte: the byte itself, or its high nibble then its low one.
  std::uint8_t PixelOf(std::uint8_t byte, int i) const {
    if (!nibbles_) return byte;
    return i % 2 == 0 ? byte >> 4 : byte & 0x0F;
  }

  // Repeats one byte's pixels: in a 4-bit picture, count 5 with byte 0x12 gives 1, 2, 1, 2, 1.
  void EncodedRun(int count, std::uint8_t pixels) {
    MakeRoom(count, "run");
    for (int i = 0; i < count; ++i) Put(PixelOf(pixels, i));
  }

  void AbsoluteRun(int count) {
    MakeRoom(count, "run");
    const int bytes = nibbles_ ? (count + 1) / 2 : count;
    std::uint8_t byte = 0;
    for (int i = 0; i < count; ++i) {
      // A 4-bit run takes a new byte for every second pixel. Five pixels use 3 bytes, an odd
      // number, so one padding byte is read after them.
      if (!nibbles_ || i % 2 == 0) byte = Next();
      Put(PixelOf(byte, i));
    }
    if (bytes % 2 != 0) Next();  // absolute runs are padded to a whole number of 16-bit words
  }

  void EndOfLine() {
    if (y_ >= height_) throw BitmapNotValid("RLE end of line passes the last line");
    x_ = 0;
    // Ending the last line leaves y_ equal to height_. That is allowed, but then only an
    // end-of-bitmap code is accepted.
    ++y_;
  }

  void Delta() {
    const int right = Next();
    const int up = Next();
    // Both bytes are read before anything moves. With height 10 and y_ at 7, going up 2 lines is
    // accepted and 3 is refused.
    if (y_ >= height_ || up > height_ - 1 - y_) throw BitmapNotValid("RLE delta passes the last line");
    MakeRoom(right, "delta");
    x_ += right;
    y_ += up;
  }

  std::string_view data_;
  std::size_t at_ = 0;
  bool nibbles_;
  int width_;
  int height_;
  // May equal width_ after a full line; nothing moves on to the next line until a code says so.
  int x_ = 0;
  int y_ = 0;  // the line as stored, 0 at the bottom
  std::string indices_;
};

}  // namespace

std::string ExpandRunLengthPixels(std::string_view data, int bitsPerPixel, int width, int height) {
  return RunLengthExpander(data, bitsPerPixel, width, height).Expand();
}

}  // namespace charcell
