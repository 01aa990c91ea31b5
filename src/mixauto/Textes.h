#pragma once

// Number texts of the proposal's explanations. The decimal separator is a
// comma and nothing depends on the C locale the host process runs under.

#include <string>

namespace tirvane::mixauto
{

// Whole dB with its sign, as "%+.0f" prints it: -0.3 gives "-0", 0.4 "+0".
std::string texteEntierSigne(double x);
// One decimal with its sign and a comma: "-1,5", "+2,0".
std::string texteDecimalSigne(double x);
// No forced sign, 0 or 1 decimal, a comma: "-12", "5,5".
std::string texteSimple(double x, int decimales);
// A low-cut frequency: nearest whole hertz, halves away from zero.
std::string texteFrequence(float hz);

} // namespace tirvane::mixauto
