// The handle of the loaded plug-in library, stored by the library's entry
// routine on Windows; the GUI kit needs it to load bitmaps and register its
// window class. Null on platforms that have no such handle.
#pragma once

void* moduleInstance();
void setModuleInstance(void* instance);
