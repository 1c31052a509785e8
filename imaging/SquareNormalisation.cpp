#include "imaging/SquareNormalisation.h"

#include "imaging/BetweenClassOtsu.h"
#include "imaging/InkPlane.h"
#include "imaging/LineDensityNormalisation.h"
#include "imaging/MomentNormalisation.h"
#include "imaging/PictureGreyLevels.h"
#include "imaging/ResizeBilinear.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <array>

namespace charcell {
namespace {

constexpr std::array kNames{
    SquareNormalisationName{"moment", SquareNormalisation::Moment},
    SquareNormalisationName{"line-density", SquareNormalisation::LineDensity},
    SquareNormalisationName{"cell", SquareNormalisation::Cell},
    SquareNormalisationName{"none", SquareNormalisation::Unchanged},
};

}  // namespace

std::span<const SquareNormalisationName> SquareNormalisationNames() { return kNames; }

std::optional<SquareNormalisation> SquareNormalisationNamed(std::string_view name) {
  const auto found = std::find_if(kNames.begin(), kNames.end(), [&](const auto& n) { return n.name == name; });
  if (found == kNames.end()) return std::nullopt;
  return found->normalisation;
}

std::string_view NameOf(SquareNormalisation normalisation) {
  return std::find_if(kNames.begin(), kNames.end(), [&](const auto& n) { return n.normalisation == normalisation; })
      ->name;
}

FloatPlane NormalisedSquare(const PixelRows& picture, SquareNormalisation normalisation, int size) {
  switch (normalisation) {
    case SquareNormalisation::Moment:
      return MomentNormalised(InkOfPicture(picture), size);
    case SquareNormalisation::LineDensity:
      return LineDensityNormalised(InkOfPicture(picture), size);
    case SquareNormalisation::Cell: {
      const GreyLevels grey = PictureGreyLevels(picture);
      GreyLevels cell{CellWidth, CellHeight, {}};
      if (grey.Empty()) return FloatPlane(CellWidth, CellHeight);
      ResizeBilinear(grey, cell);
      return InkOf(cell, BetweenClassSplit(grey));
    }
    case SquareNormalisation::Unchanged:
      return InkOfPicture(picture, 255);
  }
  return {};
}

}  // namespace charcell
