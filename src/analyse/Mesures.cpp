/*
 * Holds the table of mix controls and formats numbers as text with a bounded count of decimals,
 * using a fixed stack buffer.
 */
#include "analyse/Mesures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tirvane
{

// The keys must match those compared in valeurControle. A one-sided control is judged on max
// alone, so the first row's min may exceed its max.
const Controle CONTROLES[NB_CONTROLES] = {
    { "basse", "Basse en mono", false, 0.0, -8.6,
      "La basse doit rester au centre. Trop étalée en stéréo, elle s'annule sur un téléphone ou en club." },
    { "boue", "Clarté du bas-médium", true, -10.8, -5.8,
      "Trop d'énergie entre 200 et 500 Hz et le mix devient boueux ; pas assez et il sonne creux." },
    { "durete", "Présence des voix", true, -18.4, -14.6,
      "La zone 2–5 kHz porte l'intelligibilité. En excès c'est agressif, en défaut la voix passe derrière." },
};

std::string nombre(double x, int decimales)
{
    char texte[64];
    const int d = decimales < 0 ? 0 : (decimales > 30 ? 30 : decimales);
    int n = 0;
    if (std::isfinite(x))
    {
        // to_chars is "%.*f" in the C locale, whatever locale the host set.
        const auto r = std::to_chars(texte, texte + sizeof(texte) - 1, x, std::chars_format::fixed, d);
        if (r.ec == std::errc())
            n = (int) (r.ptr - texte);
        else
            n = std::snprintf(texte, sizeof(texte), "%.*e", d, x); // beyond 64 characters: never a displayed level
    }
    else
        n = std::snprintf(texte, sizeof(texte), "%.*f", d, x);
    // snprintf can return a negative error or a length beyond the buffer, so the count is clamped
    // before it sizes the string.
    std::string s(texte, (size_t) std::max(0, std::min(n, (int) sizeof(texte) - 1)));

    // With one decimal, -0.04 prints as "-0.0" and becomes "0.0"; "-0.5" and "-inf" hold other
    // characters and keep their sign.
    if (! s.empty() && s[0] == '-' && s.find_first_not_of("-.0") == std::string::npos)
        s.erase(0, 1);
    return s;
}

} // namespace tirvane
