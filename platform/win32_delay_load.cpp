// The delay-load helper: the import libraries of cmake/delay-load call it at the first call of one
// of their functions, through the function's import address slot. It loads the DLL from the system
// folder only (the standard helper calls LoadLibrary with the bare name, which looks in the exe's
// own folder first, where anyone may have put a DLL of that name), puts the function's address in
// the slot and returns it. A DLL or function that cannot be had raises the exception the standard
// helper raises, with its DelayLoadInfo.
#include <windows.h>
#include <delayimp.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC* slot) {
  // Only tables of relative addresses are read; an old-style one of absolute addresses is refused.
  if (!(descriptor->grAttrs & dlattrRva)) {
    RaiseException(VcppException(ERROR_SEVERITY_ERROR, ERROR_INVALID_PARAMETER), 0, 0, nullptr);
    return nullptr;
  }
  const auto* image = reinterpret_cast<const BYTE*>(&__ImageBase);
  auto* module = reinterpret_cast<HMODULE*>(const_cast<BYTE*>(image) + descriptor->rvaHmod);
  const auto* slots = reinterpret_cast<const FARPROC*>(image + descriptor->rvaIAT);
  const auto& name = reinterpret_cast<const IMAGE_THUNK_DATA*>(image + descriptor->rvaINT)[slot - slots];

  DelayLoadInfo info{};
  info.cb = sizeof info;
  info.pidd = descriptor;
  info.ppfn = slot;
  info.szDll = reinterpret_cast<LPCSTR>(image + descriptor->rvaDLLName);
  info.dlp.fImportByName = !IMAGE_SNAP_BY_ORDINAL(name.u1.Ordinal);
  if (info.dlp.fImportByName) {
    info.dlp.szProcName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(image + name.u1.AddressOfData)->Name;
  } else {
    info.dlp.dwOrdinal = IMAGE_ORDINAL(name.u1.Ordinal);
  }

  const auto fail = [&info](DWORD error) -> FARPROC {
    info.dwLastError = GetLastError();
    const ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(&info);
    RaiseException(VcppException(ERROR_SEVERITY_ERROR, error), 0, 1, &argument);
    return nullptr;
  };
  // Two threads may both load it; the loader counts the second load, and both store the same module.
  if (!*module) *module = LoadLibraryExA(info.szDll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  info.hmodCur = *module;
  if (!info.hmodCur) return fail(ERROR_MOD_NOT_FOUND);
  info.pfnCur = GetProcAddress(info.hmodCur, info.dlp.fImportByName ? info.dlp.szProcName
                                                                    : MAKEINTRESOURCEA(info.dlp.dwOrdinal));
  if (!info.pfnCur) return fail(ERROR_PROC_NOT_FOUND);
  *slot = info.pfnCur;
  return info.pfnCur;
}
