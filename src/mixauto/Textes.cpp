#include "mixauto/Textes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tirvane::mixauto
{

namespace
{

std::string imprimer(double x, int decimales, bool signe)
{
    // Wide enough for any double in fixed notation.
    char texte[400];
    std::string s;
    if (std::isfinite(x))
    {
        // to_chars rounds exactly like printf in the C locale, whatever locale is set.
        const auto r = std::to_chars(texte, texte + sizeof(texte), x, std::chars_format::fixed, decimales);
        s.assign(texte, r.ptr);
        if (signe && s[0] != '-')
            s.insert(s.begin(), '+');
    }
    else
    {
        const int n = std::snprintf(texte, sizeof(texte), signe ? "%+.*f" : "%.*f", decimales, x);
        s.assign(texte, (std::size_t) std::max(0, n));
    }
    for (char& c : s)
        if (c == '.')
            c = ',';
    return s;
}

} // namespace

std::string texteEntierSigne(double x)
{
    return imprimer(x, 0, true);
}

std::string texteDecimalSigne(double x)
{
    return imprimer(x, 1, true);
}

std::string texteSimple(double x, int decimales)
{
    return imprimer(x, decimales, false);
}

std::string texteFrequence(float hz)
{
    return std::to_string(std::lround(hz));
}

} // namespace tirvane::mixauto
