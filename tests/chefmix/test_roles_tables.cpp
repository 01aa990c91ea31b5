// The listening roles as tables: what each sibling is set to for the
// listening pass, by product, the track's family and the intensity.

#include "chefmix/ChefMix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tirvane::mixauto::Famille;
using tirvane::mixauto::Intensite;
using Reglages = std::vector<std::pair<const char*, float>>;

// One row of the table: the four arguments given to `roleDEcoute`, then the settings and the
// instrument it must return for them. A new row needs no new test code.
struct CasRole
{
    // Becomes the gtest case name, so it must be unique in the table and hold just letters, digits
    // and underscores.
    const char* nom;
    const char* produit;
    Famille famille;
    Intensite intensite;
    // Passed apart from the family, which still comes first: with `Autre` it gives "tom", but with
    // `Voix` the expected instrument stays "voix".
    bool tom;
    // The whole list in the order the role returns it. An extra, missing or moved setting fails
    // the case, and `{}` means the role must set nothing.
    Reglages attendus;
    const char* instrument;
};

// These shared lists must stay above `CAS_ROLES`: objects at namespace scope are initialised in
// the order they are defined, and the table copies them while it is being built.
const Reglages THWAKOR_AILLEURS = { { "attaque", 0 }, { "sustain", 0 }, { "sortie", 0 } };
const Reglages FULGRIN_AILLEURS = { { "harmoniques", -30 }, { "sub", 0 }, { "sortie", 0 } };
// Expected for both `Voix` at `Leger` and `Choeurs` at `Fort`, so neither the choice of voice
// family nor the intensity may alter these values.
const Reglages LUMBREL_VOIX = { { "mode", 1 }, { "compression", 1 }, { "ratio", 3 }, { "attaque", 10 }, { "relache", 0.4f },
                                { "seuil", -24 }, { "gain", 0 }, { "filtre", 80 }, { "externe", 0 }, { "mix", 100 } };

// Just `plage` follows the intensity: 5, 8, then 10. It is not a plain scaling, since half and one
// and a half times 8 would give 4 and 12.
Reglages sibrakVoix(float plage)
{
    return { { "seuil", -20 }, { "frequence", 6000 }, { "plage", plage }, { "mode", 0 }, { "ecoute", 0 }, { "sortie", 0 }, { "mix", 100 } };
}

// The table scales `attaque` and `sustain` by intensity, while `vitesse` and `focus` stay with the
// family. For a kick, 30 and -15 at `Normal` become 15 and -7.5 at `Leger` (half), and 45 and
// -22.5 at `Fort` (one and a half times).
Reglages thwakor(float attaque, float sustain, float vitesse, float focus)
{
    return { { "attaque", attaque }, { "sustain", sustain }, { "vitesse", vitesse }, { "focus", focus },
             { "sortie", 0 },        { "mix", 100 },         { "clip", 0 } };
}

// Intensity moves `harmoniques` in steps of 4, from -8 through -4 to 0, and leaves the drive at
// 45. The kick does not use this list but the shorter `FULGRIN_AILLEURS`.
Reglages fulgrinGraves(float harmoniques)
{
    return { { "drive", 45 }, { "frequence", 110 }, { "harmoniques", harmoniques }, { "caractere", 30 },
             { "sub", 0 },    { "ton", 4000 },      { "sortie", 0 },                { "mix", 100 } };
}

// `mono1` is 100 for kick, bass and sub and 0 for the voice; the other settings are the same for
// these four families.
Reglages spanvel(float mono1)
{
    return { { "coupe1", 120 }, { "elargir1", 0 }, { "mono1", mono1 }, { "elargir2", 0 }, { "mono2", 0 },
             { "elargir3", 0 }, { "mono3", 0 },    { "elargir4", 0 },  { "mono4", 0 } };
}

const CasRole CAS_ROLES[] = {
    // Gate: neutral while it listens; the instrument it listens for.
    { "gatrel_voix", "Gatrel", Famille::Voix, Intensite::Normal, false, { { "mix", 0 } }, "voix" },
    { "gatrel_choeurs", "Gatrel", Famille::Choeurs, Intensite::Normal, false, { { "mix", 0 } }, "voix" },
    { "gatrel_caisse", "Gatrel", Famille::CaisseClaire, Intensite::Normal, false, { { "mix", 0 } }, "caisse" },
    { "gatrel_tom", "Gatrel", Famille::Autre, Intensite::Normal, true, { { "mix", 0 } }, "tom" },
    { "gatrel_voixNommeeTom", "Gatrel", Famille::Voix, Intensite::Normal, true, { { "mix", 0 } }, "voix" },
    { "gatrel_guitare", "Gatrel", Famille::Solo, Intensite::Normal, false, { { "mix", 0 } }, "" },
    { "hushven", "Hushven", Famille::Voix, Intensite::Normal, false, { { "reduction", 0 }, { "ronflement", 0 } }, "" },
    { "splinor", "Splinor", Famille::Accords, Intensite::Normal, false, { { "mix", 0 } }, "" },
    { "crestok", "Crestok", Famille::Batterie, Intensite::Normal, false, { { "entree", 0 }, { "plafond", 0 }, { "delta", 0 } }, "" },
    { "glorvin", "Glorvin", Famille::Basse, Intensite::Fort, false, { { "mix", 0 } }, "" },
    { "lumbrel_voix", "Lumbrel", Famille::Voix, Intensite::Leger, false, LUMBREL_VOIX, "" },
    { "lumbrel_choeurs", "Lumbrel", Famille::Choeurs, Intensite::Fort, false, LUMBREL_VOIX, "" },
    { "lumbrel_basse", "Lumbrel", Famille::Basse, Intensite::Normal, false, { { "mix", 0 } }, "" },
    { "sibrak_voix_leger", "Sibrak", Famille::Voix, Intensite::Leger, false, sibrakVoix(5), "" },
    { "sibrak_voix_normal", "Sibrak", Famille::Voix, Intensite::Normal, false, sibrakVoix(8), "" },
    { "sibrak_voix_fort", "Sibrak", Famille::Voix, Intensite::Fort, false, sibrakVoix(10), "" },
    { "sibrak_choeurs_fort", "Sibrak", Famille::Choeurs, Intensite::Fort, false, sibrakVoix(10), "" },
    { "sibrak_charley", "Sibrak", Famille::Charley, Intensite::Normal, false, { { "plage", 0 }, { "ecoute", 0 } }, "" },
    { "thwakor_kick_leger", "Thwakor", Famille::Kick, Intensite::Leger, false, thwakor(15, -7.5f, 60, 1), "" },
    { "thwakor_kick_normal", "Thwakor", Famille::Kick, Intensite::Normal, false, thwakor(30, -15, 60, 1), "" },
    { "thwakor_kick_fort", "Thwakor", Famille::Kick, Intensite::Fort, false, thwakor(45, -22.5f, 60, 1), "" },
    { "thwakor_caisse_leger", "Thwakor", Famille::CaisseClaire, Intensite::Leger, false, thwakor(12.5f, -5, 70, 0), "" },
    { "thwakor_caisse_fort", "Thwakor", Famille::CaisseClaire, Intensite::Fort, false, thwakor(37.5f, -15, 70, 0), "" },
    { "thwakor_batterie_normal", "Thwakor", Famille::Batterie, Intensite::Normal, false, thwakor(15, 0, 60, 0), "" },
    { "thwakor_batterie_fort", "Thwakor", Famille::Batterie, Intensite::Fort, false, thwakor(22.5f, 0, 60, 0), "" },
    { "thwakor_basse", "Thwakor", Famille::Basse, Intensite::Fort, false, THWAKOR_AILLEURS, "" },
    { "fulgrin_basse_leger", "Fulgrin", Famille::Basse, Intensite::Leger, false, fulgrinGraves(-8), "" },
    { "fulgrin_basse_normal", "Fulgrin", Famille::Basse, Intensite::Normal, false, fulgrinGraves(-4), "" },
    { "fulgrin_sub_fort", "Fulgrin", Famille::Sub, Intensite::Fort, false, fulgrinGraves(0), "" },
    { "fulgrin_kick", "Fulgrin", Famille::Kick, Intensite::Normal, false, FULGRIN_AILLEURS, "" },
    { "spanvel_kick", "Spanvel", Famille::Kick, Intensite::Normal, false, spanvel(100), "" },
    { "spanvel_basse", "Spanvel", Famille::Basse, Intensite::Normal, false, spanvel(100), "" },
    { "spanvel_sub", "Spanvel", Famille::Sub, Intensite::Normal, false, spanvel(100), "" },
    { "spanvel_voix", "Spanvel", Famille::Voix, Intensite::Normal, false, spanvel(0), "" },
    // The tuner is only asked to listen; the creative effects and unknown
    // products are never set.
    { "pitrov_voix", "Pitrov", Famille::Voix, Intensite::Normal, false, {}, "" },
    { "drovank", "Drovank", Famille::Effets, Intensite::Normal, false, {}, "" },
    { "inconnu", "Vemrath", Famille::Accords, Intensite::Normal, false, {}, "" },
    { "nuvorel", "Nuvorel", Famille::Voix, Intensite::Normal, false, {}, "" },
};

// Flattens the settings to text so that a failed comparison shows both lists in full. The order is
// kept, which makes it part of what is checked.
std::string texte(const std::vector<std::pair<juce::String, float>>& reglages)
{
    std::string s;
    for (const auto& [id, v] : reglages)
        s += id.toStdString() + "=" + juce::String(v).toStdString() + " ";
    return s;
}

// Must format exactly as the overload above does. Both send the float through `juce::String`, so
// equal values give equal text.
std::string texte(const Reglages& reglages)
{
    std::string s;
    for (const auto& [id, v] : reglages)
        s += std::string(id) + "=" + juce::String(v).toStdString() + " ";
    return s;
}

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of `CasRole`.
// Without it, a failure would print the struct as raw bytes.
void PrintTo(const CasRole& cas, std::ostream* os) { *os << cas.nom; }

class Role : public testing::TestWithParam<CasRole>
{
};

TEST_P(Role, ReglagesEtInstrument)
{
    const auto& cas = GetParam();
    const auto role = ChefMix::roleDEcoute(cas.produit, cas.famille, cas.intensite, cas.tom);
    EXPECT_EQ(texte(role.reglages), texte(cas.attendus));
    // The left side is a `std::string`, so this compares characters and not pointers.
    EXPECT_EQ(role.instrument.toStdString(), cas.instrument);
}

// Names each case after its row instead of its index, as in
// `Ecoute/Role.ReglagesEtInstrument/gatrel_voix`, so that reordering the table does not rename the
// tests.
INSTANTIATE_TEST_SUITE_P(Ecoute, Role, testing::ValuesIn(CAS_ROLES),
                         [](const testing::TestParamInfo<CasRole>& cas) { return std::string(cas.param.nom); });

struct CasResquin
{
    Famille famille;
    // The three values that depend on the family. `mode` is 0 for the two voice families and 1 for
    // the rest.
    float mode, resonances, bas;
};

// A plain `TEST`, run as `Role.ResquinParFamille` without the fixture's parameters. `roleResquin`
// takes the family alone, so intensity plays no part here.
TEST(Role, ResquinParFamille)
{
    const CasResquin cas[] = {
        { Famille::Kick, 1, 30, 150 },    { Famille::CaisseClaire, 1, 40, 150 }, { Famille::Charley, 1, 40, 2000 },
        { Famille::Basse, 1, 30, 150 },   { Famille::Sub, 1, 25, 150 },          { Famille::Voix, 0, 60, 100 },
        { Famille::Choeurs, 0, 55, 150 }, { Famille::Solo, 1, 50, 150 },         { Famille::Accords, 1, 45, 150 },
        { Famille::Effets, 1, 35, 200 },  { Famille::Batterie, 1, 45, 150 },     { Famille::Autre, 1, 45, 150 },
    };
    for (const auto& c : cas)
    {
        const Reglages attendus = { { "mode", c.mode }, { "resonances", c.resonances }, { "bas", c.bas }, { "haut", 20000 }, { "retrait", 0 } };
        // The loop is a single test, so the family's number is added to tell which row failed.
        // `EXPECT_EQ` lets the remaining rows run after a failure.
        EXPECT_EQ(texte(ChefMix::roleResquin(c.famille).reglages), texte(attendus)) << (int) c.famille;
    }
    // The output bus is kept out of the table because the loop expects five settings per family,
    // and here there must be none.
    EXPECT_TRUE(ChefMix::roleResquin(Famille::BusSortie).reglages.empty());
}

} // namespace
