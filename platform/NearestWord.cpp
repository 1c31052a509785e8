#include "platform/NearestWord.h"

#include <algorithm>
#include <vector>

namespace charcell {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edits between the two words, a swap of neighbours counting as one
// (transposed letters are the commonest slip at a keyboard).
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = Lower(a[i - 1]) == Lower(b[j - 1]);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// How many edits still leave a word recognisable: in a word of three letters
// or fewer one edit can reach most others ("-x" is as near "-h" as "-0").
std::size_t EditsAllowed(std::string_view word) { return word.size() <= 3 ? 0 : word.size() <= 6 ? 1 : 2; }

}  // namespace

std::optional<std::string> NearestWord(std::string_view given, std::span<const std::string> known) {
  std::optional<std::string> nearest;
  std::size_t best = EditsAllowed(given) + 1;
  for (const std::string& word : known) {
    const std::size_t distance = EditDistance(given, word);
    if (word != given && distance < best) {  // NORMALISE, at no distance, still meant normalise
      best = distance;
      nearest = word;
    }
  }
  return nearest;
}

std::string DidYouMean(std::string_view given, std::span<const std::string> known) {
  const std::optional<std::string> nearest = NearestWord(given, known);
  return nearest ? " (did you mean " + *nearest + "?)" : std::string();
}

}  // namespace charcell
