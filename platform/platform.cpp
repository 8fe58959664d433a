#include "platform/platform.h"

namespace marquell {

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += PATH_SEPARATOR;
  path += name;
  return path;
}

std::string quoted_command_line(std::string_view program, std::string_view arguments) {
  std::string line = "\"";
  line += program;
  line += "\" ";
  line += arguments;
  return line;
}

namespace {
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";
}  // namespace

std::string temporary_file_path(std::string_view path, std::uint32_t process_id) {
  std::string temporary(path);
  temporary += '.';
  temporary += std::to_string(process_id);
  temporary += TEMPORARY_SUFFIX;
  return temporary;
}

std::optional<std::uint32_t> temporary_file_owner(std::string_view file_name, std::string_view entry) {
  if (entry.size() <= file_name.size() + 1 + TEMPORARY_SUFFIX.size() || !entry.starts_with(file_name) ||
      entry[file_name.size()] != '.' || !entry.ends_with(TEMPORARY_SUFFIX)) {
    return std::nullopt;
  }
  const std::string_view digits =
      entry.substr(file_name.size() + 1, entry.size() - file_name.size() - 1 - TEMPORARY_SUFFIX.size());
  if (digits.size() > 10 || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  std::uint64_t id = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (id > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(id);
}

}  // namespace marquell
