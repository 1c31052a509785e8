#include "imaging/ResizeBilinear.h"
#include "platform/BitmapFile.h"
#include "support/CharacterPictures.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace charcell {
namespace {

// The design's resampling, one value at a time and term by term: what every
// lane must give, byte for byte.
std::vector<std::uint8_t> DesignResize(const PixelRows& source, int width, int height) {
  const int c = source.channels, sw = source.width, sh = source.height;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * c);
  const double xScale = double(width) / sw, yScale = double(height) / sh;
  const auto coordinate = [](int index, double scale) { return scale >= 1.0 ? index / scale : index / scale + scale; };
  for (int y = 0; y < height; ++y) {
    const double sy = coordinate(y, yScale);
    const int iy = static_cast<int>(std::floor(sy));
    const double fy = sy - iy;
    const std::uint8_t* top = source.Row(iy);
    const std::uint8_t* bottom = source.Row(std::min(iy + 1, sh - 1));
    for (int x = 0; x < width; ++x) {
      const double sx = coordinate(x, xScale);
      const int ix = static_cast<int>(std::floor(sx));
      const double fx = sx - ix;
      const int ix1 = std::min(ix + 1, sw - 1);
      for (int k = 0; k < c; ++k) {
        const int a = top[c * ix + k], b = top[c * ix1 + k], d = bottom[c * ix + k], e = bottom[c * ix1 + k];
        const double value = a + (b - a) * fx + (d - a) * fy + (a + e - b - d) * fx * fy;
        out[(static_cast<std::size_t>(y) * width + x) * c + k] = static_cast<std::uint8_t>(static_cast<int>(value));
      }
    }
  }
  return out;
}

// Rows each of which ends where an unreadable page begins, so that a lane
// reading a byte past any row of the source stops the test; the bytes before
// a row are noise, so that one reading before it gives a wrong value.
class GuardedRows {
 public:
  static constexpr int kMostRows = 700;

  GuardedRows() : page_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
    memory_ = static_cast<std::uint8_t*>(
        ::mmap(nullptr, 2 * page_ * kMostRows, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (memory_ == MAP_FAILED) throw std::bad_alloc();
    for (int row = 0; row < kMostRows; ++row) ::mprotect(memory_ + (2 * row + 1) * page_, page_, PROT_NONE);
    std::mt19937 random(5);
    for (int row = 0; row < kMostRows; ++row)
      for (std::size_t i = 0; i < page_; ++i) memory_[2 * row * page_ + i] = static_cast<std::uint8_t>(random());
  }
  ~GuardedRows() { ::munmap(memory_, 2 * page_ * kMostRows); }
  GuardedRows(const GuardedRows&) = delete;
  GuardedRows& operator=(const GuardedRows&) = delete;

  // The picture's rows, `rowBytes` each, placed against the guards.
  PixelRows Place(const std::vector<std::uint8_t>& bytes, int width, int height, int channels) {
    const auto rowBytes = static_cast<std::size_t>(width) * channels;
    for (int row = 0; row < height; ++row)
      std::memcpy(memory_ + (2 * row + 1) * page_ - rowBytes, bytes.data() + row * rowBytes, rowBytes);
    return {width, height, channels, memory_ + page_ - rowBytes, static_cast<std::ptrdiff_t>(2 * page_)};
  }

 private:
  std::size_t page_;
  std::uint8_t* memory_ = nullptr;
};

// One set of kept tables for each way of the lanes this machine has, kept
// over every case, as a batch worker keeps its own.
struct EveryLanes {
  std::vector<ResizeLanes> lanes = ResizeLanesHere();
  std::map<ResizeLanes, std::unique_ptr<ResizeColumnTables>> tables;
  EveryLanes() {
    for (const ResizeLanes l : lanes) tables[l] = std::make_unique<ResizeColumnTables>(l);
  }
};

// Where the lanes' bytes first differ from the design's, or "".
std::string FirstDifference(const std::uint8_t* got, const std::vector<std::uint8_t>& expected) {
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (got[i] != expected[i])
      return "value " + std::to_string(i) + " is " + std::to_string(got[i]) + ", not " + std::to_string(expected[i]);
  return "";
}

// The lanes' bytes from the source, grey levels through their own resampling.
std::vector<std::uint8_t> Resized(const PixelRows& source, int width, int height, ResizeColumnTables& tables) {
  if (source.channels == 3) {
    Bitmap destination(width, height);
    ResizeBilinear(source, destination, tables);
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < height; ++y)
      bytes.insert(bytes.end(), destination.ScanLine(y), destination.ScanLine(y) + 3 * width);
    return bytes;
  }
  GreyLevels grey{source.width, source.height, {}};
  for (int y = 0; y < source.height; ++y) grey.levels.insert(grey.levels.end(), source.Row(y), source.Row(y) + source.width);
  GreyLevels destination{width, height, {}};
  ResizeBilinear(grey, destination, tables);
  return destination.levels;
}

// Holds every way of the lanes to the design on one resampling; false after
// the first that differs.
bool AgreesOnEveryLanes(EveryLanes& every, const PixelRows& source, int width, int height, const std::string& what) {
  const std::vector<std::uint8_t> expected = DesignResize(source, width, height);
  for (const ResizeLanes lanes : every.lanes) {
    const std::vector<std::uint8_t> got = Resized(source, width, height, *every.tables[lanes]);
    const std::string difference = FirstDifference(got.data(), expected);
    if (!difference.empty()) {
      ADD_FAILURE() << what << ", " << (source.channels == 3 ? "24-bit " : "grey ") << source.width << " x "
                    << source.height << " to " << width << " x " << height << " by the " << NameOf(lanes)
                    << " lanes: " << difference;
      return false;
    }
  }
  return true;
}

using Random = std::mt19937;

int Between(Random& random, int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); }

// A side from 1 to `most`, small ones as often as large ones in proportion.
int Side(Random& random, int most) {
  const double u = std::uniform_real_distribution<double>(0, std::log(most + 1.0))(random);
  return std::clamp(static_cast<int>(std::exp(u)), 1, most);
}

struct Picture {
  int width, height, channels;
  std::vector<std::uint8_t> bytes;
  std::uint8_t& At(int x, int y, int k) {
    return bytes[(static_cast<std::size_t>(y) * width + x) * channels + static_cast<std::size_t>(k)];
  }
};

// The kinds of picture, each filling a picture of its size. "Integral
// steps" puts levels a multiple of the fractions' denominators apart, so
// that the real value of many interpolations is exactly an integer (where
// the design's double may fall just below it) or within a few 1e-5 of one.
struct Kind {
  const char* name;
  std::function<void(Picture&, Random&)> fill;
};

const Kind kKinds[] = {
    {"noise",
     [](Picture& p, Random& r) {
       for (std::size_t i = 0; i < p.bytes.size(); i += 4) {
         const std::uint32_t four = r();
         std::memcpy(p.bytes.data() + i, &four, std::min<std::size_t>(4, p.bytes.size() - i));
       }
     }},
    {"two levels",
     [](Picture& p, Random& r) {
       const int a = Between(r, 0, 255), b = Between(r, 0, 255), px = Between(r, 1, 9), py = Between(r, 1, 9),
                 period = Between(r, 2, 40);
       for (int y = 0; y < p.height; ++y)
         for (int x = 0; x < p.width; ++x)
           for (int k = 0; k < p.channels; ++k) p.At(x, y, k) = ((x * px + y * py + 7 * k) / period) % 2 ? a : b;
     }},
    {"gradient",
     [](Picture& p, Random& r) {
       std::uniform_real_distribution<double> slope(-6, 6);
       const double gx = slope(r), gy = slope(r), origin = Between(r, 0, 255);
       for (int y = 0; y < p.height; ++y)
         for (int x = 0; x < p.width; ++x)
           for (int k = 0; k < p.channels; ++k)
             p.At(x, y, k) = static_cast<std::uint8_t>(std::clamp(origin + gx * x + gy * y + 20 * k, 0.0, 255.0));
     }},
    {"flat with specks",
     [](Picture& p, Random& r) {
       const int flat = Between(r, 0, 255);
       std::fill(p.bytes.begin(), p.bytes.end(), static_cast<std::uint8_t>(flat));
       for (std::size_t n = p.bytes.size() / 100 + 1; n > 0; --n) p.bytes[r() % p.bytes.size()] = r();
     }},
    {"integral steps",
     [](Picture& p, Random& r) {
       const int step = Between(r, 2, 120), base = Between(r, 0, 255 - step);
       const int levels = (255 - base) / step + 1;
       const bool rowsAlike = r() % 2 == 0;
       for (int y = 0; y < p.height; ++y)
         for (int x = 0; x < p.width; ++x)
           for (int k = 0; k < p.channels; ++k)
             p.At(x, y, k) = rowsAlike && y > 0 ? p.At(x, 0, k) : base + step * Between(r, 0, levels - 1);
     }},
};

// Sizes whose fractions have small denominators that are no powers of two:
// a source of p m pixels a side to q m.
std::pair<int, int> SmallDenominators(Random& random, int mostSource, int mostDestination) {
  const int p = Between(random, 1, 12), q = Between(random, 1, 12);
  const int most = std::max(1, std::min(mostSource / p, mostDestination / q));
  const int m = Between(random, 1, most);
  return {std::clamp(p * m, 1, mostSource), std::clamp(q * m, 1, mostDestination)};
}

// 10,000 pictures of every kind, 24-bit and grey, 1 to 700 pixels a side,
// each resampled to the cell and to three sizes from 1 to 200 a side (a
// third of them sized for fractions of small denominators): 40,000
// resamplings, each by every way of the lanes, held to the design byte for
// byte; every other source's rows against unreadable pages, the others one
// after another as a picture holds them.
TEST(ResizeBilinearLanes, EveryLanesGiveTheDesignsBytesOverACorpus) {
  EveryLanes every;
  GuardedRows guarded;
  Random random(2027);
  int resamplings = 0;
  for (int n = 0; n < 10000; ++n) {
    const Kind& kind = kKinds[n % std::size(kKinds)];
    const int channels = random() % 2 ? 3 : 1;
    std::vector<std::pair<int, int>> destinations{{CellWidth, CellHeight}};
    Picture picture{Side(random, 700), Side(random, GuardedRows::kMostRows), channels, {}};
    if (n % 3 == 0) {
      const auto [sw, dw] = SmallDenominators(random, 700, 200);
      const auto [sh, dh] = SmallDenominators(random, GuardedRows::kMostRows, 200);
      picture.width = sw, picture.height = sh;
      destinations.push_back({dw, dh});
    }
    while (destinations.size() < 4) destinations.push_back({Side(random, 200), Side(random, 200)});
    picture.bytes.resize(static_cast<std::size_t>(picture.width) * picture.height * channels);
    kind.fill(picture, random);
    const PixelRows rows =
        n % 2 ? PixelRows{picture.width, picture.height, channels, picture.bytes.data(), picture.width * channels}
              : guarded.Place(picture.bytes, picture.width, picture.height, channels);
    for (const auto& [width, height] : destinations) {
      ASSERT_TRUE(AgreesOnEveryLanes(every, rows, width, height, std::string(kind.name) + " #" + std::to_string(n)));
      ++resamplings;
    }
  }
  EXPECT_EQ(resamplings, 40000);
}

// Characters as the batch meets them: 24-bit bitmap files of 160 x 240,
// resampled where the file holds their rows, and grey samples of 40 to 130
// pixels a side as the containers give them.
TEST(ResizeBilinearLanes, EveryLanesGiveTheDesignsCellOfDrawnCharacters) {
  EveryLanes every;
  Random random(2028);
  for (std::uint32_t seed = 0; seed < 2000; ++seed) {
    const std::string file = EncodeBitmapFile(testing::DrawnCharacter(seed));
    // Exactly the file's bytes, nothing readable past them.
    const std::unique_ptr<char[]> exact(new char[file.size()]);
    std::memcpy(exact.get(), file.data(), file.size());
    const std::optional<PixelRows> rows = StoredRowsOfBitmapFile(std::string_view(exact.get(), file.size()));
    ASSERT_TRUE(rows.has_value());
    ASSERT_TRUE(AgreesOnEveryLanes(every, *rows, CellWidth, CellHeight, "character file " + std::to_string(seed)));
  }
  for (std::uint32_t seed = 0; seed < 1000; ++seed) {
    const Bitmap drawn = testing::DrawnCharacter(seed, Between(random, 40, 130), Between(random, 40, 130));
    GreyLevels sample{drawn.Width(), drawn.Height(), {}};
    for (int y = 0; y < drawn.Height(); ++y)
      for (int x = 0; x < drawn.Width(); ++x) sample.levels.push_back(drawn.ScanLine(y)[3 * x]);
    ASSERT_TRUE(AgreesOnEveryLanes(every, PixelRowsOf(sample), CellWidth, CellHeight,
                                   "grey character " + std::to_string(seed)));
  }
}

// Tables are kept by the sizes they were made for: pictures of one width
// into destinations of another, and of one byte and three bytes a pixel in
// turn, each take their own.
TEST(ResizeBilinearLanes, KeptTablesServeOnlyTheirSizes) {
  EveryLanes every;
  Random random(2029);
  struct Case {
    int sourceWidth, sourceHeight, channels, width, height;
  };
  const Case cases[] = {{160, 240, 3, CellWidth, CellHeight}, {160, 240, 1, CellWidth, CellHeight},
                        {160, 90, 3, 47, CellHeight},         {161, 240, 3, CellWidth, CellHeight},
                        {160, 240, 3, CellWidth, 17},         {48, 48, 1, CellWidth, CellHeight}};
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      Picture picture{c.sourceWidth, c.sourceHeight, c.channels, {}};
      picture.bytes.resize(static_cast<std::size_t>(c.sourceWidth) * c.sourceHeight * c.channels);
      kKinds[0].fill(picture, random);
      const PixelRows rows{c.sourceWidth, c.sourceHeight, c.channels, picture.bytes.data(),
                           static_cast<std::ptrdiff_t>(c.sourceWidth) * c.channels};
      ASSERT_TRUE(AgreesOnEveryLanes(every, rows, c.width, c.height, "round " + std::to_string(round)));
    }
}

// A copy of a workspace, which may go to another thread, starts without its
// tables rather than sharing them.
TEST(ResizeBilinearLanes, AWorkspacesTablesAreItsOwn) {
  const std::unique_ptr<Workspace> ws = Workspace::Create();
  ResizeColumnTables& tables = ResizeColumnTablesOf(*ws);
  EXPECT_EQ(&ResizeColumnTablesOf(*ws), &tables);
  const auto copy = std::make_unique<Workspace>(*ws);
  EXPECT_EQ(copy->ResizeTables.tables, nullptr);
}

}  // namespace
}  // namespace charcell
