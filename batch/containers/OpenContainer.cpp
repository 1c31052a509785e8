/*
 * Chooses the reader for a container from its name and hands it the streams it reads, which the
 * reader then owns. The bytes may come from another place than the path the user knows.
 */
#include "batch/containers/OpenContainer.h"

#include "batch/containers/ByteStream.h"
#include "batch/containers/EtlReader.h"
#include "batch/containers/GntReader.h"
#include "batch/containers/IdxReader.h"
#include "batch/containers/TarReader.h"
#include "platform/Failure.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace charcell {

std::unique_ptr<ContainerReader> OpenContainer(const std::string& path, const std::string& readAt) {
  const std::string& read = readAt.empty() ? path : readAt;
  // The format comes from `path` even when `readAt` is given, so the name of the file actually
  // read does not matter here.
  const std::optional<ContainerFormat> format = ContainerFormatOf(path);
  if (!format) throw Failure("The file " + path + " is not a container of samples.");
  switch (*format) {
    case ContainerFormat::Gnt:
      return std::make_unique<GntReader>(OpenFileStream(read, path));
    case ContainerFormat::Idx: {
      auto pictures = OpenFileStream(read, path);
      const std::optional<std::string> labels = IdxLabelsPath(read);
      // Pictures without a labels file are still read; their samples carry no label.
      if (!labels) return std::make_unique<IdxReader>(std::move(pictures), nullptr, "");
      // Found beside the file read, named beside the path as given.
      const std::string labelsName =
          (std::filesystem::path(path).parent_path() / std::filesystem::path(*labels).filename()).string();
      return std::make_unique<IdxReader>(std::move(pictures), OpenFileStream(*labels, labelsName), labelsName);
    }
    case ContainerFormat::Tar:
      return std::make_unique<TarReader>(OpenFileStream(read, path));
    // The formats left are the four ETL ones, which share a reader that takes its record layout
    // from the format.
    default:
      return std::make_unique<EtlReader>(OpenFileStream(read, path), *format);
  }
}

}  // namespace charcell
