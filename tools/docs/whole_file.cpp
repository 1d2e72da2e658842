/*
 * Writes to a .part file, then renames it into place, removing it if either step fails.
 */
#include "tools/docs/whole_file.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

void writeWhole(const std::string& path, const std::string& contents) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << contents;
    // Closing flushes the buffer, so the test below catches late write errors too.
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      throw std::runtime_error("cannot write " + path);
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot write " + path);
  }
}
