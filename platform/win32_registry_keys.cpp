#include "platform/win32_registry_keys.h"

#include <windows.h>

#include "platform/unique_resource.h"
#include "platform/win32_text.h"

namespace marquell {

bool delete_empty_machine_key(std::string_view key) {
  const std::wstring wide_key = to_wide(key);
  HKEY opened = nullptr;
  const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide_key.c_str(), 0, KEY_QUERY_VALUE, &opened);
  if (status == ERROR_FILE_NOT_FOUND) return true;
  if (status != ERROR_SUCCESS) return false;
  const UniqueResource<NullHandleTraits<HKEY, RegCloseKey>> owner(opened);
  DWORD keys = 0;
  DWORD values = 0;
  if (RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                       nullptr) != ERROR_SUCCESS ||
      keys != 0 || values != 0) {
    return false;
  }
  // RegDeleteKeyW refuses a key that holds a key.
  const LSTATUS deleted = RegDeleteKeyW(HKEY_LOCAL_MACHINE, wide_key.c_str());
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

}  // namespace marquell
