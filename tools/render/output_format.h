// The format of the output file: the one its extension names, or the
// input's.
#pragma once

#include <string>

#include "tools/render/audio_file.h"

// For an output named by the user: .wav, .flac, .aif or .aiff, .ogg (where
// libsndfile writes it), in any case; no extension keeps the input's format.
// The sample format stays the input's where the container takes it. An
// unknown extension is a mistake on the command line.
AudioFormat formatForOutput(const std::string& path, const AudioFormat& input);
