/*
 * Supplies the widget's French texts and the French plural rule as one constant, FRENCH. The texts
 * go from the readable list TEXTS through pack_translation into the byte block PACKED during
 * compilation, and FRENCH points to that block and to plural_form. These helpers sit in an unnamed
 * namespace, so the same names in the other language files do not clash with them.
 */
#include "text/texts.h"

// French, as Windows says it: Arrêter, Redémarrer, Paramètres; a no-break space before a colon.

namespace marquell {
namespace {

constexpr NamedText TEXTS[] = {
    {TextId::startup_on, "Démarrage\u00a0: OUI"},
    {TextId::startup_off, "Démarrage\u00a0: NON"},
    {TextId::open_settings, "Paramètres"},

    {TextId::shutdown, "Arrêter"},
    {TextId::restart, "Redémarrer"},

    {TextId::warning_title, "ATTENTION\u00a0: CET ORDINATEUR"},
    {TextId::warning_action_shutdown, "Action\u00a0: Arrêter"},
    {TextId::warning_action_restart, "Action\u00a0: Redémarrer"},
    {TextId::countdown, "{count} seconde|{count} secondes"},
    {TextId::abort, "ANNULER - Je renonce"},
    {TextId::confirm, "CONFIRMER - Pour de bon"},
    {TextId::warning_spoken_shutdown, "Attention, cet ordinateur\u00a0: arrêt de {name}"},
    {TextId::warning_spoken_restart, "Attention, cet ordinateur\u00a0: redémarrage de {name}"},
    {TextId::warning_spoken_shutdown_counting, "Attention, cet ordinateur\u00a0: arrêt de {name} dans {count}"},
    {TextId::warning_spoken_restart_counting, "Attention, cet ordinateur\u00a0: redémarrage de {name} dans {count}"},

    {TextId::shutdown_failed, "L’arrêt n’a pas démarré\u00a0: {reason}"},
    {TextId::restart_failed, "Le redémarrage n’a pas démarré\u00a0: {reason}"},
    {TextId::exit_status, "code de sortie {code}"},
    {TextId::error_code, "erreur {code}"},
    {TextId::full_stop, "."},
    {TextId::other_users, "{count} autre utilisateur est connecté\u00a0: {names}|{count} autres utilisateurs sont connectés\u00a0: {names}"},
    {TextId::others_closed_unasked, "Leurs programmes et les vôtres se fermeront sans confirmation."},
    {TextId::more_users, "{names} et {count} de plus"},
    {TextId::list_separator, ", "},
    {TextId::remote_session, "Vous êtes connecté à distance."},
    {TextId::remote_session_from, "Vous êtes connecté à distance depuis {client}."},
    {TextId::typed_name_prompt, "Tapez {name} pour continuer"},
    {TextId::reason_prompt_shutdown, "Motif de cet arrêt"},
    {TextId::reason_prompt_restart, "Motif de ce redémarrage"},
    {TextId::outside_maintenance_hours, "En dehors des heures de maintenance ({hours})"},
    {TextId::day_names, "dim. lun. mar. mer. jeu. ven. sam."},
    {TextId::uptime_minutes, "Actif depuis {count} minute|Actif depuis {count} minutes"},
    {TextId::uptime_hours, "Actif depuis {count} heure|Actif depuis {count} heures"},
    {TextId::uptime_days, "Actif depuis {count} jour|Actif depuis {count} jours"},
    {TextId::machine_state_restart_pending, "{uptime} · redémarrage en attente\u00a0: {sources}"},
    {TextId::restart_pending_note, "Un redémarrage est en attente\u00a0: {sources}"},
    {TextId::restart_windows_update, "Windows Update"},
    {TextId::restart_component_servicing, "maintenance des composants"},
    {TextId::restart_computer_rename, "changement du nom de l’ordinateur"},
    {TextId::restart_file_operations, "opérations sur les fichiers"},
    {TextId::no_network, "Aucun réseau"},
    {TextId::windows_shutdown_reason, "Ceci est {name} ({role})\u00a0: {purpose}"},
    {TextId::windows_shutdown_reason_plain, "Ceci est {name} ({role})"},
    {TextId::windows_shutdown_reason_hours, "Ceci est {name} ({role}), heures de maintenance {hours}\u00a0: {purpose}"},
    {TextId::windows_shutdown_reason_hours_plain, "Ceci est {name} ({role}), heures de maintenance {hours}"},

    {TextId::settings_title, "Paramètres du widget de l’ordinateur"},
    {TextId::machine_name, "Nom de l’ordinateur"},
    {TextId::hostname, "Nom d’hôte"},
    {TextId::role, "&Rôle"},
    {TextId::purpose, "&Usage"},
    {TextId::countdown_seconds, "&Compte à rebours de sécurité (secondes)"},
    {TextId::start_with_windows, "Démarrer avec &Windows"},
    {TextId::always_on_top, "Toujours au premier &plan"},
    {TextId::managed_note, "Défini par votre administrateur"},
    {TextId::cancel, "Annuler"},
    {TextId::save, "Enregistrer"},
    {TextId::write_failure, "Impossible d’écrire le fichier de paramètres."},
};

// The singular for 0 and 1, the plural from 2 on.
std::size_t plural_form(std::uint64_t count) { return count <= 1 ? 0 : 1; }

// Offsets count UTF-8 bytes, not letters: startup_on has 15 characters but fills 17 bytes, as "é"
// and the no-break space take two each, so starts[1] is 17. The command line's ids get offsets
// equal to the end of the block, and reading one yields an empty view.
constexpr auto PACKED = pack_translation<packed_size(TEXTS)>(TEXTS);

}  // namespace

// A const at namespace scope is private to its file unless declared extern, and texts.h does that
// for ENGLISH alone. Without this line other files could not link to FRENCH.
extern const Language FRENCH;
// The pointer lets other files call plural_form although its name is private to this one.
constinit const Language FRENCH{PACKED.table(), plural_form};

}  // namespace marquell
