#include "features/FeatureCommands.h"
#include "imaging/ImagingCommands.h"
#include "platform/Big5.h"
#include "platform/ScriptedUi.h"

#include <benchmark/benchmark.h>

namespace charcell {
namespace {

// A 160 x 240 picture of a character: dark strokes on a light background.
Bitmap CharacterPicture() {
  Bitmap picture(160, 240);
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* pixel = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x, pixel += 3) {
      const bool stroke = (x > 70 && x < 84) || (y > 100 && y < 112) || std::abs(2 * x - y - 20) < 12;
      const auto shade = static_cast<std::uint8_t>(stroke ? 40 : 230 + (x + y) % 20);
      pixel[0] = shade;
      pixel[1] = shade;
      pixel[2] = shade;
    }
  }
  return picture;
}

// The usual road of one character from an opened picture to the bytes of the
// feature texts: normalise, Otsu, binarise, thin, measure, chain code.
void BM_RoadOfOneCharacter(benchmark::State& state) {
  const Bitmap picture = CharacterPicture();
  auto ws = Workspace::Create();
  ScriptedUi ui;
  for (auto _ : state) {
    ws->Image1.Picture = picture;
    ws->Image2.Picture = picture;
    NormalisePicture(*ws, ui);
    ProposeOtsuThreshold(*ws, ui);
    ws->Form.ScrollBar1Position = std::stoi(ws->Form.Edit8);
    BinarisePicture(*ws, ui);
    ThinPicture(*ws, ui);
    ProjectionFeatures(*ws, ui);
    ChainCode(*ws, ui);
    std::size_t bytes = ToBig5(ws->Form.Memo3).size();
    for (const StringList* list : {&ws->ColumnCountList, &ws->RowCountList, &ws->CentreColumnList,
                                   &ws->CentreRowList, &ws->AreaList})
      bytes += list->FileBytes().size();
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_RoadOfOneCharacter);

}  // namespace
}  // namespace charcell
