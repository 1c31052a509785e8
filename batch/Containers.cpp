#include "batch/Containers.h"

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

std::optional<ContainerItem> ContainerReader::Next() {
  if (ended_) return std::nullopt;
  std::optional<ContainerItem> item;
  try {
    item = ReadItem();
  } catch (const std::exception& failure) {  // the reader's own, or the stream's
    item = FailedSample{0, ErrorBoxText(failure.what())};
    ended_ = true;
  }
  if (!item) {
    ended_ = true;
    return std::nullopt;
  }
  std::visit([&](auto& read) { read.index = next_; }, *item);
  ++next_;
  return item;
}

}  // namespace charcell
