#pragma once
// The widget's accent colour, from the desktop or the record, and the start toggle's colours.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/machine_config.h"
#include "platform/platform.h"

namespace marquell {

inline constexpr std::string_view ACCENT_FALLBACK = "#00ffff";

struct StartupPalette {
  std::string bg;
  std::string active_bg;
  std::string fg;

  friend bool operator==(const StartupPalette&, const StartupPalette&) = default;
};

// The registry's AccentColor holds red, green and blue from the least significant byte up.
std::string accent_color_from_dword(std::uint32_t value);
std::optional<std::string> read_windows_accent_color(const Platform& platform);

// `system_accent` is what the desktop reports, if anything.
std::string resolve_accent(const MachineConfig& config, const std::optional<std::string>& system_accent);
std::string resolve_accent(const MachineConfig& config, const Platform& platform);

StartupPalette accent_startup_colors(std::string_view accent);

}  // namespace marquell
