#include "batch/containers/Containers.h"

#include "platform/Failure.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <utility>
#include <variant>

namespace charcell {
namespace {

std::string Lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

std::optional<ContainerFormat> ContainerFormatOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  // The database ships its files under these names, without an extension.
  constexpr std::array<std::pair<const char*, ContainerFormat>, 4> kEtl = {{{"ETL8B", ContainerFormat::Etl8B},
                                                                            {"ETL9B", ContainerFormat::Etl9B},
                                                                            {"ETL8G", ContainerFormat::Etl8G},
                                                                            {"ETL9G", ContainerFormat::Etl9G}}};
  for (const auto& [prefix, format] : kEtl)
    if (name.starts_with(prefix)) return format;
  std::string lower = Lowercase(name);
  if (lower.ends_with(".gnt")) return ContainerFormat::Gnt;
  if (lower.ends_with(".tar")) return ContainerFormat::Tar;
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
  std::visit([&](auto& read) { read.index = next_; }, *item);
  ++next_;
  return item;
}

void ContainerReader::EnterRange() {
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

std::vector<SampleRange> ContainerReader::Split(std::size_t samples) {
  std::vector<SampleRange> ranges;
  for (;;) {
    const std::size_t index = next_;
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
