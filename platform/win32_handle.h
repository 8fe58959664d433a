#pragma once
// Owners for kernel handles: files, searches and change notifications (whose "none" is
// INVALID_HANDLE_VALUE) and the rest (null).

#include <windows.h>

#include "platform/unique_resource.h"

namespace marquell {

// Traits for a handle whose "none" is INVALID_HANDLE_VALUE and that `Close` releases.
template <auto Close>
struct InvalidHandleTraits {
  using Handle = HANDLE;
  static Handle invalid() { return INVALID_HANDLE_VALUE; }
  static void close(Handle handle) { Close(handle); }
};

using UniqueFile = UniqueResource<InvalidHandleTraits<CloseHandle>>;

using UniqueKernelHandle = UniqueResource<NullHandleTraits<HANDLE, CloseHandle>>;

using UniqueModule = UniqueResource<NullHandleTraits<HMODULE, FreeLibrary>>;

// The exported function `name` of a loaded DLL, as the type it is declared with; null without it.
template <typename Function>
Function module_function(const UniqueModule& module, const char* name) {
  if (!module) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module.get(), name)));
}

}  // namespace marquell
