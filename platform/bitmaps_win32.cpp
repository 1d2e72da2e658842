// Bitmap resources of the DLL, numbered by its resource script.
#include <windows.h>

#include "platform/bitmaps.h"
#include "platform/module_instance.h"

// The output is written only once every lookup has succeeded, so a failure leaves it as it was.
bool findBitmapResource(long id, BitmapResourceData& data) {
  HMODULE module = static_cast<HMODULE>(moduleInstance());
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) return false;
  // Nothing is released afterwards: the bytes belong to the loaded module.
  const void* bytes = LockResource(loaded);
  if (!bytes) return false;
  data.bytes = static_cast<const unsigned char*>(bytes);
  data.size = SizeofResource(module, found);
  return true;
}
