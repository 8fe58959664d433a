#pragma once
// The DLLs that the exe loads at a first call (cmake/delay-load: ole32, oleacc and oleaut32, which
// only the screen readers' questions need), through its own delay-load helper.

#include <windows.h>

namespace marquell {

// Loads each of those DLLs from the system folder with every function the exe calls from it, as
// their first calls would, so that no later call can fail. A DLL or function that cannot be had is
// told, where a first call would raise an exception that ends the program: 0, ERROR_MOD_NOT_FOUND
// or ERROR_PROC_NOT_FOUND.
DWORD load_delay_loaded_dlls();

}  // namespace marquell
