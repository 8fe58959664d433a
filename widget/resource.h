#pragma once
// Resource ids shared by the resource script and the code.

#define MARQUELL_ICON_ID 1
#define MARQUELL_EVENTS_ID 1
