// The library entry routine: keeps the module instance handle for the GUI
// kit, which loads the editor's bitmaps and registers its window class with it.
#include <windows.h>

#include "platform/module_instance.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  setModuleInstance(instance);
  return TRUE;
}
