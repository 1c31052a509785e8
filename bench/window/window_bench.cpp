// The window's commands on a large picture, against the engine's own work on
// it: what the window adds is showing the pictures.
#include "app/TForm1.h"
#include "imaging/ImagingCommands.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureEntries.h"
#include "platform/BitmapFile.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace charcell {
namespace {

// A window whose dialogs and boxes are never shown.
class SilentUi : public Ui {
 public:
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  std::optional<FileChoice> ExecuteOpenDialog() override { return std::nullopt; }
  std::optional<FileChoice> ExecuteSaveDialog() override { return std::nullopt; }
  void SetOpenFolder(const std::string&) override {}
  std::optional<std::string> ChooseFolder(const std::string&) override { return std::nullopt; }
};

// A 2000 x 3000 photo-like bitmap file, written once.
const std::string& LargeBitmapFile() {
  static const std::string path = [] {
    Bitmap picture(2000, 3000);
    for (int y = 0; y < picture.Height(); ++y) {
      std::uint8_t* row = picture.ScanLine(y);
      for (int x = 0; x < picture.Width(); ++x) {
        row[3 * x] = static_cast<std::uint8_t>((x * 13) ^ (y * 7));
        row[3 * x + 1] = static_cast<std::uint8_t>(x + 2 * y);
        row[3 * x + 2] = static_cast<std::uint8_t>(((x / 8 + y / 8) % 2) * 200);
      }
    }
    const std::string file = (std::filesystem::temp_directory_path() / "charcell-bench-2000x3000.bmp").string();
    std::ofstream(file, std::ios::binary) << EncodeBitmapFile(picture);
    return file;
  }();
  return path;
}

struct Window {
  std::unique_ptr<Workspace> ws = Workspace::Create();
  SilentUi ui;
  TForm1 form{*ws, ui, [](int) {}};
  Window() { form.show(); }
};

// The engine alone, as the command line does it.
void BM_EngineOpensAndNormalises2000x3000(benchmark::State& state) {
  auto ws = Workspace::Create();
  for (auto _ : state) {
    OpenPictureFile(*ws, LargeBitmapFile(), kAllPicturesEntry, {});
    NormalisePicture(*ws);
  }
}
BENCHMARK(BM_EngineOpensAndNormalises2000x3000)->Unit(benchmark::kMillisecond);

void BM_WindowOpens2000x3000(benchmark::State& state) {
  Window window;
  for (auto _ : state) {
    window.form.OpenPicture(QString::fromStdString(LargeBitmapFile()));
    QApplication::processEvents();
  }
}
BENCHMARK(BM_WindowOpens2000x3000)->Unit(benchmark::kMillisecond);

void BM_WindowOpensAndNormalises2000x3000(benchmark::State& state) {
  Window window;
  for (auto _ : state) {
    window.form.OpenPicture(QString::fromStdString(LargeBitmapFile()));
    window.form.Button2->click();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_WindowOpensAndNormalises2000x3000)->Unit(benchmark::kMillisecond);

// A step of the threshold with a large picture open (not yet normalised): the
// binarisation writes a 46 x 90 corner; the rest of the picture is as it was.
void BM_WindowThresholdStepOn2000x3000(benchmark::State& state) {
  Window window;
  window.form.OpenPicture(QString::fromStdString(LargeBitmapFile()));
  int threshold = 0;
  for (auto _ : state) {
    window.form.ScrollBar1->setValue(++threshold % 256);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_WindowThresholdStepOn2000x3000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace charcell

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(charcell::LargeBitmapFile());
  return 0;
}
