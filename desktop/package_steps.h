#pragma once
// What the package's steps ask of the exe around an upgrade, a repair or an uninstall, whichever
// account runs it: every widget ends before a file is replaced (the signal is the widget layer's),
// and after an upgrade or a repair each widget that ended comes back in its own session, as its
// own user, from the new exe.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace marquell {

// Under this key, volatile so that it goes at sign-out, a value named by the session's id marks a
// widget that the package ended there.
inline constexpr std::string_view ENDED_BY_PACKAGE_KEY = "Software\\Tavrolen\\Marquell\\EndedByPackage";
inline constexpr std::string_view RESUME_OPTION = "--resume";

// Under this key, volatile too, a value named by a widget's process id holds the name of the event
// on which that widget waits for the package's end: only the user, SYSTEM and administrators can
// write there, so the package's step signals only events that the widgets themselves made.
inline constexpr std::string_view PACKAGE_END_SIGNALS_KEY = "Software\\Tavrolen\\Marquell\\PackageEndSignals";
// Every such event's name begins so; the step signals nothing else.
inline constexpr std::string_view PACKAGE_END_SIGNAL_PREFIX = "Global\\Tavrolen.Marquell.PackageEnd.";

// A widget that the package ends records its session first.
bool record_ended_by_package(Platform& platform);
// The same record, made by the package's step for a widget that it had to end itself: in the hive
// of the user `user_sid` (under HKEY_USERS), for `session`.
bool record_ended_by_package(Platform& platform, std::string_view user_sid, std::uint32_t session);

// A widget publishes its signal's name while it runs, and withdraws it at its end.
bool publish_package_end_signal(Platform& platform, std::uint32_t process_id, std::string_view event_name);
void withdraw_package_end_signal(Platform& platform, std::uint32_t process_id);
// The signal that the widget `process_id` of the user `user_sid` published; none when there is none,
// or when the name is not one of ours.
std::optional<std::string> published_package_end_signal(const Platform& platform, std::string_view user_sid,
                                                        std::uint32_t process_id);
// Whether the package ended this session's widget; the record goes. --resume starts the widget
// only then, and every start forgets it, since a running widget waits for nothing.
bool take_ended_by_package(Platform& platform);
// The package's step as SYSTEM once the new files are in place: starts this exe with --resume in
// every session with a user signed in, as that user. False when it could not start in one.
bool resume_every_widget(Platform& platform);

}  // namespace marquell
