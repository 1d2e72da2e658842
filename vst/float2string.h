#pragma once

// Writes the kit's eight-character display text of a value: sign, integer
// digits, a point and as many fractional digits as fit, cut (not rounded)
// from the float's exact value. Writes nothing for values it cannot show.
void float2string(float value, char* text);
