#include "platform/platform.h"

namespace marquell {

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += PATH_SEPARATOR;
  path += name;
  return path;
}

}  // namespace marquell
