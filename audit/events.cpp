#include "audit/events.h"

namespace marquell {

std::string insertion_string(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    safe += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') safe += "\u2060";
  }
  return safe;
}

}  // namespace marquell
