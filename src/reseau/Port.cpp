/*
 * Turns the text of an environment variable into the first port to try, and keeps the answer for
 * the life of the process.
 */
#include "reseau/Port.h"

#include <cstdlib>

namespace tirvane::reseau
{

int portDepuisTexte(const char* texte)
{
    if (texte == nullptr)
        return PORT_DEFAUT;
    const char* c = texte;
    while (*c == ' ' || (*c >= '\t' && *c <= '\r'))
        ++c;
    bool negatif = false;
    if (*c == '+' || *c == '-')
        negatif = *c++ == '-';
    // Growth stops once the value exceeds 65530: "999999" reaches 99999 after five digits, stays
    // there and falls back to PORT_DEFAUT.
    long valeur = 0;
    bool chiffres = false;
    for (; *c >= '0' && *c <= '9'; ++c)
    {
        chiffres = true;
        // Past the largest port the exact value no longer matters.
        if (valeur <= PORT_PREMIER_MAX)
            valeur = valeur * 10 + (*c - '0');
    }
    if (! chiffres || negatif || valeur < PORT_PREMIER_MIN || valeur > PORT_PREMIER_MAX)
        return PORT_DEFAUT;
    return (int) valeur;
}

int premierPort()
{
    static const int premier = portDepuisTexte(std::getenv("TIRVANE_PORT_ESSAI"));
    return premier;
}

} // namespace tirvane::reseau
