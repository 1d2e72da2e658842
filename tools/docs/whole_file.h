// Writing a generated file whole: under a temporary name beside it, renamed
// over it once complete, so a failed run leaves the old copy as it was.
#pragma once

#include <string>

// Throws std::runtime_error when the file cannot be written.
void writeWhole(const std::string& path, const std::string& contents);
