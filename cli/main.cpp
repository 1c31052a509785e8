#include "cli/Batch.h"
#include "cli/DrawsCharts.h"
#include "cli/Replay.h"
#include "platform/Failure.h"
#include "platform/QtGuiLibrary.h"

#include <malloc.h>
#include <unistd.h>

#include <iostream>
#include <optional>

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Workers read the list of paths from standard input while the writer
  // writes records to standard output; a tie would have every read flush the
  // writer's half-written stream from another thread.
  std::cin.tie(nullptr);
  // Every picture of a batch takes and gives back the same few hundred
  // kilobytes; handing them back to the system each time, to fault them in
  // again for the next picture, costs more than the road itself. Neither kept
  // at the top of the heap nor, for a block above the default 128 KB (a
  // 160 x 240 picture's ink plane), mapped afresh for each picture.
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  std::ios::sync_with_stdio(false);
  std::optional<charcell::HeadlessQtGui> qtGui;
  try {
    if (charcell::DrawsCharts(args)) qtGui.emplace("charcell-cli");
  } catch (const charcell::Failure& failure) {
    std::cerr << "charcell-cli: " << failure.what() << '\n';
    return 1;
  }
  if (!args.empty() && args.front() == charcell::kBatchWord)
    return charcell::RunBatch({args.begin() + 1, args.end()}, std::cin, std::cout, std::cerr, ::isatty(2) != 0);
  return charcell::RunReplay(args, std::cout, std::cerr);
}
