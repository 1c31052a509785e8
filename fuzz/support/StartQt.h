#pragma once

namespace charcell::fuzz {

// The application object the command line makes when it may draw charts,
// made once for the whole run; Qt's diagnostics stay off the fuzzer's log.
void StartQt();

}  // namespace charcell::fuzz
