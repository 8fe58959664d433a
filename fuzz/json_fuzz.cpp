// Whatever the reader accepts normalizes to a record whose file reads back to the same record.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/config_store.h"
#include "config/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marquell;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = parse_json(text);
  if (!parsed) return 0;
  const MachineConfig config = normalize_config(*parsed, "fuzz-host");
  const std::string file = format_config(config);
  const auto read_back = parse_json(file);
  if (!read_back) std::abort();
  if (normalize_config(*read_back, "fuzz-host") != config) std::abort();
  if (format_config(normalize_config(*read_back, "fuzz-host")) != file) std::abort();
  for (char c : file) {
    if (static_cast<unsigned char>(c) >= 0x80) std::abort();
  }
  return 0;
}
