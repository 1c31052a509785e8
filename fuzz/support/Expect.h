#pragma once

#include <cstdio>
#include <cstdlib>

namespace charcell::fuzz {

// A promise of the code under test that an input broke: the message names it
// and the abort makes libFuzzer keep the input.
[[noreturn]] inline void Broken(const char* promise, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, promise);
  std::abort();
}

}  // namespace charcell::fuzz

// Unlike assert, never compiled away.
#define FUZZ_EXPECT(promise) ((promise) ? (void)0 : ::charcell::fuzz::Broken(#promise, __FILE__, __LINE__))
