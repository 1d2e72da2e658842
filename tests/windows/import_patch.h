// Redirects a loaded module's calls into another DLL by rewriting its import
// address table, so a test can watch what the module asks of the system.
#pragma once

#include <windows.h>

// Points `module`'s import of `dll`!`function` at `replacement`. Returns the
// address it held before, or null when the module does not import it.
void* replaceImport(HMODULE module, const char* dll, const char* function, void* replacement);
