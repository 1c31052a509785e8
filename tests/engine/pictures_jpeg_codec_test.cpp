#include "engine/pictures_fixtures.h"
#include "platform/qt/BitmapImage.h"
#include "platform/BitmapFile.h"
#include "platform/Failure.h"
#include "platform/JpegCodec.h"
#include "platform/PictureLimits.h"
#include "support/ProgressiveJpeg.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <jerror.h>
#include <jpeglib.h>
#include <cstdio>
#include <cstdlib>

#include <map>
#include <string>
#include <vector>

namespace charcell {
namespace {

using testing::LargestDifference;
using testing::SmoothPicture;

// The header segments of a JPEG datastream up to the start of the scan:
// marker byte -> offset of the segment's length field.
std::map<int, std::size_t> HeaderSegments(const std::string& bytes) {
  std::map<int, std::size_t> segments;
  std::size_t at = 2;
  while (at + 4 <= bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) {
    const int marker = static_cast<unsigned char>(bytes[at + 1]);
    segments.emplace(marker, at + 2);
    if (marker == 0xDA) break;  // start of scan
    at += 2 + (static_cast<unsigned char>(bytes[at + 2]) << 8 |
               static_cast<unsigned char>(bytes[at + 3]));
  }
  return segments;
}

// The platform's "JPEG error #N" and the decoder's own text of it, which is
// what tells a user what is wrong.
std::string JpegMessage(int code, const std::string& text) { return "JPEG error #" + std::to_string(code) + ": " + text; }

// A four-channel JPEG, as print shops write them, which has no conversion to
// colour.
std::string CmykJpeg(int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4, 0x40);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

std::string FailureOf(const std::string& bytes) {
  try {
    DecodeJpeg(bytes);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "(decoded)";
}

TEST(JpegCodec, EncodesABaselineColourFileAtQuality90ThatDecodesBackClosely) {
  const Bitmap picture = SmoothPicture(48, 40);
  const std::string bytes = EncodeJpeg(picture);
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");

  const auto segments = HeaderSegments(bytes);
  ASSERT_TRUE(segments.count(0xC0)) << "no baseline frame header";
  EXPECT_FALSE(segments.count(0xC2)) << "progressive";
  const std::size_t sof = segments.at(0xC0);
  EXPECT_EQ(static_cast<unsigned char>(bytes[sof + 7]), 3) << "components";
  // The first luminance quantiser is 16 scaled to 20 % at quality 90.
  ASSERT_TRUE(segments.count(0xDB));
  EXPECT_EQ(static_cast<unsigned char>(bytes[segments.at(0xDB) + 3]), 3);

  const Bitmap decoded = DecodeJpeg(bytes);
  ASSERT_EQ(decoded.Width(), 48);
  ASSERT_EQ(decoded.Height(), 40);
  EXPECT_LE(LargestDifference(decoded, picture), 10);
  // Blue stays blue: another decoder reading the same file agrees.
  const Bitmap byQt = BitmapOfImage(QImage::fromData(QByteArray::fromStdString(bytes), "JPG"));
  ASSERT_EQ(byQt.Width(), 48);
  EXPECT_LE(LargestDifference(decoded, byQt), 3);
}

TEST(JpegCodec, AGreyscaleFileComesOutAs24BitWithTheGreyInAllThreeBytes) {
  QImage grey(30, 20, QImage::Format_Grayscale8);
  for (int y = 0; y < grey.height(); ++y) {
    for (int x = 0; x < grey.width(); ++x)
      grey.scanLine(y)[x] = static_cast<uchar>(50 + 5 * x + 2 * y);
  }
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpg");
  writer.setQuality(95);
  ASSERT_TRUE(writer.write(grey)) << writer.errorString().toStdString();
  const std::string bytes = data.toStdString();
  const auto segments = HeaderSegments(bytes);
  ASSERT_TRUE(segments.count(0xC0));
  ASSERT_EQ(static_cast<unsigned char>(bytes[segments.at(0xC0) + 7]), 1) << "not a greyscale file";

  const Bitmap decoded = DecodeJpeg(bytes);
  ASSERT_EQ(decoded.Width(), 30);
  ASSERT_EQ(decoded.Height(), 20);
  int largest = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      const std::uint8_t* p = decoded.ScanLine(y) + 3 * x;
      ASSERT_EQ(p[0], p[1]);
      ASSERT_EQ(p[1], p[2]);
      largest = std::max(largest, std::abs(int{p[0]} - int{grey.scanLine(y)[x]}));
    }
  }
  EXPECT_LE(largest, 4);
}

TEST(JpegCodec, ReportsTheDecodersMessageNumberAndTextForWhatIsNotAJpegFile) {
  const std::string cmyk = CmykJpeg(8, 8);
  const std::string cases[][2] = {
      {"", JpegMessage(JERR_INPUT_EMPTY, "Empty input file")},
      {"garbage that is no picture at all", JpegMessage(JERR_NO_SOI, "Not a JPEG file: starts with 0x67 0x61")},
      {EncodeBitmapFile(SmoothPicture(4, 4)), JpegMessage(JERR_NO_SOI, "Not a JPEG file: starts with 0x42 0x4d")},
      {cmyk, JpegMessage(JERR_CONVERSION_NOTIMPL, "Unsupported color conversion request")},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureOf(c[0]), c[1]) << c[0].size() << " bytes";
}

// The decoder would fill what is missing with grey and give a picture of the
// full size, which would then be measured as if it were the file's.
TEST(JpegCodec, AFileThatEndsEarlyIsRefusedWithTheDecodersMessage) {
  const std::string baseline = EncodeJpeg(SmoothPicture(64, 64));
  const std::string progressive = testing::ProgressiveJpeg(80);
  for (const std::string* jpeg : {&baseline, &progressive}) {
    ASSERT_EQ(FailureOf(*jpeg), "(decoded)");
    const std::size_t scan = HeaderSegments(*jpeg).at(0xDA);
    const std::size_t cuts[] = {40, scan + 12, scan + (jpeg->size() - scan) / 2, jpeg->size() - 2};
    for (const std::size_t cut : cuts) {
      EXPECT_EQ(FailureOf(jpeg->substr(0, cut)), "Premature end of JPEG file")
          << (jpeg == &baseline ? "baseline" : "progressive") << ", cut after " << cut << " of " << jpeg->size();
    }
  }
}

std::string GreyJpeg(int width, int height) {
  QImage image(width, height, QImage::Format_Grayscale8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.scanLine(y)[x] = static_cast<std::uint8_t>((x * 5 + y * 3) % 251);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "JPEG", 80));
  return bytes.toStdString();
}

// Rows passed over still go through the decoder's upsampling context, so the
// rows around them must come out as a whole decoding gives them; and the file
// is still read to its end, so a file cut short anywhere fails alike.
TEST(JpegCodec, DecodingOnlySomeRowsGivesThoseRowsAndTheSameFaults) {
  const std::string colour = EncodeJpeg(SmoothPicture(150, 601));  // chroma halved both ways
  const std::string grey = GreyJpeg(97, 333);
  const std::string progressive = testing::ProgressiveJpeg(80);
  const RowsWanted patterns[] = {
      [](int height) {  // every third row, and the last
        std::vector<bool> wanted(height);
        for (int y = 0; y < height; y += 3) wanted[y] = true;
        wanted[height - 1] = true;
        return wanted;
      },
      [](int height) {  // one row in the middle
        std::vector<bool> wanted(height);
        wanted[height / 2] = true;
        return wanted;
      },
      [](int height) {  // the first rows only
        std::vector<bool> wanted(height);
        wanted[0] = wanted[1] = true;
        return wanted;
      },
  };
  for (const std::string* jpeg : {&colour, &grey, &progressive}) {
    const Bitmap whole = DecodeJpeg(*jpeg);
    for (std::size_t p = 0; p < std::size(patterns); ++p) {
      const Bitmap some = DecodeJpegRows(*jpeg, patterns[p]);
      ASSERT_EQ(some.Width(), whole.Width());
      ASSERT_EQ(some.Height(), whole.Height());
      const std::vector<bool> wanted = patterns[p](whole.Height());
      for (int y = 0; y < whole.Height(); ++y) {
        if (!wanted[static_cast<std::size_t>(y)]) continue;
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(some.ScanLine(y)), 3 * static_cast<std::size_t>(whole.Width())),
                  std::string(reinterpret_cast<const char*>(whole.ScanLine(y)), 3 * static_cast<std::size_t>(whole.Width())))
            << "pattern " << p << ", row " << y << " of " << whole.Height();
      }
      const std::size_t scan = HeaderSegments(*jpeg).at(0xDA);
      for (const std::size_t cut : {scan + 12, scan + (jpeg->size() - scan) / 2, jpeg->size() - 2}) {
        std::string failure = "(decoded)";
        try {
          DecodeJpegRows(jpeg->substr(0, cut), patterns[p]);
        } catch (const Failure& error) {
          failure = error.what();
        }
        EXPECT_EQ(failure, FailureOf(jpeg->substr(0, cut))) << "pattern " << p << ", cut after " << cut;
      }
    }
  }
}

TEST(JpegCodec, OtherWarningsOfTheDecoderPass) {
  const std::string jpeg = EncodeJpeg(SmoothPicture(24, 16));
  // Stray bytes before the quantisation tables: the decoder skips them with a
  // warning and reads on.
  const std::size_t tables = HeaderSegments(jpeg).at(0xDB) - 2;
  const std::string stray = jpeg.substr(0, tables) + "\x12\x34\x56" + jpeg.substr(tables);
  EXPECT_TRUE(DecodeJpeg(stray) == DecodeJpeg(jpeg));
}

// Each scan of a progressive file costs time in proportion to the picture's
// pixels, and nothing in the format bounds their number.
TEST(JpegCodec, RefusesAFileWithMoreScansThanTheLimit) {
  const Bitmap within = DecodeJpeg(testing::ProgressiveJpeg(kMaxJpegScans));
  ASSERT_EQ(within.Width(), 16);
  ASSERT_EQ(within.Height(), 16);
  EXPECT_NEAR(within.ScanLine(15)[3 * 15], 8 * 15 + 4 * 15, 4);

  EXPECT_EQ(FailureOf(testing::ProgressiveJpeg(kMaxJpegScans + 1)),
            "The JPEG picture has too many scans to open (more than " + std::to_string(kMaxJpegScans) + ").");
}

TEST(JpegCodec, RefusesAHeaderDeclaringAnAbsurdSizeBeforeDecoding) {
  std::string jpeg = EncodeJpeg(SmoothPicture(16, 16));
  const std::size_t sof = HeaderSegments(jpeg).at(0xC0);
  for (std::size_t at : {sof + 3, sof + 5}) {  // height, then width: 65000 each
    jpeg[at] = static_cast<char>(65000 >> 8);
    jpeg[at + 1] = static_cast<char>(65000 & 0xFF);
  }
  EXPECT_EQ(FailureOf(jpeg),
            "The picture is too large to open: 65000 x 65000 pixels, more than the 5792 x 5792 a picture may have. "
            "Scale it down first.");
}

}  // namespace
}  // namespace charcell
