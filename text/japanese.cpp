/*
 * Supplies the widget's Japanese texts as one constant, JAPANESE, with a plural rule that ignores
 * the count. TEXTS is packed into PACKED during compilation, and JAPANESE points to the result.
 * Since the rule answers 0 for every count, the counted texts here hold a single form and no '|'.
 */
#include "text/texts.h"

// Japanese, as Windows says it: シャットダウン, 再起動, 設定; a mnemonic in brackets after the label.

namespace marquell {
namespace {

// Placeholders are found by name, so they can follow Japanese word order: the counting texts put
// {count} before {name}, the reverse of the English ones. "後に" follows {count} directly, so a
// value of "10 秒" reads "10 秒後に". list_separator and full_stop are full-width signs with no space
// after them, so code that joins names or ends a sentence has to take them from here and not write
// ", " or "." itself.
constexpr NamedText TEXTS[] = {
    {TextId::startup_on, "自動起動: オン"},
    {TextId::startup_off, "自動起動: オフ"},
    {TextId::open_settings, "設定"},

    {TextId::shutdown, "シャットダウン"},
    {TextId::restart, "再起動"},

    {TextId::warning_title, "電源操作の警告: このコンピューター"},
    {TextId::warning_action_shutdown, "操作: シャットダウン"},
    {TextId::warning_action_restart, "操作: 再起動"},
    {TextId::countdown, "{count} 秒"},
    {TextId::abort, "中止 - やっぱりやめる"},
    {TextId::confirm, "今すぐ実行 - 本気です"},
    {TextId::warning_spoken_shutdown, "電源操作の警告: {name} をシャットダウンします"},
    {TextId::warning_spoken_restart, "電源操作の警告: {name} を再起動します"},
    {TextId::warning_spoken_shutdown_counting, "電源操作の警告: {count}後に {name} をシャットダウンします"},
    {TextId::warning_spoken_restart_counting, "電源操作の警告: {count}後に {name} を再起動します"},

    {TextId::shutdown_failed, "シャットダウンを開始できませんでした: {reason}"},
    {TextId::restart_failed, "再起動を開始できませんでした: {reason}"},
    {TextId::exit_status, "終了コード {code}"},
    {TextId::error_code, "エラー {code}"},
    {TextId::full_stop, "。"},
    {TextId::other_users, "ほかに {count} 人のユーザーがサインインしています: {names}"},
    {TextId::others_closed_unasked, "そのユーザーのプログラムもあなたのプログラムも、確認なしで終了します。"},
    {TextId::more_users, "{names} ほか {count} 人"},
    {TextId::list_separator, "、"},
    {TextId::remote_session, "リモートで接続しています。"},
    {TextId::remote_session_from, "{client} からリモートで接続しています。"},
    {TextId::typed_name_prompt, "続行するには {name} と入力してください"},
    {TextId::reason_prompt_shutdown, "シャットダウンの理由"},
    {TextId::reason_prompt_restart, "再起動の理由"},
    {TextId::outside_maintenance_hours, "メンテナンス時間外です ({hours})"},
    {TextId::day_names, "日 月 火 水 木 金 土"},
    {TextId::uptime_minutes, "稼働時間 {count} 分"},
    {TextId::uptime_hours, "稼働時間 {count} 時間"},
    {TextId::uptime_days, "稼働時間 {count} 日"},
    {TextId::machine_state_restart_pending, "{uptime} · 再起動待ち: {sources}"},
    {TextId::restart_pending_note, "再起動が保留中です: {sources}"},
    {TextId::restart_windows_update, "Windows Update"},
    {TextId::restart_component_servicing, "コンポーネントのサービス"},
    {TextId::restart_computer_rename, "コンピューター名の変更"},
    {TextId::restart_file_operations, "ファイル操作"},
    {TextId::no_network, "ネットワークなし"},
    {TextId::windows_shutdown_reason, "このコンピューターは {name} ({role}) です: {purpose}"},
    {TextId::windows_shutdown_reason_plain, "このコンピューターは {name} ({role}) です"},
    {TextId::windows_shutdown_reason_hours, "このコンピューターは {name} ({role}) です。メンテナンス時間 {hours}: {purpose}"},
    {TextId::windows_shutdown_reason_hours_plain, "このコンピューターは {name} ({role}) です。メンテナンス時間 {hours}"},

    {TextId::settings_title, "コンピューター ウィジェットの設定"},
    {TextId::machine_name, "コンピューター名"},
    {TextId::hostname, "ホスト名"},
    {TextId::role, "役割(&R)"},
    {TextId::purpose, "用途(&P)"},
    {TextId::countdown_seconds, "安全のためのカウントダウン秒数(&C)"},
    {TextId::start_with_windows, "Windows と同時に起動(&W)"},
    {TextId::always_on_top, "常に手前に表示(&T)"},
    {TextId::managed_note, "管理者によって設定されています"},
    {TextId::cancel, "キャンセル"},
    {TextId::save, "保存"},
    {TextId::write_failure, "設定ファイルを書き込めませんでした。"},
};

// One form for every count.
std::size_t plural_form(std::uint64_t) { return 0; }

// These characters take three bytes each in UTF-8: startup_on has six of them plus a colon and a
// space, 20 bytes in all, so the second text starts at 20 and the third at 40. The limit of a
// table is counted in these bytes, not in characters.
constexpr auto PACKED = pack_translation<packed_size(TEXTS)>(TEXTS);

}  // namespace

// Needed before the definition, because texts.h does not declare JAPANESE and a const would
// otherwise be invisible to the file that lists the languages.
extern const Language JAPANESE;
// A language without plural forms still supplies a function and not a null pointer, so a caller
// needs no special case for it.
constinit const Language JAPANESE{PACKED.table(), plural_form};

}  // namespace marquell
