#include "batch/containers/OpenContainer.h"

#include "batch/containers/ByteStream.h"
#include "batch/containers/EtlReader.h"
#include "batch/containers/GntReader.h"
#include "batch/containers/IdxReader.h"
#include "batch/containers/TarReader.h"
#include "platform/Failure.h"

#include <optional>
#include <utility>

namespace charcell {

std::unique_ptr<ContainerReader> OpenContainer(const std::string& path) {
  const std::optional<ContainerFormat> format = ContainerFormatOf(path);
  if (!format) throw Failure("The file " + path + " is not a container of samples.");
  switch (*format) {
    case ContainerFormat::Gnt:
      return std::make_unique<GntReader>(OpenFileStream(path));
    case ContainerFormat::Idx: {
      auto pictures = OpenFileStream(path);
      const std::optional<std::string> labels = IdxLabelsPath(path);
      return std::make_unique<IdxReader>(std::move(pictures), labels ? OpenFileStream(*labels) : nullptr,
                                         labels.value_or(""));
    }
    case ContainerFormat::Tar:
      return std::make_unique<TarReader>(OpenFileStream(path));
    default:
      return std::make_unique<EtlReader>(OpenFileStream(path), *format);
  }
}

}  // namespace charcell
