#pragma once

#include "platform/PixelRows.h"
#include "workspace/FloatPlane.h"

#include <optional>
#include <span>
#include <string_view>

namespace charcell {

// How a picture's ink is brought into the plane the gradient feature
// measures. Beside the design's road, never on it.
enum class SquareNormalisation { Moment, LineDensity, Cell, Unchanged };

struct SquareNormalisationName {
  std::string_view name;  // as the command line and Python say it
  SquareNormalisation normalisation;
};

// Every normalisation by its name, the default first.
std::span<const SquareNormalisationName> SquareNormalisationNames();
std::optional<SquareNormalisation> SquareNormalisationNamed(std::string_view name);
std::string_view NameOf(SquareNormalisation normalisation);

// The sides a square may have.
inline constexpr int kDefaultSquareSize = 64;
inline constexpr int kSmallestSquare = 8;
inline constexpr int kLargestSquare = 1024;

// The picture's ink (its grey levels below its BetweenClassSplit, as InkOf
// gives them) normalised: by its moments or its line densities into a
// size x size square, or the design's cell (CellWidth x CellHeight, the
// picture resampled as the road's normalisation resamples it, then made ink
// at the picture's own split; `size` is not used). Or "none": the picture as
// it stands, its own width and height, every pixel's darkness as ink
// ((255 - level) / 255, no split: InkOf at 255), for pictures already centred
// and scaled on paper of 255, such as a data set's, whose size, shape and
// shading tell the classes apart; `size` is not used.
FloatPlane NormalisedSquare(const PixelRows& picture, SquareNormalisation normalisation, int size);

}  // namespace charcell
