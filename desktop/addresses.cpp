#include "desktop/addresses.h"

#include <algorithm>
#include <string_view>

namespace marquell {

std::string ipv4_text(const std::array<std::uint8_t, 4>& address) {
  std::string text;
  for (const std::uint8_t part : address) {
    if (!text.empty()) text += '.';
    text += std::to_string(part);
  }
  return text;
}

std::string address_line(const std::vector<std::string>& addresses) {
  std::vector<std::string_view> shown;
  for (const std::string& address : addresses) {
    if (address.empty() || address.starts_with("127.")) continue;
    if (std::find(shown.begin(), shown.end(), address) == shown.end()) shown.push_back(address);
  }
  if (shown.empty()) return "No network";
  std::string line;
  for (std::size_t i = 0; i < shown.size() && i < SHOWN_ADDRESSES; ++i) {
    if (i) line += ", ";
    line += shown[i];
  }
  if (shown.size() > SHOWN_ADDRESSES) line += " +" + std::to_string(shown.size() - SHOWN_ADDRESSES);
  return line;
}

}  // namespace marquell
