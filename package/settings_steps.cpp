// The package's custom actions for its install-time settings, a DLL in its Binary table. A DLL's
// action gets the installation's handle: it reads the properties themselves (no command line that a
// value could change), writes its lines into the installation's log and hands its changes to the
// script as CustomActionData, none of which a program run as a custom action can do. The rules are
// the widget's own (config/policy, config/install_settings).
//   CheckInstallSettings, at once before anything changes: refuses a property that the widget
//     would not accept (one log line each, then 1603), else plans the changes and their undoing.
//   ApplyInstallSettings, in the script as SYSTEM: makes the changes that CustomActionData holds;
//     the rollback step runs it with the undoing.

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include "config/install_settings.h"
#include "platform/unique_resource.h"
#include "platform/win32_registry_keys.h"
#include "platform/win32_text.h"

namespace {

struct MsiHandleTraits {
  using Handle = MSIHANDLE;
  static Handle invalid() { return 0; }
  static void close(Handle handle) { MsiCloseHandle(handle); }
};
using UniqueMsiHandle = marquell::UniqueResource<MsiHandleTraits>;

// The deferred steps, each of which reads its CustomActionData from the property of its own name.
constexpr const wchar_t* WRITE_STEP = L"WriteInstallSettings";
constexpr const wchar_t* UNDO_STEP = L"UndoInstallSettings";

std::wstring property(MSIHANDLE install, const wchar_t* name) {
  wchar_t empty[1] = L"";
  DWORD size = 0;
  if (MsiGetPropertyW(install, name, empty, &size) != ERROR_MORE_DATA) return {};
  std::wstring value(size, L'\0');
  ++size;  // with the terminating null
  if (MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS) return {};
  value.resize(size);
  return value;
}

// One line in the log, and in a dialog when the installation shows one. The text goes in as a
// field of the record, so brackets in a value are not read as properties.
void report(MSIHANDLE install, const std::string& line) {
  const UniqueMsiHandle record(MsiCreateRecord(1));
  if (!record) return;
  MsiRecordSetStringW(record.get(), 0, L"[1]");
  MsiRecordSetStringW(record.get(), 1, marquell::to_wide(line).c_str());
  MsiProcessMessage(install, INSTALLMESSAGE_ERROR, record.get());
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall CheckInstallSettings(MSIHANDLE install) {
  using namespace marquell;
  const SystemPlatform platform;
  SettingsPlan plan;
  if (property(install, L"REMOVE") == L"ALL") {
    plan = plan_removal_of_install_settings(platform);
  } else {
    std::vector<std::optional<std::string>> given;
    for (const PolicyDefinition& policy : POLICIES) {
      given.push_back(to_utf8(property(install, to_wide(property_name(policy)).c_str())));
    }
    plan = plan_install_settings(platform, given);
  }
  for (const std::string& line : plan.refusals) report(install, line);
  if (!plan.refusals.empty()) return ERROR_INSTALL_FAILURE;
  if (MsiSetPropertyW(install, WRITE_STEP, to_wide(encode_settings_changes(plan.changes)).c_str()) != ERROR_SUCCESS ||
      MsiSetPropertyW(install, UNDO_STEP, to_wide(encode_settings_changes(plan.undo)).c_str()) != ERROR_SUCCESS) {
    return ERROR_INSTALL_FAILURE;
  }
  return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall ApplyInstallSettings(MSIHANDLE install) {
  using namespace marquell;
  const auto changes = decode_settings_changes(to_utf8(property(install, L"CustomActionData")));
  SystemPlatform platform;
  if (changes && apply_settings_changes(platform, *changes, delete_empty_machine_key)) return ERROR_SUCCESS;
  report(install, "Tavrolen Marquell could not change every value under HKLM\\" + std::string(POLICY_KEY) +
                      " and HKLM\\" + std::string(PACKAGE_POLICY_RECORD_KEY));
  return ERROR_INSTALL_FAILURE;
}
