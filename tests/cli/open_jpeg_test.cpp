#include "platform/qt/BitmapImage.h"
#include "platform/Bitmap.h"
#include "platform/JpegCodec.h"
#include "platform/PictureLimits.h"
#include "support/CliProcess.h"
#include "support/ProgressiveJpeg.h"
#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace charcell {
namespace {

using charcell::testing::CliRun;
using charcell::testing::RunCliProcess;
using charcell::testing::TempDir;
using charcell::testing::WriteFileBytes;

// A JPEG file the decoder cannot read whole ends the run with its message,
// as the window's error box would show it, and no features are printed.
TEST(CliOpenJpeg, AFileCutShortOrWithTooManyScansEndsTheRunWithItsMessage) {
  TempDir dir;
  QImage character(46, 90, QImage::Format_RGB32);
  character.fill(Qt::white);
  for (int y = 20; y < 70; ++y) {
    for (int x = 18; x < 28; ++x) character.setPixel(x, y, qRgb(10, 10, 10));
  }
  const std::string jpeg = EncodeJpeg(BitmapOfImage(character));
  struct Case {
    std::string name, bytes, message;
  };
  const Case cases[] = {
      {"cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3), "Premature end of JPEG file."},
      {"scans.jpeg", testing::ProgressiveJpeg(kMaxJpegScans + 1),
       "The JPEG picture has too many scans to open (more than " + std::to_string(kMaxJpegScans) + ")."},
  };
  for (const Case& c : cases) {
    WriteFileBytes(dir / c.name, c.bytes);
    const CliRun run = RunCliProcess({"open", (dir / c.name).string(), "features"}, dir.path());
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find("charcell-cli: " + c.message + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.name;
  }

  WriteFileBytes(dir / "whole.jpg", jpeg);
  const CliRun whole = RunCliProcess({"open", (dir / "whole.jpg").string(), "features"}, dir.path());
  EXPECT_EQ(whole.status, 0) << whole.err;
}

}  // namespace
}  // namespace charcell
