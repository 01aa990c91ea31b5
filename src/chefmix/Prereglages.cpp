/*
 * Holds tables of sibling settings and uses them to tell whether a sibling still sits on its
 * factory values and which values it takes while tracks are listened to. The DeLui methods compare
 * live values, read through brut, with a factory list. roleDEcoute and roleResquin send nothing
 * themselves: they return a Role, whose values reglerRoles and reglerResquin save and write.
 * reglerRoles asks the DeLui methods first, and a sibling they report as changed gets no role.
 */
#include "chefmix/Freres.h"
#include "reseau/Catalogue.h"

// What the conductor knows of each sibling's values: the role it takes for
// the listening pass, and its factory settings. A gate, denoiser or
// multiband that left its factory settings belongs to the user: the
// conductor leaves it alone.

using tirvane::mixauto::Famille;
using tirvane::mixauto::Intensite;
namespace catalogue = tirvane::reseau::catalogue;

namespace
{

// "resonances" of the resonance sibling, by family (the bus has none).
constexpr float RESONANCES[] = { 30, 40, 40, 30, 25, 60, 55, 50, 45, 35, 45, 45 };

constexpr float ATTAQUE_SPLINOR[] = { 25, 15, 8, 4 };
constexpr float RELACHE_SPLINOR[] = { 250, 180, 120, 80 };

using Usine = std::vector<std::pair<juce::String, float>>;

// Each id here must be one the sibling publishes: horsUsine counts a missing value as a change, so
// a misspelt id would make every Gatrel look adjusted by the user and keep it out of the listening
// roles. Only lpf, at 20000, gets the wide tolerance.
const Usine ORIGINE_GATREL = {
    { "seuil", -40 }, { "plage", -40 },   { "ratio", 30 },     { "attaque", 1 },  { "maintien", 30 },
    { "relache", 150 }, { "hysteresis", 4 }, { "anticipation", 2 }, { "detection", 0 }, { "hpf", 20 },
    { "lpf", 20000 }, { "ecoute", 0 },    { "externe", 0 },    { "mix", 100 },    { "sortie", 0 },
};

const Usine ORIGINE_HUSHVEN = {
    { "reduction", 12 }, { "sensibilite", 5 }, { "lissage", 50 }, { "ronflement", 0 }, { "harmoniques", 6 },
    { "adaptatif", 1 },  { "apprendre", 0 },   { "ecoute", 0 },   { "mix", 100 },      { "sortie", 0 },
};

// Builds 31 entries: three global ones, then seven for each of four bands, with the band number
// appended to the id. Band 1 has attaque1 at 25 and relache1 at 250; band 4 has attaque4 at 4 and
// relache4 at 80.
Usine origineSplinor()
{
    Usine u = { { "mix", 100 }, { "sortie", 0 }, { "delta", 0 } };
    for (int b = 0; b < 4; ++b)
    {
        const juce::String bande(b + 1);
        for (const auto& [id, valeur] : Usine { { "seuil", 0 }, { "ratio", 2 }, { "gain", 0 }, { "attaque", ATTAQUE_SPLINOR[b] },
                                               { "relache", RELACHE_SPLINOR[b] }, { "solo", 0 }, { "bypass", 0 } })
            u.push_back({ id + bande, valeur });
    }
    return u;
}

using chefmix::estVoix;

// True at the first value that is not published or lies beyond the
// tolerance: 0.05, or 1.0 for a value above 1000 in magnitude (a frequency
// in Hz, shown and stored to the hertz).
bool horsUsine(const ChefMix& chef, int numero, const Usine& usine)
{
    for (const auto& [id, origine] : usine)
    {
        // NaN is the default because it equals no real setting: a fallback of 0 would pass for an
        // untouched value wherever the factory value is 0.
        const float v = chef.brut(numero, id, std::numeric_limits<float>::quiet_NaN());
        const double tolerance = std::abs(origine) > 1000.0f ? 1.0 : 0.05;
        // The finite test is needed because a greater-than comparison with NaN is false, so an
        // unpublished value would otherwise count as unchanged. For an origin of 20000, 20000.8
        // passes and 20001.5 does not; for 30, 30.04 passes and 30.1 does not.
        if (!std::isfinite(v) || std::abs((double) v - (double) origine) > tolerance)
            return true;
    }
    return false;
}

} // namespace

bool ChefMix::splinorDeLui(int numero) const
{
    static const Usine origine = origineSplinor();
    return horsUsine(*this, numero, origine);
}

bool ChefMix::debruiteurDeLui(int numero) const { return horsUsine(*this, numero, ORIGINE_HUSHVEN); }

bool ChefMix::gatrelDeLui(int numero) const { return horsUsine(*this, numero, ORIGINE_GATREL); }

// A product with no branch here yields no values, and reglerRoles skips an empty list. Otherwise
// it sets the role only if every id in the list has a value to go back to, so adding an id the
// sibling does not publish would block the whole role.
ChefMix::Role ChefMix::roleDEcoute(const juce::String& produit, Famille f, Intensite intensite, bool tom)
{
    // Scales only the Thwakor amounts: a kick's attaque becomes 15, 30 or 45 and its sustain -7.5,
    // -15 or -22.5. Sibrak and Fulgrin pick their own three steps.
    const float j = intensite == Intensite::Leger ? 0.5f : intensite == Intensite::Normal ? 1.0f : 1.5f;
    const bool voix = estVoix(f);
    Role r;
    auto& p = r.reglages;
    if (produit == catalogue::GATREL)
    {
        // The gate is asked to listen only when instrument is filled: for a family that is neither
        // voice nor snare, on a track that is no tom, it stays empty and reglerRoles sends no
        // request.
        p = { { "mix", 0.0f } };
        r.instrument = voix                       ? catalogue::INSTRUMENT_VOIX
                       : f == Famille::CaisseClaire ? catalogue::INSTRUMENT_CAISSE
                       : tom                        ? catalogue::INSTRUMENT_TOM
                                                    : "";
    }
    else if (produit == catalogue::HUSHVEN)
        p = { { "reduction", 0.0f }, { "ronflement", 0.0f } };
    else if (produit == catalogue::SPLINOR || produit == catalogue::GLORVIN)
        p = { { "mix", 0.0f } };
    else if (produit == catalogue::CRESTOK)
        p = { { "entree", 0.0f }, { "plafond", 0.0f }, { "delta", 0.0f } };
    else if (produit == catalogue::LUMBREL)
        p = voix ? decltype(r.reglages) { { "mode", 1.0f }, { "compression", 1.0f }, { "ratio", 3.0f }, { "attaque", 10.0f },
                                          { "relache", 0.4f }, { "seuil", -24.0f }, { "gain", 0.0f }, { "filtre", 80.0f },
                                          { "externe", 0.0f }, { "mix", 100.0f } }
                 : decltype(r.reglages) { { "mix", 0.0f } };
    else if (produit == catalogue::SIBRAK)
        p = voix ? decltype(r.reglages) { { "seuil", -20.0f }, { "frequence", 6000.0f }, { "plage", intensite == Intensite::Leger ? 5.0f : intensite == Intensite::Normal ? 8.0f : 10.0f },
                                          { "mode", 0.0f }, { "ecoute", 0.0f }, { "sortie", 0.0f }, { "mix", 100.0f } }
                 : decltype(r.reglages) { { "plage", 0.0f }, { "ecoute", 0.0f } };
    else if (produit == catalogue::THWAKOR)
    {
        if (f == Famille::Kick)
            p = { { "attaque", 30 * j }, { "sustain", -15 * j }, { "vitesse", 60.0f }, { "focus", 1.0f },
                  { "sortie", 0.0f }, { "mix", 100.0f }, { "clip", 0.0f } };
        else if (f == Famille::CaisseClaire)
            p = { { "attaque", 25 * j }, { "sustain", -10 * j }, { "vitesse", 70.0f }, { "focus", 0.0f },
                  { "sortie", 0.0f }, { "mix", 100.0f }, { "clip", 0.0f } };
        else if (f == Famille::Batterie)
            p = { { "attaque", 15 * j }, { "sustain", 0.0f }, { "vitesse", 60.0f }, { "focus", 0.0f },
                  { "sortie", 0.0f }, { "mix", 100.0f }, { "clip", 0.0f } };
        else
            p = { { "attaque", 0.0f }, { "sustain", 0.0f }, { "sortie", 0.0f } };
    }
    else if (produit == catalogue::FULGRIN)
        p = f == Famille::Basse || f == Famille::Sub
                ? decltype(r.reglages) { { "drive", 45.0f }, { "frequence", 110.0f }, { "harmoniques", intensite == Intensite::Leger ? -8.0f : intensite == Intensite::Normal ? -4.0f : 0.0f },
                                         { "caractere", 30.0f }, { "sub", 0.0f }, { "ton", 4000.0f }, { "sortie", 0.0f }, { "mix", 100.0f } }
                : decltype(r.reglages) { { "harmoniques", -30.0f }, { "sub", 0.0f }, { "sortie", 0.0f } };
    else if (produit == catalogue::SPANVEL)
    {
        // The lows of a kick or a bass are heard in mono, as the mix will have them.
        const bool grave = f == Famille::Kick || f == Famille::Basse || f == Famille::Sub;
        p = { { "coupe1", 120.0f }, { "elargir1", 0.0f }, { "mono1", grave ? 100.0f : 0.0f }, { "elargir2", 0.0f }, { "mono2", 0.0f },
              { "elargir3", 0.0f }, { "mono3", 0.0f }, { "elargir4", 0.0f }, { "mono4", 0.0f } };
    }
    return r;
}

// The family's enum value is the index into RESONANCES, so the table must keep the enum's order. A
// family outside its twelve entries gets an empty role, and reglerResquin then has nothing to
// write.
ChefMix::Role ChefMix::roleResquin(Famille f)
{
    const int k = (int) f;
    if (k < 0 || k >= (int) std::size(RESONANCES))
        return {};
    const float bas = f == Famille::Voix ? 100.0f : f == Famille::Effets ? 200.0f : f == Famille::Charley ? 2000.0f : 150.0f;
    return { { { "mode", estVoix(f) ? 0.0f : 1.0f },
               { "resonances", RESONANCES[k] },
               { "bas", bas },
               { "haut", 20000.0f },
               { "retrait", 0.0f } },
             {} };
}

