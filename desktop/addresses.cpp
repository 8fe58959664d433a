#include "desktop/addresses.h"

#include <algorithm>

namespace marquell {

std::string ipv4_text(const Ipv4Address& address) {
  std::string text;
  for (const unsigned part : address) {
    if (!text.empty()) text += '.';
    if (part >= 100) text += static_cast<char>('0' + part / 100);
    if (part >= 10) text += static_cast<char>('0' + part / 10 % 10);
    text += static_cast<char>('0' + part % 10);
  }
  return text;
}

std::string address_line(const Language& language, const std::vector<Ipv4Address>& addresses) {
  std::string line;
  std::size_t count = 0;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const Ipv4Address& address = addresses[i];
    const auto first = std::ranges::find(addresses, address);
    if (address[0] == 127 || first != addresses.begin() + static_cast<std::ptrdiff_t>(i)) {
      continue;  // loopback, or listed before
    }
    if (++count > SHOWN_ADDRESSES) continue;
    if (count > 1) line += ", ";
    line += ipv4_text(address);
  }
  if (count == 0) return format_text(language, TextId::no_network);
  if (count > SHOWN_ADDRESSES) line += " +" + std::to_string(count - SHOWN_ADDRESSES);
  return line;
}

}  // namespace marquell
