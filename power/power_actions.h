#pragma once
// The guarded power actions by name alone, for the code that lays out or keeps one thing per
// action; what belongs to each stands in its row in power/power_action.h.

#include <cstddef>
#include <iterator>

namespace marquell {

enum class PowerAction { shutdown, restart };

// Every action, in the plaque's order, which is the enum's.
inline constexpr PowerAction POWER_ACTIONS[] = {PowerAction::shutdown, PowerAction::restart};
inline constexpr std::size_t POWER_ACTION_COUNT = std::size(POWER_ACTIONS);

// Where the action's own item stands in an array of one item per action.
constexpr std::size_t index_of(PowerAction action) { return static_cast<std::size_t>(action); }

static_assert([] {
  for (std::size_t i = 0; i < POWER_ACTION_COUNT; ++i) {
    if (index_of(POWER_ACTIONS[i]) != i) return false;
  }
  return true;
}(), "POWER_ACTIONS lists each action once, in the enum's order");

}  // namespace marquell
