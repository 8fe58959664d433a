/*
 * Supplies the widget's Simplified Chinese texts as one constant, SIMPLIFIED_CHINESE. The list
 * TEXTS is checked and packed into PACKED during compilation, and the constant joins that table
 * with a plural rule that gives 0 whatever the count. Callers handle it like any other Language.
 */
#include "text/texts.h"

// Simplified Chinese, as Windows says it: 关机, 重启, 设置; a mnemonic in brackets after the label.

namespace marquell {
namespace {

// Counted texts have one form, so a '|' added here would split the text and everything after it
// would never be chosen. "后" follows {count} directly in the counting texts, so the value has to
// carry the unit: "10 秒" gives "10 秒后". The full-width colon brings its own spacing, which is why
// no blank follows it. Labels keep the mnemonic letters R, P, C, W and T, each used once.
constexpr NamedText TEXTS[] = {
    {TextId::startup_on, "开机启动：开"},
    {TextId::startup_off, "开机启动：关"},
    {TextId::open_settings, "设置"},

    {TextId::shutdown, "关机"},
    {TextId::restart, "重启"},

    {TextId::warning_title, "本机电源操作警告"},
    {TextId::warning_action_shutdown, "操作：关机"},
    {TextId::warning_action_restart, "操作：重启"},
    {TextId::countdown, "{count} 秒"},
    {TextId::abort, "中止 - 我再想想"},
    {TextId::confirm, "立即确认 - 我是认真的"},
    {TextId::warning_spoken_shutdown, "本机电源操作警告：关闭 {name}"},
    {TextId::warning_spoken_restart, "本机电源操作警告：重启 {name}"},
    {TextId::warning_spoken_shutdown_counting, "本机电源操作警告：{count}后关闭 {name}"},
    {TextId::warning_spoken_restart_counting, "本机电源操作警告：{count}后重启 {name}"},

    {TextId::shutdown_failed, "关机未能启动：{reason}"},
    {TextId::restart_failed, "重启未能启动：{reason}"},
    {TextId::exit_status, "退出代码 {code}"},
    {TextId::error_code, "错误 {code}"},
    {TextId::full_stop, "。"},
    {TextId::other_users, "另有 {count} 个用户已登录：{names}"},
    {TextId::others_closed_unasked, "他们的程序和你的程序都将直接关闭，不会询问。"},
    {TextId::more_users, "{names} 及另外 {count} 人"},
    {TextId::list_separator, "、"},
    {TextId::remote_session, "你正在通过远程连接使用本机。"},
    {TextId::remote_session_from, "你正在从 {client} 远程连接本机。"},
    {TextId::typed_name_prompt, "输入 {name} 以继续"},
    {TextId::reason_prompt_shutdown, "本次关机的原因"},
    {TextId::reason_prompt_restart, "本次重启的原因"},
    {TextId::outside_maintenance_hours, "不在维护时间内 ({hours})"},
    {TextId::day_names, "周日 周一 周二 周三 周四 周五 周六"},
    {TextId::uptime_minutes, "已运行 {count} 分钟"},
    {TextId::uptime_hours, "已运行 {count} 小时"},
    {TextId::uptime_days, "已运行 {count} 天"},
    {TextId::machine_state_restart_pending, "{uptime} · 等待重启：{sources}"},
    {TextId::restart_pending_note, "有一项重启尚未完成：{sources}"},
    {TextId::restart_windows_update, "Windows 更新"},
    {TextId::restart_component_servicing, "组件维护"},
    {TextId::restart_computer_rename, "计算机重命名"},
    {TextId::restart_file_operations, "文件操作"},
    {TextId::no_network, "无网络"},
    {TextId::windows_shutdown_reason, "这是 {name} ({role})：{purpose}"},
    {TextId::windows_shutdown_reason_plain, "这是 {name} ({role})"},
    {TextId::windows_shutdown_reason_hours, "这是 {name} ({role})，维护时间 {hours}：{purpose}"},
    {TextId::windows_shutdown_reason_hours_plain, "这是 {name} ({role})，维护时间 {hours}"},

    {TextId::settings_title, "计算机小组件设置"},
    {TextId::machine_name, "计算机名"},
    {TextId::hostname, "主机名"},
    {TextId::role, "角色(&R)"},
    {TextId::purpose, "用途(&P)"},
    {TextId::countdown_seconds, "安全倒计时秒数(&C)"},
    {TextId::start_with_windows, "随 Windows 启动(&W)"},
    {TextId::always_on_top, "总在最前面(&T)"},
    {TextId::managed_note, "由管理员设置"},
    {TextId::cancel, "取消"},
    {TextId::save, "保存"},
    {TextId::write_failure, "无法写入设置文件。"},
};

// One form for every count.
std::size_t plural_form(std::uint64_t) { return 0; }

// The first two texts are six characters of three bytes each, so the offsets begin 0, 18, 36, and
// "设置" ends at 42. An entry missing before COMMAND_LINE_TEXTS stops the build here.
constexpr auto PACKED = pack_translation<packed_size(TEXTS)>(TEXTS);

}  // namespace

// Makes the name linkable from other files; the definition alone, being const, would have internal
// linkage.
extern const Language SIMPLIFIED_CHINESE;
// Complete before any dynamic initialiser runs, so a table of languages in another file can hold
// its address from the start.
constinit const Language SIMPLIFIED_CHINESE{PACKED.table(), plural_form};

}  // namespace marquell
