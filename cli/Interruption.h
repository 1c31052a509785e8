#pragma once

#include <csignal>

namespace charcell {

// Ctrl-C while a batch runs: the first asks the run to stop after the record
// in hand, so that the records written stay whole and the terminal's line is
// ended with a word on how far it got; a second ends the program at once, as
// Ctrl-C does elsewhere. The handler before is back once this goes.
class Interruption {
 public:
  Interruption();
  ~Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;

  bool Requested() const;

 private:
  struct sigaction previous_ {};
};

// What a run stopped by Ctrl-C throws to come out of its work.
struct Interrupted {};

}  // namespace charcell
