/*
 * Supplies the widget's Spanish texts and their plural rule as one constant, SPANISH. TEXTS is the
 * list to edit; pack_translation turns it into the offsets and bytes of PACKED during compilation,
 * and SPANISH ties that table to plural_form. Changing a text needs no other edit, as sizes and
 * offsets are worked out again from the list.
 */
#include "text/texts.h"

// Spanish, as Windows says it: Apagar, Reiniciar, Configuración.

namespace marquell {
namespace {

// The form before '|' is for 1 alone: uptime_days gives "Activo desde hace 1 día", but "0 días"
// and "2 días". Both forms of other_users keep {count} and {names}, since only the chosen one is
// shown and a placeholder left out of it would lose that value. The mnemonics F, P, C, W and V are
// all different; "&visible" and "&Propósito" mark the letter right after the sign, so moving '&'
// changes the Alt key.
constexpr NamedText TEXTS[] = {
    {TextId::startup_on, "Inicio: SÍ"},
    {TextId::startup_off, "Inicio: NO"},
    {TextId::open_settings, "Configuración"},

    {TextId::shutdown, "Apagar"},
    {TextId::restart, "Reiniciar"},

    {TextId::warning_title, "ATENCIÓN: ESTE EQUIPO"},
    {TextId::warning_action_shutdown, "Acción: Apagar"},
    {TextId::warning_action_restart, "Acción: Reiniciar"},
    {TextId::countdown, "{count} segundo|{count} segundos"},
    {TextId::abort, "CANCELAR - Mejor no"},
    {TextId::confirm, "CONFIRMAR YA - Va en serio"},
    {TextId::warning_spoken_shutdown, "Atención, este equipo: apagado de {name}"},
    {TextId::warning_spoken_restart, "Atención, este equipo: reinicio de {name}"},
    {TextId::warning_spoken_shutdown_counting, "Atención, este equipo: apagado de {name} en {count}"},
    {TextId::warning_spoken_restart_counting, "Atención, este equipo: reinicio de {name} en {count}"},

    {TextId::shutdown_failed, "El apagado no se inició: {reason}"},
    {TextId::restart_failed, "El reinicio no se inició: {reason}"},
    {TextId::exit_status, "código de salida {code}"},
    {TextId::error_code, "error {code}"},
    {TextId::full_stop, "."},
    {TextId::other_users, "Hay {count} usuario más con la sesión iniciada: {names}|Hay {count} usuarios más con la sesión iniciada: {names}"},
    {TextId::others_closed_unasked, "Los programas de esos usuarios y los suyos se cerrarán sin preguntar."},
    {TextId::more_users, "{names} y {count} más"},
    {TextId::list_separator, ", "},
    {TextId::remote_session, "Está conectado de forma remota."},
    {TextId::remote_session_from, "Está conectado de forma remota desde {client}."},
    {TextId::typed_name_prompt, "Escriba {name} para continuar"},
    {TextId::reason_prompt_shutdown, "Motivo de este apagado"},
    {TextId::reason_prompt_restart, "Motivo de este reinicio"},
    {TextId::outside_maintenance_hours, "Fuera del horario de mantenimiento ({hours})"},
    {TextId::day_names, "dom lun mar mié jue vie sáb"},
    {TextId::uptime_minutes, "Activo desde hace {count} minuto|Activo desde hace {count} minutos"},
    {TextId::uptime_hours, "Activo desde hace {count} hora|Activo desde hace {count} horas"},
    {TextId::uptime_days, "Activo desde hace {count} día|Activo desde hace {count} días"},
    {TextId::machine_state_restart_pending, "{uptime} · reinicio pendiente: {sources}"},
    {TextId::restart_pending_note, "Hay un reinicio pendiente: {sources}"},
    {TextId::restart_windows_update, "Windows Update"},
    {TextId::restart_component_servicing, "mantenimiento de componentes"},
    {TextId::restart_computer_rename, "cambio de nombre del equipo"},
    {TextId::restart_file_operations, "operaciones de archivo"},
    {TextId::no_network, "Sin red"},
    {TextId::windows_shutdown_reason, "Este equipo es {name} ({role}): {purpose}"},
    {TextId::windows_shutdown_reason_plain, "Este equipo es {name} ({role})"},
    {TextId::windows_shutdown_reason_hours, "Este equipo es {name} ({role}), horario de mantenimiento {hours}: {purpose}"},
    {TextId::windows_shutdown_reason_hours_plain, "Este equipo es {name} ({role}), horario de mantenimiento {hours}"},

    {TextId::settings_title, "Configuración del widget del equipo"},
    {TextId::machine_name, "Nombre del equipo"},
    {TextId::hostname, "Nombre de host"},
    {TextId::role, "&Función"},
    {TextId::purpose, "&Propósito"},
    {TextId::countdown_seconds, "Segundos de la &cuenta atrás de seguridad"},
    {TextId::start_with_windows, "Iniciar con &Windows"},
    {TextId::always_on_top, "Siempre &visible"},
    {TextId::managed_note, "Establecido por el administrador"},
    {TextId::cancel, "Cancelar"},
    {TextId::save, "Guardar"},
    {TextId::write_failure, "No se pudo escribir el archivo de configuración."},
};

// One form for 1, the other for every other count.
std::size_t plural_form(std::uint64_t count) { return count == 1 ? 0 : 1; }

// packed_size and pack_translation have to be given the same list, as the first sets the room and
// the second fills it. "Inicio: SÍ" takes 11 bytes because "Í" needs two, and "Inicio: NO" takes
// 10, so open_settings starts at 21 and ends at 35.
constexpr auto PACKED = pack_translation<packed_size(TEXTS)>(TEXTS);

}  // namespace

// Declares SPANISH with external linkage ahead of its definition, as texts.h does for ENGLISH; the
// names in the unnamed namespace above stay private.
extern const Language SPANISH;
// The members follow the order in Language, table first and rule second. Both point to things that
// last as long as the program, so a copy of this object works as well as the original.
constinit const Language SPANISH{PACKED.table(), plural_form};

}  // namespace marquell
