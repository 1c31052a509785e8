#pragma once

#include <string>

namespace charcell {

// The bash completion of charcell-cli, written from the replay's words and
// options, the road's words and the batch's options: a new word or option is
// offered as soon as it is in its table.
std::string BashCompletion();

}  // namespace charcell
