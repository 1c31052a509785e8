#include "platform/QtGuiLibrary.h"

#include "platform/Failure.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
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

const QtGuiFunctions& Load() {
  const std::string folder = OwnFolder();
  std::string tried;
  // CHARCELL_QT_LIBRARY_PLACES: the places, ':' between them, relative to
  // the program's or module's folder, in the build and when installed.
  const std::string places = CHARCELL_QT_LIBRARY_PLACES;
  for (std::size_t start = 0; start <= places.size();) {
    const std::size_t end = std::min(places.find(':', start), places.size());
    const std::string path = folder + "/" + places.substr(start, end - start) + "/" + kLibraryName;
    start = end + 1;
    if (::access(path.c_str(), F_OK) != 0) {
      tried += (tried.empty() ? "" : ", ") + path;
      continue;
    }
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw Failure(std::string("Qt GUI's part of this program cannot be loaded (") + ::dlerror() + ").");
    const auto entry = reinterpret_cast<const QtGuiFunctions* (*)()>(::dlsym(library, "charcell_qt_gui_functions"));
    if (!entry) throw Failure("Qt GUI's part of this program cannot be loaded (" + path + " has no entry).");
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
