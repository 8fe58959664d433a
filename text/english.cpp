#include "text/texts.h"

namespace marquell {
namespace {

constexpr NamedText TEXTS[] = {
    {TextId::startup_on, "Start: ON"},
    {TextId::startup_off, "Start: OFF"},
    {TextId::open_settings, "Settings"},

    {TextId::shutdown, "Shutdown"},
    {TextId::restart, "Restart"},

    {TextId::warning_title, "LOCAL POWER WARNING"},
    {TextId::warning_action_shutdown, "Action: Shutdown"},
    {TextId::warning_action_restart, "Action: Restart"},
    {TextId::countdown, "{count} second|{count} seconds"},
    {TextId::abort, "ABORT - Cancel This"},
    {TextId::confirm, "CONFIRM NOW - I Mean It"},
    {TextId::warning_spoken_shutdown, "Local power warning: Shutdown of {name}"},
    {TextId::warning_spoken_restart, "Local power warning: Restart of {name}"},
    {TextId::warning_spoken_shutdown_counting, "Local power warning: Shutdown of {name} in {count}"},
    {TextId::warning_spoken_restart_counting, "Local power warning: Restart of {name} in {count}"},

    {TextId::shutdown_failed, "Shutdown did not start: {reason}"},
    {TextId::restart_failed, "Restart did not start: {reason}"},
    {TextId::exit_status, "exit status {code}"},
    {TextId::error_code, "error {code}"},
    {TextId::other_users, "{count} other user is signed in: {names}|{count} other users are signed in: {names}"},
    {TextId::more_users, "{names} and {count} more"},
    {TextId::list_separator, ", "},
    {TextId::remote_session, "You are connected remotely."},
    {TextId::remote_session_from, "You are connected remotely from {client}."},
    {TextId::typed_name_prompt, "Type {name} to continue"},
    {TextId::windows_shutdown_reason, "This is {name} ({role}): {purpose}"},
    {TextId::windows_shutdown_reason_plain, "This is {name} ({role})"},

    {TextId::settings_title, "Machine Widget Settings"},
    {TextId::machine_name, "Machine name"},
    {TextId::hostname, "Hostname"},
    {TextId::role, "&Role"},
    {TextId::purpose, "&Purpose"},
    {TextId::countdown_seconds, "Safety &countdown seconds"},
    {TextId::start_with_windows, "Start with &Windows"},
    {TextId::always_on_top, "Always on &top"},
    {TextId::managed_note, "Set by your administrator"},
    {TextId::cancel, "Cancel"},
    {TextId::save, "Save"},
    {TextId::write_failure, "The settings file could not be written."},

    {TextId::version, "Tavrolen Marquell {version}"},
    {TextId::usage,
     "Usage: marquell.exe [option]\n"
     "  (none)            start the widget; when one runs in this session already, show it\n"
     "  --quit            end the widget running in this session\n"
     "  --remove-startup  stop starting at logon (launcher and file), then end the widget\n"
     "  --first-logon     put the logon launcher in place unless switched off (run by Active Setup)\n"
     "  --remove-launcher remove the logon launcher, keeping the choice (run by the package's uninstall)\n"
     "  --end-all         end the widget of every session and wait (run by the package as SYSTEM)\n"
     "  --resume-all      run --resume in every session (run by the package as SYSTEM)\n"
     "  --resume          start the widget if the package ended this session's widget\n"
     "  --version         print the version\n"
     "  --help            print this help\n"
     "Exit status: 0 done; 1 no widget was running (--quit, --remove-startup, --end-all, --resume);\n"
     "             2 unknown option; 3 the widget did not end, or the launcher or file could not be changed"},
    {TextId::unknown_option, "marquell.exe: unknown option \"{option}\""},
};

std::size_t english_plural_form(std::uint64_t count) { return count == 1 ? 0 : 1; }

}  // namespace

constinit const Language ENGLISH{text_table(TEXTS), english_plural_form};

}  // namespace marquell
