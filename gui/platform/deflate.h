// A zlib stream (RFC 1950) holding data compressed with deflate (RFC 1951),
// for the PNG pictures the kit writes. The same data always gives the same
// bytes, so a picture drawn again compares equal to its committed copy.
#pragma once

#include <vector>

std::vector<unsigned char> zlibCompress(const std::vector<unsigned char>& data);
