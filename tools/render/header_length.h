// How many frames a WAV or AIFF file's header says it holds. libsndfile
// quietly shortens its count to the data that is there, so a truncated file
// shows only here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The header's count for a RIFF WAVE or an AIFF/AIFC file; none for other
// containers, or a header that leaves the length open.
std::optional<std::int64_t> framesTheHeaderDeclares(const std::string& path);
