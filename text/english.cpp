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
    {TextId::full_stop, "."},
    {TextId::other_users, "{count} other user is signed in: {names}|{count} other users are signed in: {names}"},
    {TextId::others_closed_unasked, "Their programs and yours will close without asking."},
    {TextId::more_users, "{names} and {count} more"},
    {TextId::list_separator, ", "},
    {TextId::remote_session, "You are connected remotely."},
    {TextId::remote_session_from, "You are connected remotely from {client}."},
    {TextId::typed_name_prompt, "Type {name} to continue"},
    {TextId::reason_prompt_shutdown, "Reason for this shutdown"},
    {TextId::reason_prompt_restart, "Reason for this restart"},
    {TextId::outside_maintenance_hours, "Outside the maintenance hours ({hours})"},
    {TextId::day_names, "Sun Mon Tue Wed Thu Fri Sat"},
    {TextId::uptime_minutes, "Up {count} minute|Up {count} minutes"},
    {TextId::uptime_hours, "Up {count} hour|Up {count} hours"},
    {TextId::uptime_days, "Up {count} day|Up {count} days"},
    {TextId::machine_state_restart_pending, "{uptime} \u00b7 restart pending: {sources}"},
    {TextId::restart_pending_note, "A restart is pending: {sources}"},
    {TextId::restart_windows_update, "Windows Update"},
    {TextId::restart_component_servicing, "component servicing"},
    {TextId::restart_computer_rename, "computer rename"},
    {TextId::restart_file_operations, "file operations"},
    {TextId::no_network, "No network"},
    {TextId::windows_shutdown_reason, "This is {name} ({role}): {purpose}"},
    {TextId::windows_shutdown_reason_plain, "This is {name} ({role})"},
    {TextId::windows_shutdown_reason_hours, "This is {name} ({role}), maintenance hours {hours}: {purpose}"},
    {TextId::windows_shutdown_reason_hours_plain, "This is {name} ({role}), maintenance hours {hours}"},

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
     "  --end-all [EXE]   end the widget of every session (of EXE, a full path, when given): ask it,\n"
     "                    wait up to 30 seconds, then end what did not answer (run by the package)\n"
     "  --resume-all      run --resume in every session (run by the package as SYSTEM)\n"
     "  --resume          start the widget if the package ended this session's widget\n"
     "  --status          print the settings in effect and where each comes from, the settings file,\n"
     "                    the policy values, the start at logon and the widget of this session\n"
     "  --status --json   the same as one JSON object\n"
     "  --version         print the version\n"
     "  --help            print this help\n"
     "Exit status: 0 done; 1 no widget was running (--quit, --remove-startup, --end-all, --resume),\n"
     "             or the settings file cannot be read (--status);\n"
     "             2 unknown option; 3 the widget did not end, or the launcher or file could not be changed"},
    {TextId::unknown_option, "marquell.exe: unknown option \"{option}\""},

    {TextId::status_file, "Settings file: {path}"},
    {TextId::status_file_canonical, "read, in canonical form"},
    {TextId::status_file_not_canonical, "read, not in canonical form: the widget writes it so at its next reload"},
    {TextId::status_file_invalid, "invalid (not JSON, or not UTF-8): the widget keeps it as {copy} and uses the defaults"},
    {TextId::status_file_too_large, "larger than 16 MiB: the widget leaves it as it is and uses the defaults"},
    {TextId::status_file_held,
     "cannot be read: another program holds it, or access is denied; the widget shows the defaults and changes nothing"},
    {TextId::status_file_missing, "missing: the widget writes the defaults"},
    {TextId::status_file_read_only, "read-only: the widget follows it but never replaces it"},
    {TextId::status_refused_copy, "a file refused earlier is kept as {path}"},
    {TextId::status_record, "Record in effect:"},
    {TextId::status_value, "{key}: {value} ({source})"},
    {TextId::status_from_file, "from the file"},
    {TextId::status_from_user_policy, "user policy"},
    {TextId::status_from_machine_policy, "machine policy"},
    {TextId::status_from_default, "default"},
    {TextId::status_detected, "detected"},
    {TextId::status_policies, "Policy values set:"},
    {TextId::status_no_policies, "Policy values set: none"},
    {TextId::status_policy, "{hive} {name}: {value}, {verdict}"},
    {TextId::status_policy_in_effect, "in effect"},
    {TextId::status_policy_overridden, "accepted, but the machine's value applies"},
    {TextId::status_policy_rejected, "not accepted"},
    {TextId::status_machine, "Machine: {uptime}, restart pending: {sources}"},
    {TextId::status_launcher_on, "Start at logon: on"},
    {TextId::status_launcher_off, "Start at logon: off"},
    {TextId::status_widget_running, "Widget: runs in this session, process {process}"},
    {TextId::status_widget_not_running, "Widget: not running in this session"},
    {TextId::status_widget_program, "Program: {path}, version {version}"},
    {TextId::status_widget_placement, "On {monitor} at {scale}% scale ({dpi} DPI): {width} x {height} pixels at {x}, {y}"},
    {TextId::status_primary_monitor, "{monitor} (primary)"},
    {TextId::status_widget_draws, "Draws: {lines}"},
    {TextId::status_draws_plaque, "the plaque"},
    {TextId::status_draws_frame, "the frame ({width} pixels)"},
    {TextId::status_draws_addresses, "the address line"},
    {TextId::status_draws_machine_state, "the machine's state line"},
};

std::size_t english_plural_form(std::uint64_t count) { return count == 1 ? 0 : 1; }

constexpr auto PACKED = pack_texts<packed_size(TEXTS)>(TEXTS);

}  // namespace

constinit const Language ENGLISH{PACKED.table(), english_plural_form};

}  // namespace marquell
