#include "config/install_settings.h"

#include <charconv>

namespace marquell {
namespace {

std::string_view key_of(SettingsPlace place) {
  return place == SettingsPlace::policy ? POLICY_KEY : PACKAGE_POLICY_RECORD_KEY;
}

// A REG_SZ or a REG_DWORD as it stands; none for a value of any other type, or none at all.
std::optional<RegistryValue> read_value(const Platform& platform, SettingsPlace place, std::string_view name) {
  for (const RegistryType type : {RegistryType::text, RegistryType::dword}) {
    if (auto value = platform.read_registry_value(RegistryHive::local_machine, key_of(place), name, type)) return value;
  }
  return std::nullopt;
}

// What puts the value back as it was before a change of it: the old value, or no value.
SettingsChange restore(const Platform& platform, SettingsPlace place, const std::string& name) {
  if (auto old = read_value(platform, place, name)) return {SettingsChange::Kind::set, place, name, std::move(*old)};
  return {SettingsChange::Kind::remove, place, name};
}

void append_field(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

// Reads "LENGTH:TEXT" or "NUMBER;" from the front of `rest`.
std::optional<std::string_view> take_field(std::string_view& rest, char end) {
  std::uint32_t number = 0;
  const auto [after, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  const std::size_t digits = static_cast<std::size_t>(after - rest.data());
  if (error != std::errc() || digits == 0 || digits == rest.size() || rest[digits] != end) return std::nullopt;
  if (end == ';') {
    const std::string_view field = rest.substr(0, digits);
    rest.remove_prefix(digits + 1);
    return field;
  }
  if (rest.size() - digits - 1 < number) return std::nullopt;
  const std::string_view field = rest.substr(digits + 1, number);
  rest.remove_prefix(digits + 1 + number);
  return field;
}

}  // namespace

std::string property_name(const PolicyDefinition& policy) {
  std::string name(policy.name);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

std::optional<RegistryValue> parse_property_value(const PolicyDefinition& policy, std::string_view text) {
  RegistryValue value = std::string(text);
  if (policy.format == PolicyFormat::number) {
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Digits alone: from_chars also takes none of a sign, a space or a second number.
    if (text.empty() || text[0] < '0' || text[0] > '9' || error != std::errc() || end != text.data() + text.size()) {
      return std::nullopt;
    }
    value = number;
  }
  if (!is_acceptable(policy, value)) return std::nullopt;
  return value;
}

std::string accepted_values_text(const PolicyDefinition& policy) {
  switch (policy.format) {
    case PolicyFormat::text:
      return "not blank, at most " + std::to_string(policy.maximum) + " characters";
    case PolicyFormat::colour:
      return "a colour name or six hex digits";
    case PolicyFormat::hours:
      return "one range of local time such as 22:00-06:00, optionally after days such as Sat-Sun";
    case PolicyFormat::number:
      break;
  }
  return std::to_string(policy.minimum) + (policy.maximum == policy.minimum + 1 ? " or " : " to ") +
         std::to_string(policy.maximum);
}

std::string refused_property_line(const PolicyDefinition& policy, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string line = property_name(policy) + "=\"";
  // On one line, and its end plain to see: quotation marks, backslashes and control characters
  // escaped as in JSON.
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') line += '\\';
    if (byte < 0x20 || byte == 0x7F) {
      line += "\\u00";
      line += HEX[byte >> 4];
      line += HEX[byte & 0xF];
    } else {
      line += c;
    }
  }
  line += "\" is not accepted: ";
  line += accepted_values_text(policy);
  return line;
}

SettingsPlan plan_install_settings(const Platform& platform, const std::vector<std::optional<std::string>>& given) {
  SettingsPlan plan;
  for (std::size_t i = 0; i < std::size(POLICIES); ++i) {
    const PolicyDefinition& policy = POLICIES[i];
    const std::string name(policy.name);
    std::optional<RegistryValue> value;
    if (i < given.size() && given[i] && !given[i]->empty()) {
      value = parse_property_value(policy, *given[i]);
      if (!value) {
        plan.refusals.push_back(refused_property_line(policy, *given[i]));
        continue;
      }
    } else {
      // Not given: what an earlier install wrote and still holds is written again, so that it stays
      // also where the older product's removal within an upgrade took it away.
      value = read_value(platform, SettingsPlace::record, name);
      if (!value || read_value(platform, SettingsPlace::policy, name) != value) continue;
    }
    for (const SettingsPlace place : {SettingsPlace::policy, SettingsPlace::record}) {
      plan.undo.push_back(restore(platform, place, name));
      plan.changes.push_back({SettingsChange::Kind::set, place, name, *value});
    }
  }
  if (!plan.refusals.empty()) {
    plan.changes.clear();
    plan.undo.clear();
  }
  return plan;
}

SettingsPlan plan_removal_of_install_settings(const Platform& platform) {
  SettingsPlan plan;
  for (const PolicyDefinition& policy : POLICIES) {
    const std::string name(policy.name);
    const auto written = read_value(platform, SettingsPlace::record, name);
    if (!written) continue;
    // A value replaced since (by hand, by a Group Policy) is no longer the package's.
    if (read_value(platform, SettingsPlace::policy, name) == written) {
      plan.changes.push_back({SettingsChange::Kind::remove, SettingsPlace::policy, name});
      plan.undo.push_back({SettingsChange::Kind::set, SettingsPlace::policy, name, *written});
    }
    plan.changes.push_back({SettingsChange::Kind::remove, SettingsPlace::record, name});
    plan.undo.push_back({SettingsChange::Kind::set, SettingsPlace::record, name, *written});
  }
  if (!plan.changes.empty()) {
    for (const SettingsPlace place : {SettingsPlace::record, SettingsPlace::policy}) {
      plan.changes.push_back({SettingsChange::Kind::remove_key_if_empty, place, {}});
    }
  }
  return plan;
}

std::string encode_settings_changes(const std::vector<SettingsChange>& changes) {
  std::string text;
  for (const SettingsChange& change : changes) {
    text += static_cast<char>(change.kind);
    text += static_cast<char>(change.place);
    append_field(text, change.name);
    if (change.kind != SettingsChange::Kind::set) continue;
    if (const auto* number = std::get_if<std::uint32_t>(&change.value)) {
      text += 'D';
      text += std::to_string(*number);
      text += ';';
    } else {
      text += 'T';
      append_field(text, std::get<std::string>(change.value));
    }
  }
  return text;
}

std::optional<std::vector<SettingsChange>> decode_settings_changes(std::string_view text) {
  std::vector<SettingsChange> changes;
  while (!text.empty()) {
    if (text.size() < 2) return std::nullopt;
    SettingsChange change;
    change.kind = static_cast<SettingsChange::Kind>(text[0]);
    change.place = static_cast<SettingsPlace>(text[1]);
    if (change.place != SettingsPlace::policy && change.place != SettingsPlace::record) return std::nullopt;
    text.remove_prefix(2);
    const auto name = take_field(text, ':');
    if (!name) return std::nullopt;
    change.name = std::string(*name);
    switch (change.kind) {
      case SettingsChange::Kind::set: {
        if (text.empty() || (text[0] != 'D' && text[0] != 'T')) return std::nullopt;
        const bool number = text[0] == 'D';
        text.remove_prefix(1);
        const auto field = take_field(text, number ? ';' : ':');
        if (!field) return std::nullopt;
        if (number) {
          std::uint32_t value = 0;
          std::from_chars(field->data(), field->data() + field->size(), value);
          change.value = value;
        } else {
          change.value = std::string(*field);
        }
        break;
      }
      case SettingsChange::Kind::remove:
      case SettingsChange::Kind::remove_key_if_empty:
        break;
      default:
        return std::nullopt;
    }
    if (change.name.empty() != (change.kind == SettingsChange::Kind::remove_key_if_empty)) return std::nullopt;
    changes.push_back(std::move(change));
  }
  return changes;
}

bool apply_settings_changes(Platform& platform, const std::vector<SettingsChange>& changes,
                            const RemoveEmptyKey& remove_empty_key) {
  bool all_made = true;
  for (const SettingsChange& change : changes) {
    const std::string_view key = key_of(change.place);
    switch (change.kind) {
      case SettingsChange::Kind::set:
        all_made &= platform.write_registry_value(RegistryHive::local_machine, key, change.name, change.value,
                                                  RegistryLifetime::kept);
        break;
      case SettingsChange::Kind::remove:
        all_made &= platform.delete_registry_value(RegistryHive::local_machine, key, change.name);
        break;
      case SettingsChange::Kind::remove_key_if_empty:
        // With the parents that it leaves empty, up to Software or Software\Policies.
        for (std::string_view path = key; path != "Software" && path != "Software\\Policies";
             path = path.substr(0, path.rfind('\\'))) {
          if (!remove_empty_key(path)) break;
        }
        break;
    }
  }
  return all_made;
}

}  // namespace marquell
