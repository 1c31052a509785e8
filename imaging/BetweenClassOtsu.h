#pragma once

#include "imaging/LevelCounts.h"
#include "platform/GreyLevels.h"

namespace charcell {

// Otsu's split of the grey levels as the textbook gives it: the level t that
// maximises the between-class variance w0 w1 (m0 - m1)^2 of the two classes
// "below t" and "t and above", the largest such t on a tie, so that the split
// sits just under the paper of a picture of two levels. Levels below the split
// are ink. A picture with fewer than two distinct levels (all paper,
// or empty) has no ink: its split is 0. Unlike OtsuThreshold, which the
// design's road keeps (the plain sum of the class variances, of the blue
// bytes), it reads grey levels and weighs the classes by their sizes.
int BetweenClassSplit(const GreyLevels& grey);
int BetweenClassSplit(const LevelCounts& counts);

}  // namespace charcell
