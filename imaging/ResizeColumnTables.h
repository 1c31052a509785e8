#pragma once

#include "imaging/VectorLanes.h"
#include "workspace/Workspace.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace charcell {

namespace kernels {
struct ColumnTable;
}

// The lanes the resampling's rows can take.
enum class ResizeLanes {
  Plain,       // the design's double operations, one value at a time
  Avx2,        // eight single-precision estimates at a time
  Avx512Vbmi,  // sixteen, gathered by byte permutations
};

// Those this build and this processor have, the plain ones first: the tests
// and the benchmark take each in turn.
std::vector<ResizeLanes> ResizeLanesHere();
// The widest of them, or the plain ones when those are asked for.
ResizeLanes ResizeLanesFor(VectorLanes lanes);
const char* NameOf(ResizeLanes lanes);

// The resampling's column tables, one for each source width, bytes a pixel
// and destination width met, so that pictures of a few sizes in turn compute
// each once. They save work and hold no result: every table gives the bytes
// a fresh one would. A workspace keeps one set (ResizeColumnTablesOf).
class ResizeColumnTables : public KeptTables {
 public:
  // Throws std::invalid_argument for lanes this build or processor lacks.
  explicit ResizeColumnTables(ResizeLanes lanes = ResizeLanesFor(VectorLanes::WhereAvailable));
  ~ResizeColumnTables() override;

  const kernels::ColumnTable& For(int sourceWidth, int channels, int destinationWidth);

 private:
  ResizeLanes lanes_;
  std::map<std::array<int, 3>, std::unique_ptr<kernels::ColumnTable>> tables_;
};

// The tables the workspace keeps, made on first use.
ResizeColumnTables& ResizeColumnTablesOf(Workspace& ws);

}  // namespace charcell
