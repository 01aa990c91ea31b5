// Fuzz target (libFuzzer) for what a peer's bytes go through: the frame
// reader, the payload decoding and the filing into a registry entry; and a
// second parser to hold the JSON reader to: whatever it accepts reads as
// the framework's parser reads it, within the limits. Built and run by
// scripts/fuzz.sh, never by the normal build.
//
// The first byte chooses the mode. High bit clear: the rest is a byte
// stream, cut into pieces of 1 + (byte % 97) as a socket would cut it.
// High bit set: the rest builds one payload as prefix + unit × count +
// suffix, so that a few bytes reach the deep and large payloads (a million
// brackets, a frame full of tiny values) that mutations alone grow into
// far too slowly:
//   byte 1-2   count, little-endian, times 1 + (byte 0 & 3)
//   byte 3     prefix length
//   byte 4     unit length (at least 1)
//   then the prefix, the unit, and the suffix (all that is left).

#include "pairs/MemeJson.h"
#include "reseau/Instance.h"
#include "reseau/LectureJson.h"
#include "reseau/Message.h"
#include "reseau/Trame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tirvane::reseau;

namespace
{
// What the run reached, printed at exit so a run shows it went deep and large.
struct Bilan
{
    std::size_t chargeMax = 0;
    std::size_t refus[9] = {};
    std::size_t lus = 0;

    ~Bilan()
    {
        std::printf("bilan : %zu charges lues, la plus grande %zu octets ; refus : syntaxe %zu, profondeur %zu, "
                    "valeurs %zu, propriétés %zu, clé %zu, vocabulaire %zu, nombre %zu, moins %zu\n",
                    lus, chargeMax, refus[1], refus[2], refus[3], refus[4], refus[5], refus[6], refus[7], refus[8]);
    }
} bilan;

void verifier(bool condition)
{
    if (! condition)
        __builtin_trap();
}

// Values and depth of an accepted reading, counted again from the result.
void mesurer(const juce::var& v, int profondeur, int& valeurs, int& profondeurMax)
{
    ++valeurs;
    if (v.isArray() || v.isObject())
        profondeurMax = std::max(profondeurMax, profondeur + 1);
    if (const auto* tableau = v.getArray())
        for (const auto& e : *tableau)
            mesurer(e, profondeur + 1, valeurs, profondeurMax);
    else if (auto* o = v.getDynamicObject())
        for (const auto& p : o->getProperties())
            mesurer(p.value, profondeur + 1, valeurs, profondeurMax);
}

void lireCharge(const std::string& charge, Instance& instance, double& maintenant)
{
    bilan.lus++;
    bilan.chargeMax = std::max(bilan.chargeMax, charge.size());
    const std::size_t n = std::min(charge.size(), (std::size_t) (std::find(charge.begin(), charge.end(), '\0') - charge.begin()));
    if (n > 0 && utf8Valide(charge.data(), n))
    {
        const auto texte = juce::String::fromUTF8(charge.data(), (int) n);
        // A fresh vocabulary, so that earlier inputs never decide this one.
        Vocabulaire vocabulaire;
        const auto lecture = lireJson(texte, vocabulaire);
        bilan.refus[(int) lecture.refus]++;
        if (lecture.refus == RefusJson::aucun)
        {
            int valeurs = 0, profondeur = 0;
            if (! lecture.valeur.isVoid())
                mesurer(lecture.valeur, 0, valeurs, profondeur);
            verifier(valeurs <= VALEURS_JSON_MAX && profondeur <= PROFONDEUR_JSON_MAX);
            verifier(pairs::memeJson(lecture.valeur, juce::JSON::parse(texte)));
        }
        else
        {
            verifier(lecture.valeur.isVoid());
            // Refused as not JSON: the framework, which reads the same way
            // up to the same point, refuses it too (and goes no deeper).
            if (lecture.refus == RefusJson::syntaxe)
                verifier(juce::JSON::parse(texte).isVoid());
        }
    }
    classer(instance, messageDepuisCharge(charge.data(), charge.size()), maintenant);
    maintenant += 1.0;
}

std::string deplier(const std::uint8_t* d, std::size_t taille)
{
    if (taille < 5)
        return {};
    const std::size_t fois = ((std::size_t) d[1] | ((std::size_t) d[2] << 8)) * (1 + (d[0] & 3u));
    const std::size_t lPrefixe = std::min<std::size_t>(d[3], taille - 5);
    const std::size_t lUnite = std::max<std::size_t>(1, std::min<std::size_t>(d[4], taille - 5 - lPrefixe));
    if (5 + lPrefixe + lUnite > taille)
        return {};
    const char* c = reinterpret_cast<const char*>(d + 5);
    std::string charge(c, lPrefixe);
    const std::string unite(c + lPrefixe, lUnite);
    for (std::size_t i = 0; i < fois && charge.size() + lUnite <= (std::size_t) CHARGE_MAX; ++i)
        charge += unite;
    charge.append(c + lPrefixe + lUnite, taille - 5 - lPrefixe - lUnite);
    charge.resize(std::min(charge.size(), (std::size_t) CHARGE_MAX));
    return charge;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    if (taille == 0)
        return 0;
    Instance instance;
    double maintenant = 1000.0;

    if ((donnees[0] & 0x80u) != 0)
    {
        const auto charge = deplier(donnees, taille);
        if (! charge.empty())
        {
            // Through the frame reader in one piece, as a socket may deliver it.
            LecteurTrames lecteur;
            const auto flux = trame(charge);
            std::size_t recues = 0;
            lecteur.pousser(flux.data(), flux.size(),
                            [&](std::string&& c)
                            {
                                verifier(c == charge);
                                ++recues;
                                lireCharge(c, instance, maintenant);
                            });
            verifier(recues == 1);
        }
        (void) chargeDe(instance.dernierMessage);
        return 0;
    }

    const std::size_t morceau = 1 + donnees[0] % 97;
    const char* flux = reinterpret_cast<const char*>(donnees + 1);
    const std::size_t longueur = taille - 1;
    LecteurTrames lecteur;
    const auto recevoir = [&](std::string&& charge)
    {
        verifier(! charge.empty() && charge.size() <= (std::size_t) CHARGE_MAX);
        // The same payload framed again reads back unchanged.
        LecteurTrames relecture;
        std::size_t relues = 0;
        const auto encore = trame(charge);
        relecture.pousser(encore.data(), encore.size(),
                          [&](std::string&& c)
                          {
                              verifier(c == charge);
                              ++relues;
                          });
        verifier(relues == 1);
        lireCharge(charge, instance, maintenant);
    };
    for (std::size_t i = 0; i < longueur; i += morceau)
        if (! lecteur.pousser(flux + i, std::min(morceau, longueur - i), recevoir))
            break;
    // A filed message can always be written back out.
    (void) chargeDe(instance.dernierMessage);
    return 0;
}
