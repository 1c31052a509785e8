/*
 * Turns the bytes of a BMP file into a Bitmap and back. Decoding has two stages: ReadLayout checks
 * the headers against the file's length and gathers what it learns in a Layout, then a row reader
 * chosen by the kind of pixel converts each stored row to blue, green, red. The row readers check
 * nothing themselves, so they rely on a Layout that ReadLayout has returned, adjusted by
 * DecodeBitmapFile when run-length data was expanded. StoredRowsOfBitmapFile goes through the same
 * checks but points into the caller's bytes instead of copying them.
 */
#include "platform/BitmapFile.h"

#include "platform/BitmapRunLength.h"
#include "platform/Failure.h"
#include "platform/PictureLimits.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace charcell {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // the old OS/2 header: 16-bit sizes, 3-byte palette
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::size_t kMasksOffset = kFileHeaderSize + kInfoHeaderSize;

constexpr std::uint32_t kUncompressed = 0;    // BI_RGB
constexpr std::uint32_t kRunLength8 = 1;      // BI_RLE8
constexpr std::uint32_t kRunLength4 = 2;      // BI_RLE4
constexpr std::uint32_t kBitFields = 3;       // BI_BITFIELDS
constexpr std::uint32_t kAlphaBitFields = 6;  // BI_ALPHABITFIELDS

[[noreturn]] void NotValid(const std::string& reason) { throw BitmapNotValid(reason); }

// 23040 as "23,040": byte counts are read by people comparing them with a
// file size.
std::string Grouped(std::uint64_t number) {
  // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
  // 1234,567 and then 1,234,567.
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string Hex(std::uint32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", number);
  return text;
}

// Reads a little-endian number whatever the host's byte order. There is no bounds check: the
// caller must already know that the bytes from `at` on exist. Going through unsigned char keeps
// bytes of 0x80 and above from turning negative.
std::uint16_t U16(std::string_view bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(std::string_view bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void PutU16(std::string& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8);
}

void PutU32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One colour channel of a 16 or 32-bit pixel, widened to eight bits.
class Channel {
 public:
  Channel() = default;
  // Finds where the mask's bits start and how many there are. 0x7C00 gives shift 10, field 0x1F
  // and 5 bits.
  explicit Channel(std::uint32_t mask) : mask_(mask) {
    if (mask == 0) return;  // the channel reads as 0
    shift_ = std::countr_zero(mask);
    const std::uint32_t field = mask >> shift_;
    // Adding 1 to an unbroken run of low ones clears them all, so the AND is 0; a field such as
    // 101 leaves a bit over and is refused.
    if ((field & (field + 1)) != 0) NotValid("colour mask " + Hex(mask) + " has a gap in its bits");
    bits_ = std::popcount(field);
  }

  std::uint8_t Of(std::uint32_t pixel) const {
    if (bits_ == 0) return 0;
    const std::uint32_t value = (pixel & mask_) >> shift_;
    // Wide channels keep their eight highest bits; a 10-bit value loses its lowest two.
    if (bits_ >= 8) return static_cast<std::uint8_t>(value >> (bits_ - 8));
    const std::uint32_t top = (1u << bits_) - 1;
    // Scales to 0..255 with rounding, so that the largest value gives exactly 255. In a 5-bit
    // channel, 16 becomes (16 * 255 + 15) / 31 = 132 and 31 becomes 255.
    return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
  }

 private:
  std::uint32_t mask_ = 0;
  int shift_ = 0;
  int bits_ = 0;
};

using Bgr = std::array<std::uint8_t, 3>;

// What the row readers need to know about a file. For uncompressed pictures, ReadLayout guarantees
// that stride * height bytes exist from pixelOffset on; for run-length ones the stride stays 0
// until DecodeBitmapFile has expanded the data.
struct Layout {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitsPerPixel = 0;
  bool maskedPixels = false;
  bool runLength = false;
  Channel blue, green, red;
  std::array<Bgr, 256> palette{};  // entries the file does not give stay black
  std::size_t pixelOffset = 0;
  std::size_t stride = 0;
};

bool KnownInfoHeaderSize(std::uint32_t size) {
  // BITMAPINFOHEADER and its V2, V3, V4 and V5 successors.
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Each length check stands before the reads that depend on it, so the order matters: first the two
// magic bytes, then the 18 bytes that reach to the end of the header size, then the whole header
// that this size announces.
Layout ReadLayout(std::string_view bytes) {
  if (bytes.empty()) NotValid("the file is empty");
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') NotValid("the file does not begin with BM");
  if (bytes.size() < kFileHeaderSize + 4) NotValid("the file ends inside its file header");
  const std::uint32_t pixelOffset = U32(bytes, 10);
  const std::uint32_t headerSize = U32(bytes, 14);
  if (headerSize != kCoreHeaderSize && !KnownInfoHeaderSize(headerSize)) {
    NotValid("a header of " + std::to_string(headerSize) + " bytes is of no known kind");
  }
  if (bytes.size() < kFileHeaderSize + headerSize) {
    NotValid("the file ends inside its " + std::to_string(headerSize) + "-byte header");
  }

  Layout layout;
  std::int64_t width = 0;
  std::int64_t height = 0;
  int planes = 0;
  std::uint32_t compression = kUncompressed;
  std::uint32_t coloursUsed = 0;
  std::size_t paletteEntrySize = 4;
  std::size_t paletteStart = kFileHeaderSize + headerSize;
  if (headerSize == kCoreHeaderSize) {
    width = U16(bytes, 18);
    height = U16(bytes, 20);
    planes = U16(bytes, 22);
    layout.bitsPerPixel = U16(bytes, 24);
    paletteEntrySize = 3;
  } else {
    // The sizes are signed here, since a negative height marks a top-down picture. They are held
    // in 64 bits so that negating -2147483648 below cannot overflow; the result, 2147483648, is
    // then refused by the range check.
    width = static_cast<std::int32_t>(U32(bytes, 18));
    height = static_cast<std::int32_t>(U32(bytes, 22));
    planes = U16(bytes, 26);
    layout.bitsPerPixel = U16(bytes, 28);
    compression = U32(bytes, 30);
    coloursUsed = U32(bytes, 46);
  }
  if (planes != 1) NotValid("header declares " + std::to_string(planes) + " planes");

  const int bpp = layout.bitsPerPixel;
  const std::string bits = std::to_string(bpp) + " bits per pixel";
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) NotValid(bits);
  if (headerSize == kCoreHeaderSize && bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
    NotValid("the 12-byte header with " + bits);
  }
  if (compression == kBitFields || compression == kAlphaBitFields) {
    if (bpp != 16 && bpp != 32) NotValid("bit-field masks with " + bits);
    // A plain info header is followed by the masks; the later headers hold them.
    const std::size_t masksEnd = kMasksOffset + (compression == kAlphaBitFields ? 16 : 12);
    // With the 40-byte header the palette moves behind the masks, to byte 66 for three masks or 70
    // for four. The larger headers contain byte 54, where the masks start, so their palette still
    // follows the header.
    if (headerSize == kInfoHeaderSize) paletteStart = masksEnd;
    if (bytes.size() < masksEnd) NotValid("the file ends inside its colour masks");
    // The masks are stored red, green, blue. A fourth mask, for alpha, only counts towards the
    // length, because the picture keeps no alpha.
    layout.red = Channel(U32(bytes, kMasksOffset));
    layout.green = Channel(U32(bytes, kMasksOffset + 4));
    layout.blue = Channel(U32(bytes, kMasksOffset + 8));
    layout.maskedPixels = true;
  } else if (compression == kRunLength8 || compression == kRunLength4) {
    const int codedBits = compression == kRunLength8 ? 8 : 4;
    if (bpp != codedBits) NotValid("RLE" + std::to_string(codedBits) + " compression with " + bits);
    layout.runLength = true;
  } else if (compression != kUncompressed) {
    NotValid("compression kind " + std::to_string(compression) + " is not read");  // 4 and 5 embed JPEG and PNG
  } else if (bpp == 16) {
    // 16-bit pixels without masks of their own hold five bits per channel, with the top bit
    // unused. 32-bit pixels without masks are left to ReadDirectRow.
    layout.red = Channel(0x7C00);
    layout.green = Channel(0x03E0);
    layout.blue = Channel(0x001F);
    layout.maskedPixels = true;
  }

  layout.topDown = height < 0;
  if (layout.topDown) height = -height;
  // The most negative height has no top-down twin: a header no writer made.
  if (width <= 0 || height <= 0 || height > std::numeric_limits<std::int32_t>::max()) {
    NotValid("header declares " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }
  // The size comes from the file, so it is limited before any memory is reserved for the pixels.
  if (!WithinPictureLimit(width, height)) throw PictureTooLarge(width, height);
  // The runs' lines are the picture's from the bottom up; no writer stores them the other way.
  if (layout.runLength && layout.topDown) NotValid("an RLE picture stored top-down");
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);

  if (bpp <= 8) {
    const std::uint32_t capacity = 1u << bpp;
    // A count of 0 means a full palette, and one above the capacity is cut to it, so i stays below
    // the 256 entries of the array. With 8 bits, a count of 16 reads 16 entries, while 0 or 300
    // reads 256.
    const std::uint32_t colours =
        coloursUsed == 0 || coloursUsed > capacity ? capacity : coloursUsed;
    if (bytes.size() < paletteStart + colours * paletteEntrySize) {
      NotValid("the file ends inside its palette of " + std::to_string(colours) + " colours");
    }
    for (std::uint32_t i = 0; i < colours; ++i) {
      const char* entry = bytes.data() + paletteStart + i * paletteEntrySize;
      // Entries are stored blue, green, red, as in Bitmap. The fourth byte of the longer entries
      // is skipped.
      std::memcpy(layout.palette[i].data(), entry, 3);
    }
  }

  // A gap between the headers and the pixels is accepted; only an offset inside the header or past
  // the end of the file is refused. The second check also keeps the subtraction for `present` from
  // wrapping.
  if (pixelOffset < kFileHeaderSize + headerSize) {
    NotValid("pixels said to start at byte " + Grouped(pixelOffset) + ", inside the header");
  }
  if (pixelOffset > bytes.size()) {
    NotValid("pixels said to start at byte " + Grouped(pixelOffset) + " of a file of " +
             Grouped(bytes.size()) + " bytes");
  }
  layout.pixelOffset = pixelOffset;
  if (layout.runLength) return layout;  // coded data has no size of its own: the runs say where it ends

  // Rows are padded to whole 32-bit words. Five pixels of 24 bits are 120 bits, and (120 + 31) /
  // 32 * 4 gives 16 bytes; ten pixels of 1 bit take 4.
  layout.stride = (static_cast<std::size_t>(layout.width) * bpp + 31) / 32 * 4;
  const std::size_t needed = layout.stride * static_cast<std::size_t>(layout.height);
  const std::size_t present = bytes.size() - pixelOffset;
  if (present < needed) {
    NotValid("the file ends after " + Grouped(present) + " of " + Grouped(needed) + " bytes of pixels");
  }
  return layout;
}

// Takes 8, 4 or 2 pixels' worth of index bits from each byte, or 1 when bpp is 8, so bpp must not
// exceed 8. With 4 bits, x = 0 gives shift 4 and x = 1 gives shift 0. With 1 bit, x = 10 reads
// byte 1 with shift 5.
void ReadPaletteRow(const Layout& layout, const unsigned char* src, std::uint8_t* dst) {
  const int bpp = layout.bitsPerPixel;
  const int perByte = 8 / bpp;
  const unsigned mask = (1u << bpp) - 1;
  for (int x = 0; x < layout.width; ++x) {
    const int shift = 8 - bpp * (x % perByte + 1);  // the leftmost pixel is in the high bits
    const Bgr& colour = layout.palette[(src[x / perByte] >> shift) & mask];
    std::memcpy(dst + 3 * x, colour.data(), 3);
  }
}

// Builds each pixel from its bytes, lowest first, before the channels pick out their bits. A
// 16-bit pixel leaves the upper half 0.
void ReadMaskedRow(const Layout& layout, const unsigned char* src, std::uint8_t* dst) {
  const int bytesPerPixel = layout.bitsPerPixel / 8;
  for (int x = 0; x < layout.width; ++x) {
    const unsigned char* p = src + bytesPerPixel * x;
    std::uint32_t pixel =
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
    if (bytesPerPixel == 4) {
      pixel |= (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    dst[3 * x] = layout.blue.Of(pixel);
    dst[3 * x + 1] = layout.green.Of(pixel);
    dst[3 * x + 2] = layout.red.Of(pixel);
  }
}

void ReadDirectRow(const Layout& layout, const unsigned char* src, std::uint8_t* dst) {
  if (layout.bitsPerPixel == 24) {
    // The file's byte order is already that of Bitmap, so the row is copied whole, without its
    // padding.
    std::memcpy(dst, src, static_cast<std::size_t>(layout.width) * 3);
    return;
  }
  for (int x = 0; x < layout.width; ++x)
    std::memcpy(dst + 3 * x, src + 4 * x, 3);  // drops the fourth byte
}

}  // namespace

Bitmap DecodeBitmapFile(std::string_view bytes) {
  Layout layout = ReadLayout(bytes);
  std::string_view pixelData = bytes.substr(layout.pixelOffset);
  // Declared outside the block because pixelData becomes a view into it and is read until the last
  // row is done.
  std::string expanded;
  if (layout.runLength) {
    // From here on the picture reads like an uncompressed 8-bit one.
    expanded = ExpandRunLengthPixels(pixelData, layout.bitsPerPixel, layout.width, layout.height);
    pixelData = expanded;
    layout.bitsPerPixel = 8;
    // Expanded lines carry no padding, one byte per pixel. The palette is kept as read, so the
    // indices of a 4-bit picture still find their colours through the 8-bit path.
    layout.stride = static_cast<std::size_t>(layout.width);
  }
  Bitmap picture = NewPicture(layout.width, layout.height);
  const auto* pixels = reinterpret_cast<const unsigned char*>(pixelData.data());
  for (int row = 0; row < layout.height; ++row) {
    // Bottom-up files store the last line first: with height 3, row 0 of the picture comes from
    // stored row 2.
    const int stored = layout.topDown ? row : layout.height - 1 - row;
    const unsigned char* src = pixels + layout.stride * stored;
    std::uint8_t* dst = picture.ScanLine(row);
    if (layout.bitsPerPixel <= 8) {
      ReadPaletteRow(layout, src, dst);
    } else if (layout.maskedPixels) {
      ReadMaskedRow(layout, src, dst);
    } else {
      ReadDirectRow(layout, src, dst);
    }
  }
  return picture;
}

// The returned rows point into `bytes`, so the caller must keep those bytes alive and unchanged
// while using them.
std::optional<PixelRows> StoredRowsOfBitmapFile(std::string_view bytes) {
  const Layout layout = ReadLayout(bytes);
  // Only these rows hold the picture's bytes as DecodeBitmapFile would copy them.
  if (layout.bitsPerPixel != 24 || layout.maskedPixels || layout.runLength) return std::nullopt;
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(bytes.data() + layout.pixelOffset);
  const auto stride = static_cast<std::ptrdiff_t>(layout.stride);
  if (layout.topDown) return PixelRows{layout.width, layout.height, 3, pixels, stride};
  // For a bottom-up file the top row is the last one stored, and the negative step walks back
  // towards the start of the pixel data.
  return PixelRows{layout.width, layout.height, 3, pixels + stride * (layout.height - 1), -stride};
}

std::string EncodeBitmapFile(const Bitmap& picture) {
  if (picture.Empty()) throw std::invalid_argument("EncodeBitmapFile: empty picture");
  const std::size_t width = static_cast<std::size_t>(picture.Width());
  const std::size_t height = static_cast<std::size_t>(picture.Height());
  const std::size_t stride = (width * 3 + 3) / 4 * 4;
  const std::size_t headers = kFileHeaderSize + kInfoHeaderSize;
  // The format keeps the file size in 32 bits. Taking the headers off the limit leaves room for
  // them, so the casts below lose nothing.
  if (stride * height > std::numeric_limits<std::uint32_t>::max() - headers) {
    throw Failure("The picture is too large to be saved as a bitmap file.");
  }
  const std::size_t fileSize = headers + stride * height;

  // Filling with zeros settles the fields not written below, among them the reserved ones and the
  // palette counts, and also the padding at the end of each row.
  std::string out(fileSize, '\0');
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out, 2, static_cast<std::uint32_t>(fileSize));
  PutU32(out, 10, static_cast<std::uint32_t>(headers));
  PutU32(out, 14, kInfoHeaderSize);
  PutU32(out, 18, static_cast<std::uint32_t>(width));
  PutU32(out, 22, static_cast<std::uint32_t>(height));  // positive: bottom-up
  PutU16(out, 26, 1);
  PutU16(out, 28, 24);
  PutU32(out, 30, kUncompressed);
  PutU32(out, 34, static_cast<std::uint32_t>(stride * height));
  for (std::size_t row = 0; row < height; ++row) {
    // Rows are written bottom-up to match the positive height: with height 3, row 0 lands two
    // strides after the headers.
    const std::size_t at = headers + stride * (height - 1 - row);
    std::memcpy(out.data() + at, picture.ScanLine(static_cast<int>(row)), width * 3);
  }
  return out;
}

}  // namespace charcell
