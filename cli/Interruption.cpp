#include "cli/Interruption.h"

namespace charcell {
namespace {

// All a signal handler may touch; one program, one Ctrl-C.
volatile std::sig_atomic_t requested = 0;

void Request(int) { requested = 1; }

}  // namespace

Interruption::Interruption() {
  requested = 0;
  struct sigaction action {};
  action.sa_handler = Request;
  sigemptyset(&action.sa_mask);
  // Reads and writes go on where they were; the second Ctrl-C finds the
  // default action back.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, &previous_);
}

Interruption::~Interruption() { sigaction(SIGINT, &previous_, nullptr); }

bool Interruption::Requested() const { return requested != 0; }

}  // namespace charcell
