/*
 * Supplies the factory parameter list of a product, picked by its catalogue name. Short products
 * are written as one table in the lookup itself; the longer ones have a builder each, two of which
 * add numbered parameters in a loop. Each call builds a new vector, so a caller can change its
 * copy without touching the factory values another call returns. Nothing here checks a row, so its
 * range, raw value and step count must agree as written.
 */
#include "studio/Produits.h"

#include "reseau/Catalogue.h"

namespace studio
{

namespace cat = tirvane::reseau::catalogue;

namespace
{
// One table row, in the order the braces below rely on: id, minimum, maximum, raw value, then the
// step count.
struct Usine
{
    const char* id;
    double minimum, maximum, brut;
    // 0 marks a continuous parameter. Otherwise it counts the positions, both ends included: a 0
    // to 1 switch has 2, and a 0 to 13 choice has 14.
    int pas = 0;
};

// Turns rows into parameters in table order. The id is given twice because it fills the first two
// fields, so these parameters have no separate label.
std::vector<pairs::ParametreFrere> liste(std::initializer_list<Usine> usine)
{
    std::vector<pairs::ParametreFrere> p;
    for (const auto& u : usine)
        p.push_back({ u.id, u.id, u.minimum, u.maximum, u.brut, u.pas });
    return p;
}

// Switches and choices carry their step count as a fifth value; rows with four values are
// continuous. `penteBas` starts on index 1, the second of its four positions.
std::vector<pairs::ParametreFrere> nuvorel()
{
    return liste({ { "volume", -48, 12, 0 },         { "coupeBas", 20, 1000, 20 },     { "penteBas", 0, 3, 1, 4 },
                   { "cloche1Freq", 20, 20000, 250 }, { "cloche1Gain", -18, 18, 0 },   { "cloche1Q", 0.1, 10, 1 },
                   { "cloche2Freq", 20, 20000, 1000 }, { "cloche2Gain", -18, 18, 0 },  { "cloche2Q", 0.1, 10, 1 },
                   { "aiguFreq", 1000, 20000, 8000 }, { "aiguGain", -18, 18, 0 },      { "compActif", 0, 1, 0, 2 },
                   { "compSeuil", -60, 0, -18 },      { "compRatio", 1, 20, 4 },       { "compAttaque", 0.1, 200, 10 },
                   { "compRelache", 10, 2000, 120 },  { "compGain", -12, 24, 0 },      { "compMix", 0, 100, 100 },
                   { "cloche1Dyn", 0, 1, 0, 2 },      { "cloche2Dyn", 0, 1, 0, 2 },    { "pan", -100, 100, 0 },
                   { "graveFreq", 20, 500, 55 },      { "graveGain", -18, 18, 0 },     { "cloche3Freq", 20, 20000, 100 },
                   { "cloche3Gain", -18, 18, 0 },     { "cloche3Q", 0.1, 10, 1 },      { "instrument", 0, 13, 0, 14 } });
}

// Three global parameters, seven for each of four bands, then one more: 32 in all. Band ids end in
// the band number, counted from 1, as in `seuil1` to `seuil4`.
std::vector<pairs::ParametreFrere> splinor()
{
    // Indexed by band number minus one: band 1 starts with attack 25 and release 250, band 4 with
    // 4 and 80. Changing the number of bands means resizing both tables and the loop bound
    // together.
    static constexpr double ATTAQUE[4] = { 25, 15, 8, 4 };
    static constexpr double RELACHE[4] = { 250, 180, 120, 80 };
    auto p = liste({ { "mix", 0, 100, 100 }, { "sortie", -24, 24, 0 }, { "delta", 0, 1, 0, 2 } });
    for (int b = 1; b <= 4; ++b)
    {
        const juce::String n(b);
        // These rows bypass `liste`, so the id is repeated by hand and the final 0 or 2 is the
        // step count.
        p.push_back({ "seuil" + n, "seuil" + n, -60, 0, 0, 0 });
        p.push_back({ "ratio" + n, "ratio" + n, 1, 20, 2, 0 });
        p.push_back({ "attaque" + n, "attaque" + n, 0.1, 500, ATTAQUE[b - 1], 0 });
        p.push_back({ "relache" + n, "relache" + n, 10, 2000, RELACHE[b - 1], 0 });
        p.push_back({ "gain" + n, "gain" + n, -24, 24, 0, 0 });
        p.push_back({ "solo" + n, "solo" + n, 0, 1, 0, 2 });
        p.push_back({ "bypass" + n, "bypass" + n, 0, 1, 0, 2 });
    }
    // One of its own beyond the bands': how hard its listening may hold the peaks.
    p.push_back({ "profondeur", "profondeur", 0, 100, 0, 0 });
    return p;
}

// Four settings followed by twelve note switches, `n0` to `n11`. The notes count from 0, unlike
// the bands above, and all start switched on.
std::vector<pairs::ParametreFrere> pitrov()
{
    auto p = liste({ { "tonique", 0, 11, 0, 12 }, { "gamme", 0, 9, 0, 10 }, { "vitesse", 0, 400, 20 }, { "humanize", 0, 100, 0 } });
    for (int note = 0; note < 12; ++note)
        p.push_back({ "n" + juce::String(note), "n" + juce::String(note), 0, 1, 1, 2 });
    return p;
}
} // namespace

// Names are compared exactly, and the first match returns. An empty or unknown name reaches the
// last line, so the result is never empty. An id can mean different ranges in different products,
// so a raw value should be read against its own product's row.
std::vector<pairs::ParametreFrere> parametresUsine(const juce::String& produit)
{
    if (produit == cat::NUVOREL)
        return nuvorel();
    if (produit == cat::SPLINOR)
        return splinor();
    if (produit == cat::PITROV)
        return pitrov();
    if (produit == cat::RESQUIN)
        return liste({ { "mode", 0, 1, 1, 2 }, { "resonances", 0, 100, 50 }, { "bas", 20, 20000, 150 }, { "haut", 20, 20000, 20000 },
                       { "retrait", 0, 1, 0, 2 } });
    // For the choices the raw value is an index, not a quantity: `attack` at 4 is the fifth of six
    // positions, and `ratio` at 0 is the first of three.
    if (produit == cat::GLORVIN)
        // ratio, attack, release and scHpf are choices (Frere.cpp says which).
        return liste({ { "threshold", -40, 6, -10 }, { "ratio", 0, 2, 0, 3 }, { "attack", 0, 5, 4, 6 }, { "release", 0, 4, 1, 5 },
                       { "makeUp", -12, 24, 0 }, { "mix", 0, 100, 100 }, { "scHpf", 0, 3, 0, 4 } });
    if (produit == cat::CRESTOK)
        return liste({ { "entree", 0, 24, 0 }, { "plafond", -12, 0, -1 }, { "caractere", 0, 100, 50 }, { "douceur", 0, 100, 30 },
                       { "delta", 0, 1, 0, 2 } });
    // The three cuts start in rising order, 120, 800 and 5000, but their ranges overlap, so the
    // ranges alone do not keep that order.
    if (produit == cat::SPANVEL)
        return liste({ { "coupe1", 20, 1000, 120 }, { "coupe2", 200, 5000, 800 }, { "coupe3", 1000, 16000, 5000 }, { "elargir1", 0, 100, 0 },
                       { "elargir2", 0, 100, 0 }, { "elargir3", 0, 100, 0 }, { "elargir4", 0, 100, 0 }, { "mono1", 0, 100, 0 },
                       { "mono2", 0, 100, 0 }, { "mono3", 0, 100, 0 }, { "mono4", 0, 100, 0 } });
    // `relache` runs from 0.01 to 2 here, while the same id runs from 1 to 2000 in the GATREL
    // list.
    if (produit == cat::LUMBREL)
        return liste({ { "mode", 0, 2, 0, 3 }, { "compression", 0, 1, 0, 2 }, { "ratio", 1, 20, 3 }, { "attaque", 0.1, 100, 10 },
                       { "relache", 0.01, 2, 0.4 }, { "seuil", -60, 0, -24 }, { "gain", -12, 30, 0 }, { "filtre", 20, 500, 80 },
                       { "externe", 0, 1, 0, 2 }, { "mix", 0, 100, 100 } });
    if (produit == cat::SIBRAK)
        return liste({ { "seuil", -60, 0, -20 }, { "frequence", 2000, 16000, 6000 }, { "plage", 0, 24, 6 }, { "mode", 0, 1, 0, 2 },
                       { "ecoute", 0, 1, 0, 2 }, { "sortie", -12, 12, 0 }, { "mix", 0, 100, 100 } });
    if (produit == cat::HUSHVEN)
        return liste({ { "reduction", 0, 40, 12 }, { "sensibilite", 0, 10, 5 }, { "lissage", 0, 100, 50 }, { "ronflement", 0, 2, 0, 3 },
                       { "harmoniques", 1, 12, 6 }, { "adaptatif", 0, 1, 1, 2 }, { "apprendre", 0, 1, 0, 2 }, { "ecoute", 0, 1, 0, 2 },
                       { "mix", 0, 100, 100 }, { "sortie", -12, 12, 0 } });
    // `plage` is negative here, -80 to 0, where SIBRAK's runs from 0 to 24.
    if (produit == cat::GATREL)
        return liste({ { "seuil", -80, 0, -40 }, { "plage", -80, 0, -40 }, { "ratio", 1, 100, 30 }, { "attaque", 0.01, 50, 1 },
                       { "maintien", 0, 500, 30 }, { "relache", 1, 2000, 150 }, { "hysteresis", 0, 20, 4 }, { "anticipation", 0, 10, 2 },
                       { "detection", 0, 1, 0, 2 }, { "hpf", 20, 2000, 20 }, { "lpf", 1000, 20000, 20000 }, { "ecoute", 0, 1, 0, 2 },
                       { "externe", 0, 1, 0, 2 }, { "mix", 0, 100, 100 }, { "sortie", -12, 12, 0 } });
    if (produit == cat::THWAKOR)
        return liste({ { "attaque", -100, 100, 0 }, { "sustain", -100, 100, 0 }, { "vitesse", 0, 100, 60 }, { "focus", 0, 1, 0, 2 },
                       { "sortie", -12, 12, 0 }, { "mix", 0, 100, 100 }, { "clip", 0, 1, 0, 2 } });
    if (produit == cat::FULGRIN)
        return liste({ { "drive", 0, 100, 45 }, { "frequence", 20, 500, 110 }, { "harmoniques", -30, 12, -30 }, { "caractere", 0, 100, 30 },
                       { "sub", -30, 12, 0 }, { "ton", 500, 16000, 4000 }, { "sortie", -12, 12, 0 }, { "mix", 0, 100, 100 } });
    return liste({ { "mix", 0, 100, 100 }, { "sortie", -12, 12, 0 } });
}

} // namespace studio
