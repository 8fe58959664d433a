#pragma once
// The machine's addresses as the plaque and the warning show them. Texts are UTF-8.

#include <string>
#include <vector>

#include "platform/platform.h"
#include "text/texts.h"

namespace marquell {

inline constexpr std::size_t SHOWN_ADDRESSES = 3;

// "192.168.1.20".
std::string ipv4_text(const Ipv4Address& address);

// "10.0.0.5, 192.168.1.20, 172.16.0.2 +2": the first three addresses in the system's order, each
// once, loopback (127.0.0.0/8) left out; "No network" when none is left.
std::string address_line(const Language& language, const std::vector<Ipv4Address>& addresses);

}  // namespace marquell
