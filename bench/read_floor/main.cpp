// The floor under the batch: opens and reads every file of a list, one path a
// line on standard input, on N threads, and does nothing with the bytes. A
// batch that takes little more than this spends its time reading.
//
//   read-floor [THREADS] < list
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads one file whole into the thread's buffer, as a reader that knows the
// size beforehand would: one read for the bytes, one to see the end.
std::size_t ReadWhole(const std::string& path, std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat status {};
  std::size_t total = 0;
  if (::fstat(fd, &status) == 0) {
    buffer.resize(static_cast<std::size_t>(status.st_size) + 1);
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data() + total, buffer.size() - total);
      if (got <= 0) break;
      total += static_cast<std::size_t>(got);
      if (total == buffer.size()) buffer.resize(2 * buffer.size());
    }
  }
  ::close(fd);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 2;
  std::vector<std::string> paths;
  for (std::string line; std::getline(std::cin, line);)
    if (!line.empty()) paths.push_back(line);

  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> bytes{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) {
    workers.emplace_back([&] {
      std::vector<char> buffer;
      std::size_t read = 0;
      for (std::size_t at; (at = next.fetch_add(1)) < paths.size();) read += ReadWhole(paths[at], buffer);
      bytes += read;
    });
  }
  for (auto& worker : workers) worker.join();
  std::printf("%zu files, %zu bytes\n", paths.size(), bytes.load());
  return 0;
}
