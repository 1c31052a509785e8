#pragma once

namespace charcell {

// Which way a kernel with vector lanes runs. Every caller but the tests
// leaves it to the processor; the tests also ask for the plain way, the one a
// processor without the extension takes, and hold both to the same results.
// The choice is made once per call, before any loop.
enum class VectorLanes {
  WhereAvailable,  // the widest lanes the processor has
  Plain,           // the way of a processor without them
};

}  // namespace charcell
