// Fuzz target (libFuzzer) for what a peer's bytes go through: the frame
// reader, the payload decoding and the filing into a registry entry. Built
// and run by scripts/fuzz.sh, never by the normal build.

#include "reseau/Instance.h"
#include "reseau/Message.h"
#include "reseau/Trame.h"

#include <cstddef>
#include <cstdint>

using namespace tirvane::reseau;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    if (taille == 0)
        return 0;
    // The first byte chooses how the stream is cut, as the socket would.
    const std::size_t morceau = 1 + donnees[0] % 97;
    const char* flux = reinterpret_cast<const char*>(donnees + 1);
    const std::size_t longueur = taille - 1;

    LecteurTrames lecteur;
    Instance instance;
    double maintenant = 1000.0;
    const auto recevoir = [&](std::string&& charge)
    {
        if (charge.empty() || charge.size() > (std::size_t) CHARGE_MAX)
            __builtin_trap();
        // The same payload framed again reads back unchanged.
        LecteurTrames relecture;
        std::size_t relues = 0;
        const auto encore = trame(charge);
        relecture.pousser(encore.data(), encore.size(),
                          [&](std::string&& c)
                          {
                              if (c != charge)
                                  __builtin_trap();
                              ++relues;
                          });
        if (relues != 1)
            __builtin_trap();

        classer(instance, messageDepuisCharge(charge.data(), charge.size()), maintenant);
        maintenant += 1.0;
    };
    for (std::size_t i = 0; i < longueur; i += morceau)
        if (! lecteur.pousser(flux + i, std::min(morceau, longueur - i), recevoir))
            break;
    // A filed message can always be written back out.
    (void) chargeDe(instance.dernierMessage);
    return 0;
}
