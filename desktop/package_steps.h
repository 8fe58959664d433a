#pragma once
// What the package's steps ask of the exe around an upgrade, a repair or an uninstall, whichever
// account runs it: every widget ends before a file is replaced (the signal is the widget layer's),
// and after an upgrade or a repair each widget that ended comes back in its own session, as its
// own user, from the new exe.

#include <string_view>

#include "platform/platform.h"

namespace marquell {

// Under this key, volatile so that it goes at sign-out, a value named by the session's id marks a
// widget that the package ended there.
inline constexpr std::string_view ENDED_BY_PACKAGE_KEY = "Software\\Tavrolen\\Marquell\\EndedByPackage";
inline constexpr std::string_view RESUME_OPTION = "--resume";

// A widget that the package ends records its session first.
bool record_ended_by_package(Platform& platform);
// Whether the package ended this session's widget; the record goes. --resume starts the widget
// only then, and every start forgets it, since a running widget waits for nothing.
bool take_ended_by_package(Platform& platform);
// The package's step as SYSTEM once the new files are in place: starts this exe with --resume in
// every session with a user signed in, as that user. False when it could not start in one.
bool resume_every_widget(Platform& platform);

}  // namespace marquell
