#include "app/TForm1.h"
#include "cli/Replay.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <sstream>

namespace charcell {
namespace {

using charcell::testing::ReadFileBytes;
using charcell::testing::TempDir;

// The usual road of one character, once through the window's controls and once
// through the command line, must leave the same eight files.
TEST(Road, TheWindowAndTheCommandLineWriteIdenticalFeatureFiles) {
  TempDir dir;
  QImage picture(120, 200, QImage::Format_RGB32);
  picture.fill(qRgb(250, 245, 240));
  for (int y = 20; y < 180; ++y) {
    for (int x = 10; x < 110; ++x) {
      const bool stroke = (x > 50 && x < 66) || (y > 90 && y < 104) || std::abs(x - y / 2 - 5) < 6;
      if (stroke) picture.setPixel(x, y, qRgb(30 + x % 20, 40, 60 + y % 30));
    }
  }
  const std::string path = (dir / "character.bmp").string();
  ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));

  const auto windowFolder = dir / "window";
  std::filesystem::create_directories(windowFolder);
  {
    auto ws = Workspace::Create();
    ScriptedUi ui;
    TForm1 form(*ws, ui, [](int) {});
    ui.openAnswers.push_back(FileChoice{path, 1});
    form.N2->trigger();
    form.Button2->click();
    form.ScrollBar1->setValue(128);
    form.Button1->click();
    form.Button4->click();
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(windowFolder);
    form.Button3->click();
    std::filesystem::current_path(previous);
    ASSERT_TRUE(ui.errors.empty()) << ui.errors.front();
    EXPECT_TRUE(ui.messages.empty());
  }

  std::ostringstream out, err;
  const auto cliFolder = dir / "cli";
  ASSERT_EQ(RunReplay({"open", path, "normalise", "threshold", "128", "features", "chaincode", "save-features",
                       cliFolder.string()},
                      out, err),
            0)
      << err.str();

  for (const char* name : {"X.bmp", "Y.bmp", "X.txt", "Y.txt", "chaincode.txt", "Hor.txt", "Ver.txt", "area.txt"}) {
    const std::string fromWindow = ReadFileBytes(windowFolder / name);
    EXPECT_FALSE(fromWindow.empty()) << name;
    EXPECT_EQ(fromWindow, ReadFileBytes(cliFolder / name)) << name;
  }
}

}  // namespace
}  // namespace charcell
