// The texts of the editor's value displays.
#pragma once

// "50%": the value in percent, truncated.
void percentStringConvert(float value, char* text);
// "-30 dB": 0 dB at 1 down to -60 dB near 0; "-oo dB" for 0 and below.
void decibelStringConvert(float value, char* text);
// "2500 ms": up to 5000 ms.
void millisecondStringConvert(float value, char* text);
// "2.5 hz": up to 10 hz in steps of 0.01.
void hertzStringConvert(float value, char* text);
// "90": the phase knob's 0..1 in whole degrees, rounded; the panel prints
// the degree sign after it.
void degreeStringConvert(float value, char* text);
