/*
 * Supplies the widget's German texts and their plural rule as one constant, GERMAN. During
 * compilation pack_translation checks the list TEXTS for gaps and duplicates and copies it into
 * PACKED; GERMAN then joins the packed table with plural_form. A lookup by id at run time reads
 * PACKED, not TEXTS, so the order of the list has no effect on the result.
 */
#include "text/texts.h"

// German, as Windows says it: Herunterfahren, Neu starten, Einstellungen.

namespace marquell {
namespace {

// A form is the whole text on its side of '|', so other_users repeats the full sentence:
// adjective, noun and verb all change between "weiterer Benutzer ist" and "weitere Benutzer sind",
// and {names} has to stand in both. The uptime forms follow a colon, which allows "2 Tage"; after
// a preposition such as "seit" it would have to be "Tagen". day_names needs seven names from
// Sunday on with one space between them, so no name can contain a space.
constexpr NamedText TEXTS[] = {
    {TextId::startup_on, "Autostart: EIN"},
    {TextId::startup_off, "Autostart: AUS"},
    {TextId::open_settings, "Einstellungen"},

    {TextId::shutdown, "Herunterfahren"},
    {TextId::restart, "Neu starten"},

    {TextId::warning_title, "ACHTUNG: DIESER COMPUTER"},
    {TextId::warning_action_shutdown, "Aktion: Herunterfahren"},
    {TextId::warning_action_restart, "Aktion: Neu starten"},
    {TextId::countdown, "{count} Sekunde|{count} Sekunden"},
    {TextId::abort, "ABBRECHEN - Lieber nicht"},
    {TextId::confirm, "JETZT BESTÄTIGEN - Ja, wirklich!"},
    {TextId::warning_spoken_shutdown, "Achtung, dieser Computer: {name} wird heruntergefahren"},
    {TextId::warning_spoken_restart, "Achtung, dieser Computer: {name} wird neu gestartet"},
    {TextId::warning_spoken_shutdown_counting, "Achtung, dieser Computer: {name} wird in {count} heruntergefahren"},
    {TextId::warning_spoken_restart_counting, "Achtung, dieser Computer: {name} wird in {count} neu gestartet"},

    {TextId::shutdown_failed, "Das Herunterfahren wurde nicht gestartet: {reason}"},
    {TextId::restart_failed, "Der Neustart wurde nicht gestartet: {reason}"},
    {TextId::exit_status, "Exitcode {code}"},
    {TextId::error_code, "Fehler {code}"},
    {TextId::full_stop, "."},
    {TextId::other_users, "{count} weiterer Benutzer ist angemeldet: {names}|{count} weitere Benutzer sind angemeldet: {names}"},
    {TextId::others_closed_unasked, "Ihre Programme und die der anderen Benutzer werden ohne Rückfrage beendet."},
    {TextId::more_users, "{names} und {count} weitere"},
    {TextId::list_separator, ", "},
    {TextId::remote_session, "Sie sind über eine Remoteverbindung angemeldet."},
    {TextId::remote_session_from, "Sie sind über eine Remoteverbindung von {client} angemeldet."},
    {TextId::typed_name_prompt, "Geben Sie zum Fortfahren {name} ein"},
    {TextId::reason_prompt_shutdown, "Grund für das Herunterfahren"},
    {TextId::reason_prompt_restart, "Grund für den Neustart"},
    {TextId::outside_maintenance_hours, "Außerhalb der Wartungszeiten ({hours})"},
    {TextId::day_names, "So Mo Di Mi Do Fr Sa"},
    {TextId::uptime_minutes, "Betriebszeit: {count} Minute|Betriebszeit: {count} Minuten"},
    {TextId::uptime_hours, "Betriebszeit: {count} Stunde|Betriebszeit: {count} Stunden"},
    {TextId::uptime_days, "Betriebszeit: {count} Tag|Betriebszeit: {count} Tage"},
    {TextId::machine_state_restart_pending, "{uptime} · Neustart ausstehend: {sources}"},
    {TextId::restart_pending_note, "Ein Neustart steht aus: {sources}"},
    {TextId::restart_windows_update, "Windows Update"},
    {TextId::restart_component_servicing, "Komponentenwartung"},
    {TextId::restart_computer_rename, "Umbenennung des Computers"},
    {TextId::restart_file_operations, "Dateivorgänge"},
    {TextId::no_network, "Kein Netzwerk"},
    {TextId::windows_shutdown_reason, "Dies ist {name} ({role}): {purpose}"},
    {TextId::windows_shutdown_reason_plain, "Dies ist {name} ({role})"},
    {TextId::windows_shutdown_reason_hours, "Dies ist {name} ({role}), Wartungszeiten {hours}: {purpose}"},
    {TextId::windows_shutdown_reason_hours_plain, "Dies ist {name} ({role}), Wartungszeiten {hours}"},

    {TextId::settings_title, "Einstellungen des Computer-Widgets"},
    {TextId::machine_name, "Computername"},
    {TextId::hostname, "Hostname"},
    {TextId::role, "&Rolle"},
    {TextId::purpose, "&Zweck"},
    {TextId::countdown_seconds, "Sicherheits-&Countdown in Sekunden"},
    {TextId::start_with_windows, "Mit &Windows starten"},
    {TextId::always_on_top, "Immer im &Vordergrund"},
    {TextId::managed_note, "Von Ihrem Administrator festgelegt"},
    {TextId::cancel, "Abbrechen"},
    {TextId::save, "Speichern"},
    {TextId::write_failure, "Die Einstellungsdatei konnte nicht geschrieben werden."},
};

// One form for 1, the other for every other count.
std::size_t plural_form(std::uint64_t count) { return count == 1 ? 0 : 1; }

// pack_translation passes COMMAND_LINE_TEXTS as the limit, so an id from TextId::version on stops
// the build, as does a widget text left out. The first two texts have 14 bytes each and
// "Einstellungen" 13, which puts the first offsets at 0, 14, 28 and 41.
constexpr auto PACKED = pack_translation<packed_size(TEXTS)>(TEXTS);

}  // namespace

// Gives the definition below external linkage; a const at namespace scope would otherwise stay
// inside this file. A file that uses GERMAN needs a declaration with this same type and namespace.
extern const Language GERMAN;
// Holds only pointers, to PACKED's arrays and to the rule, so PACKED has to be an object with
// static lifetime, as it is at namespace scope.
constinit const Language GERMAN{PACKED.table(), plural_form};

}  // namespace marquell
