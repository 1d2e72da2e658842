// The library entry routine: keeps the module instance handle for the GUI
// kit, which loads the editor's bitmaps and registers its window class with it.
#include <windows.h>

#include "platform/module_instance.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  setModuleInstance(instance);
  return TRUE;
}

// mingw's runtime resets the x87 control word to its own extended precision
// with _fpreset: in the branch of its TLS callback for a thread's attach
// (which this runtime's TLS set-up never takes: it passes on only the
// process's attach and the detaches) and at the start of every thread
// winpthreads creates. Either would change a host thread's own arithmetic,
// and the audio entry points set the control word the engine needs at every
// call, so the reset serves nothing here: in its place, one that leaves each
// thread as the host made it.
extern "C" void _fpreset() {}
