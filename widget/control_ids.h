#pragma once
// The ids of the controls on the widget's window, one each, for the dialog manager and for whoever
// finds a control by its id (a screen reader's tools, the tests).

#include "power/power_actions.h"

namespace marquell {

// The plaque: a power button an action, from the first id in the actions' order, then the options.
inline constexpr int FIRST_POWER_BUTTON_ID = 101;
inline constexpr int STARTUP_TOGGLE_ID = 120, SETTINGS_BUTTON_ID = 121;
static_assert(FIRST_POWER_BUTTON_ID + POWER_ACTION_COUNT <= STARTUP_TOGGLE_ID);
constexpr int power_button_id(PowerAction action) { return FIRST_POWER_BUTTON_ID + static_cast<int>(index_of(action)); }

// The warning.
inline constexpr int ABORT_ID = 201, CONFIRM_ID = 202, TYPED_NAME_ID = 203, REASON_ID = 204;

}  // namespace marquell
