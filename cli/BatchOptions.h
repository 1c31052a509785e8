#pragma once

#include "cli/Road.h"

#include <string>
#include <vector>

namespace charcell {

// What a batch command line asks for, checked before anything is read.
struct BatchOptions {
  std::vector<PictureStep> road;  // between opening and measuring
  std::string jsonl;  // a file, "-" for standard output, or empty
  std::string csv;
  std::string out;
  bool charts = false;
  bool allowGrey = false;
  bool nullSeparated = false;  // the list on standard input ends its paths with NUL
  bool resume = false;
  unsigned jobs = 0;
  std::vector<std::string> inputs;
};

// The picture commands of a --road text ("normalise threshold otsu"); throws
// UsageError for a word that is not one.
std::vector<PictureStep> ParseBatchRoad(const std::string& text);

// Unless grey levels are allowed, throws UsageError when the road does not
// leave a black-and-white cell for the features to count.
void CheckRoadBinarised(const std::vector<PictureStep>& road, bool allowGrey);

// Throws UsageError naming what is wrong.
BatchOptions ParseBatchOptions(const std::vector<std::string>& args);

std::string BatchUsage();

}  // namespace charcell
