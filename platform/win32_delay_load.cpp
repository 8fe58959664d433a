// The DLLs that the delay-load import libraries of cmake/delay-load load at a first call come from
// the system folder only. Left to itself, the delay-load helper calls LoadLibraryA with the bare
// name, which looks in the exe's own folder first, where anyone may have put a DLL of that name.
#include <windows.h>
#include <delayimp.h>

namespace {

FARPROC WINAPI load_from_system_folder(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary) return nullptr;
  return reinterpret_cast<FARPROC>(LoadLibraryExA(info->szDll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}

}  // namespace

// The helper asks this hook before it loads a DLL, and takes the module it returns.
PfnDliHook __pfnDliNotifyHook2 = load_from_system_folder;  // declared extern "C" in <delayimp.h>
