// The folder part of the executable's path, the same rule on every system.
#include "platform/platform.h"

namespace tovira::platform {

std::string FolderOfModulePath(std::string_view path, size_t capacity) {
  if (path.empty() || path.size() + 1 >= capacity) return std::string();
  size_t cut = path.rfind(kPathSeparator);
  if (cut == std::string_view::npos) return std::string();
  return std::string(path.substr(0, cut));
}

}  // namespace tovira::platform
