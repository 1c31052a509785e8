#include "platform/QtGuiLibrary.h"

#include "platform/Failure.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace charcell {
namespace {

constexpr const char* kLibraryName = "libcharcell-qt.so";

// The folder of the program or module that holds this code, as the dynamic
// loader takes it for $ORIGIN. The library is looked for from here, not by
// the run path: a sanitizer's run-time library stands between a program and
// dlopen, and the run path it sees is its own.
std::string OwnFolder() {
  Dl_info info{};
  link_map* map = nullptr;
  std::string path;
  if (::dladdr1(reinterpret_cast<void*>(&OwnFolder), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
      map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0') {
    path = map->l_name;  // a module
  } else {
    char program[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", program, sizeof program);
    if (size > 0) path.assign(program, static_cast<std::size_t>(size));
  }
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

Failure CannotLoad(const std::string& why) {
  return Failure("Qt GUI's part of this program cannot be loaded (" + why + ").");
}

// A library cut short maps without complaint and faults (SIGBUS) when a page
// past its end is first touched: its section headers, which an ELF file keeps
// at its end, tell the size it must have.
void CheckWholeLibrary(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const auto size = static_cast<std::uint64_t>(file.tellg());
  Elf64_Ehdr header{};
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    throw CannotLoad(path + " is not a 64-bit ELF library");
  const std::uint64_t end = header.e_shoff + std::uint64_t{header.e_shnum} * header.e_shentsize;
  if (size < end)
    throw CannotLoad(path + " is cut short: " + std::to_string(size) + " of " + std::to_string(end) + " bytes");
}

const QtGuiFunctions& Load() {
  const std::string folder = OwnFolder();
  std::string tried;
  // CHARCELL_QT_LIBRARY_PLACES: the places, ':' between them, relative to
  // the program's or module's folder, in the build and when installed.
  const std::string places = CHARCELL_QT_LIBRARY_PLACES;
  for (std::size_t start = 0; start <= places.size();) {
    const std::size_t end = std::min(places.find(':', start), places.size());
    const std::string path =
        (std::filesystem::path(folder) / places.substr(start, end - start) / kLibraryName).lexically_normal().string();
    start = end + 1;
    if (::access(path.c_str(), F_OK) != 0) {
      tried += (tried.empty() ? "" : ", ") + path;
      continue;
    }
    CheckWholeLibrary(path);
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw CannotLoad(::dlerror());
    // A library of another build would take and give other types than this
    // program's: refused before any of its functions is called.
    const auto interface = reinterpret_cast<const char* (*)()>(::dlsym(library, "charcell_qt_gui_interface"));
    const std::string wanted = QtGuiInterfaceText();
    const std::string found = interface ? interface() : "none";
    if (found != wanted)
      throw CannotLoad(path + " is of another build: its interface is " + found + ", this program's " + wanted);
    const auto entry = reinterpret_cast<const QtGuiFunctions* (*)()>(::dlsym(library, "charcell_qt_gui_functions"));
    if (!entry) throw CannotLoad(path + " has no entry");
    return *entry();
  }
  throw Failure("Qt GUI's part of this program is missing (no " + tried + ").");
}

}  // namespace

const QtGuiFunctions& QtGui() {
  // Never unloaded: Qt GUI keeps threads and handlers of its own.
  static const QtGuiFunctions& functions = Load();
  return functions;
}

HeadlessQtGui::HeadlessQtGui(const std::string& programName)
    : application_(QtGui().startApplication(programName.c_str())) {}

HeadlessQtGui::~HeadlessQtGui() { QtGui().stopApplication(application_); }

}  // namespace charcell
