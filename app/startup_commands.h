#pragma once
// The two options that change the start at logon, --first-logon and --remove-startup, as the
// command line runs them. While another program holds the configuration file without sharing (or
// access to it is denied), what the file records is unknown: both then change nothing and fail.

#include "platform/callback.h"
#include "platform/platform.h"

namespace marquell {

// Whether the configuration file can be read now; a missing one can.
bool settings_file_readable(const Platform& platform);

// --first-logon: puts the launcher in place unless the record switched the start off.
int run_first_logon(Platform& platform);

// --remove-startup: `end_widget` ends the running widget as --quit does and gives --quit's status,
// which is the result unless the launcher or the file could not be changed.
int run_remove_startup(Platform& platform, const Callback<int()>& end_widget);

}  // namespace marquell
