#include "platform/FileBatchReader.h"
#include "platform/FileBuffer.h"
#include "platform/FileWriter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace charcell {
namespace {

// A data set's worth of small picture files (2,000 of 2 to 16 KB, the sizes
// of small characters' bitmap and JPEG files), in the page cache, written once for every
// benchmark of this file and removed at the end.
class SmallFiles {
 public:
  SmallFiles()
      : folder_(std::filesystem::temp_directory_path() / ("charcell-file-reads-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
    for (int n = 0; n < 2000; ++n) {
      const std::filesystem::path path = folder_ / ("c" + std::to_string(n) + ".bmp");
      WriteFileAtomically(path, std::string(2000 + n * 97 % 14000, static_cast<char>(n)));
      paths_.push_back(path.string());
    }
  }
  ~SmallFiles() { std::filesystem::remove_all(folder_); }
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  std::filesystem::path folder_;
  std::vector<std::string> paths_;
};

const std::vector<std::string>& Paths() {
  static const SmallFiles files;
  return files.Paths();
}

// Each file opened, read and closed alone, into one reused buffer: the read
// a batch worker made before it read its window together.
void BM_ReadSmallFilesAlone(benchmark::State& state) {
  const std::vector<std::string>& paths = Paths();
  FileBuffer buffer;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const std::string& path : paths) bytes += ReadFileInto(path, buffer).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * paths.size()));
}
BENCHMARK(BM_ReadSmallFilesAlone)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same files a window of 16 at a time, as a batch worker reads them
// (through io_uring where the system gives a ring); real time, since the
// kernel may finish some of the work on threads of its own.
void BM_ReadSmallFilesTogether(benchmark::State& state) {
  const std::vector<std::string>& paths = Paths();
  constexpr std::size_t kWindow = 16;
  FileBatchReader reader(kWindow);
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (std::size_t first = 0; first < paths.size(); first += kWindow) {
      const auto window = std::span(paths).subspan(first, std::min(kWindow, paths.size() - first));
      reader.Read(window);
      for (std::size_t i = 0; i < window.size(); ++i) bytes += reader.Content(i).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  if (!reader.WhyReadAlone().empty()) state.SkipWithError(("each file read alone: " + reader.WhyReadAlone()).c_str());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * paths.size()));
}
BENCHMARK(BM_ReadSmallFilesTogether)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace charcell
