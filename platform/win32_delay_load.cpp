// The delay-load helper: the import libraries of cmake/delay-load call it at the first call of one
// of their functions, through the function's import address slot. It loads the DLL from the system
// folder only (the standard helper calls LoadLibrary with the bare name, which looks in the exe's
// own folder first, where anyone may have put a DLL of that name), puts the function's address in
// the slot and returns it. A DLL or function that cannot be had raises the exception the standard
// helper raises, with its DelayLoadInfo: load_delay_loaded_dlls, called before the first call,
// finds that out without raising.
#include "platform/win32_delay_load.h"

#include <delayimp.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

// The descriptors of the import libraries that CMake makes from cmake/delay-load/NAME.def as
// libNAME_delay.a, named after that file.
extern "C" const ImgDelayDescr __DELAY_IMPORT_DESCRIPTOR_libole32_delay_a, __DELAY_IMPORT_DESCRIPTOR_liboleacc_delay_a,
    __DELAY_IMPORT_DESCRIPTOR_liboleaut32_delay_a;

namespace {

const PCImgDelayDescr DELAY_LOADED_DLLS[] = {&__DELAY_IMPORT_DESCRIPTOR_libole32_delay_a,
                                             &__DELAY_IMPORT_DESCRIPTOR_liboleacc_delay_a,
                                             &__DELAY_IMPORT_DESCRIPTOR_liboleaut32_delay_a};

const BYTE* image() { return reinterpret_cast<const BYTE*>(&__ImageBase); }

// Fills `info` for the function of `slot` and puts its address there: 0, or the error to raise.
DWORD resolve(PCImgDelayDescr descriptor, FARPROC* slot, DelayLoadInfo& info) {
  info.cb = sizeof info;
  info.pidd = descriptor;
  info.ppfn = slot;
  // Only tables of relative addresses are read; an old-style one of absolute addresses is refused.
  if (!(descriptor->grAttrs & dlattrRva)) return ERROR_INVALID_PARAMETER;
  auto* module = reinterpret_cast<HMODULE*>(const_cast<BYTE*>(image()) + descriptor->rvaHmod);
  const auto* slots = reinterpret_cast<const FARPROC*>(image() + descriptor->rvaIAT);
  const auto& name = reinterpret_cast<const IMAGE_THUNK_DATA*>(image() + descriptor->rvaINT)[slot - slots];
  info.szDll = reinterpret_cast<LPCSTR>(image() + descriptor->rvaDLLName);
  info.dlp.fImportByName = !IMAGE_SNAP_BY_ORDINAL(name.u1.Ordinal);
  if (info.dlp.fImportByName) {
    info.dlp.szProcName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(image() + name.u1.AddressOfData)->Name;
  } else {
    info.dlp.dwOrdinal = IMAGE_ORDINAL(name.u1.Ordinal);
  }
  // Two threads may both load it; the loader counts the second load, and both store the same module.
  if (!*module) *module = LoadLibraryExA(info.szDll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  info.hmodCur = *module;
  if (!info.hmodCur) return ERROR_MOD_NOT_FOUND;
  info.pfnCur = GetProcAddress(info.hmodCur, info.dlp.fImportByName ? info.dlp.szProcName
                                                                    : MAKEINTRESOURCEA(info.dlp.dwOrdinal));
  if (!info.pfnCur) return ERROR_PROC_NOT_FOUND;
  *slot = info.pfnCur;
  return 0;
}

}  // namespace

extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC* slot) {
  DelayLoadInfo info{};
  const DWORD error = resolve(descriptor, slot, info);
  if (error == 0) return info.pfnCur;
  info.dwLastError = GetLastError();
  const ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(&info);
  RaiseException(VcppException(ERROR_SEVERITY_ERROR, error), 0, 1, &argument);
  return nullptr;
}

namespace marquell {

DWORD load_delay_loaded_dlls() {
  for (const PCImgDelayDescr descriptor : DELAY_LOADED_DLLS) {
    if (!(descriptor->grAttrs & dlattrRva)) return ERROR_INVALID_PARAMETER;
    auto* slot = reinterpret_cast<FARPROC*>(const_cast<BYTE*>(image()) + descriptor->rvaIAT);
    for (const auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(image() + descriptor->rvaINT);
         name->u1.AddressOfData; ++name, ++slot) {
      DelayLoadInfo info{};
      if (const DWORD error = resolve(descriptor, slot, info)) return error;
    }
  }
  return 0;
}

}  // namespace marquell
