/*
 * Tells sample containers apart by file name and drives the reading their readers share. Next and
 * Split both go through Take, which has the format's reader read or pass over one item, turns an
 * exception into a failed item and numbers the result. The position, the end of the reading and
 * the optional range are kept here, so a format's reader need not number its items. With a range
 * set, the first Take moves to its start before giving anything.
 */
#include "batch/containers/Containers.h"

#include "platform/Failure.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <utility>
#include <variant>

namespace charcell {
namespace {

std::string Lowercase(std::string text) {
  // Taken as unsigned char, since std::tolower is undefined for the negative values a plain char
  // may hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The database's files as it ships them, without an extension: a prefix and
// a number written with a fixed count of digits, within the range shipped.
struct EtlFiles {
  const char* prefix;
  std::size_t digits;
  int first;
  int last;
  ContainerFormat format;
};
constexpr std::array<EtlFiles, 4> kEtlFiles = {{{"ETL8B2C", 1, 1, 3, ContainerFormat::Etl8B},
                                                {"ETL9B_", 1, 1, 5, ContainerFormat::Etl9B},
                                                {"ETL8G_", 2, 1, 33, ContainerFormat::Etl8G},
                                                {"ETL9G_", 2, 1, 50, ContainerFormat::Etl9G}}};

// Only the shipped names: the archive a user downloads, its read-me and any
// other file named after the set must not be read as records.
std::optional<ContainerFormat> EtlFormatOf(const std::string& name) {
  for (const EtlFiles& files : kEtlFiles) {
    const std::string_view prefix = files.prefix;
    if (!name.starts_with(prefix) || name.size() != prefix.size() + files.digits) continue;
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    int number = 0;
    for (const char c : digits) number = number * 10 + (c - '0');
    // "ETL8G_07" gives 7 and is accepted; "ETL8G_34" is past the last file, and "ETL8G_7" has
    // already failed the length test.
    if (number >= files.first && number <= files.last) return files.format;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ContainerFormat> ContainerFormatOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  // The ETL names are matched in their exact case, so this comes before the name is lowered.
  if (const std::optional<ContainerFormat> etl = EtlFormatOf(name)) return etl;
  std::string lower = Lowercase(name);
  if (lower.ends_with(".gnt")) return ContainerFormat::Gnt;
  if (lower.ends_with(".tar")) return ContainerFormat::Tar;
  // Only IDX names may carry .gz: the GNT and tar tests are already past, so "a.gnt.gz" is no
  // container.
  if (lower.ends_with(".gz")) lower.resize(lower.size() - 3);
  if (lower.ends_with("-idx3-ubyte") || lower.ends_with(".idx3-ubyte")) return ContainerFormat::Idx;
  return std::nullopt;
}

std::optional<ContainerItem> ContainerReader::MissingFromRange() {
  if (!range_ || next_ >= range_->stop) return std::nullopt;
  return FailedSample{next_++, "The container holds no such sample: it has changed since its samples were counted"};
}

std::optional<ContainerItem> ContainerReader::Take(bool pass) {
  if (ended_) return MissingFromRange();
  std::optional<ContainerItem> item;
  try {
    if (range_ && !rangeEntered_) EnterRange();
    // Passing over the items before the range may have ended the reading: if item 5 breaks the
    // file, a range [10, 20) still gives failures 10 to 19.
    if (ended_) return MissingFromRange();
    if (range_ && next_ >= range_->stop) return std::nullopt;
    item = pass ? PassItem() : ReadItem();
  } catch (const std::exception& failure) {  // the reader's own, or the stream's
    item = FailedSample{0, ErrorBoxText(failure.what())};
    ended_ = true;
  }
  if (!item) {
    ended_ = true;
    return MissingFromRange();
  }
  // Failures take a number too, so an item's index is its place in the container; the 0 set above
  // is only replaced here.
  std::visit([&](auto& read) { read.index = next_; }, *item);
  ++next_;
  return item;
}

void ContainerReader::EnterRange() {
  // Set first, because the Take calls below would otherwise enter the range again.
  rangeEntered_ = true;
  if (range_->offset && range_->from > 0) {
    next_ = range_->start;  // a place that cannot be reached fails the range's first item
    SeekItem(range_->from, *range_->offset);
    next_ = range_->from;
  }
  while (next_ < range_->start)
    if (!Take(true)) return;
}

std::optional<ContainerItem> ContainerReader::Next() { return Take(false); }

// Call with `samples` above 0, as the index is divided by it. Five items cut by 2 give [0, 2), [2,
// 4) and [4, 5).
std::vector<SampleRange> ContainerReader::Split(std::size_t samples) {
  std::vector<SampleRange> ranges;
  for (;;) {
    const std::size_t index = next_;
    // Asked for before Take, which moves the reader on to the following item.
    const std::optional<std::uint64_t> offset = ended_ ? std::nullopt : ItemOffset();
    if (!Take(true)) return ranges;
    if (index % samples == 0) {
      ranges.push_back({index, index + 1, offset ? index : 0, offset});
    } else {
      ranges.back().stop = index + 1;
    }
  }
}

void ContainerReader::SeekItem(std::size_t, std::uint64_t) {
  throw Failure("This container is read from its start, not from a sample within it.");
}

}  // namespace charcell
