// The library's bitmap resources, by number. The data is a device-independent
// bitmap as a resource holds it: the info header, any colour table, then the
// pixel rows; no file header. It lives as long as the library.
#pragma once

#include <cstddef>

struct BitmapResourceData {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
};

// False when the library has no bitmap of that number.
bool findBitmapResource(long id, BitmapResourceData& data);
