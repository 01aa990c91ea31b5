// Style detection, output track and the tracks that take part.

#include "Fabrique.h"
#include "mixauto/Calcul.h"

#include <gtest/gtest.h>

using namespace tirvane;
using namespace tirvane::mixauto;
using namespace essai;

namespace
{

struct Part
{
    const char* nom;
    Famille famille;
    double part; // share of the total energy
};

// Turns energy shares into loudness, so each case can be written as the proportions that style
// detection weighs.
std::vector<Piste> pistesDeParts(const std::vector<Part>& parts)
{
    std::vector<Piste> pistes;
    for (const Part& p : parts)
        pistes.push_back(piste(p.nom, p.famille, lufsDePart(p.part)));
    return pistes;
}

// n tracks named nom, each holding 5 % of the energy.
void ajouter(std::vector<Part>& parts, int n, const char* nom, Famille f = Famille::Accords)
{
    for (int i = 0; i < n; ++i)
        parts.push_back({ nom, f, 0.05 });
}

// Twenty equal tracks of 5 % make the share of tracks and the share of energy the same: 9 violins
// are 45 % of both.
std::vector<Part> vingtPistes(int orchestre, int guitares)
{
    std::vector<Part> parts;
    ajouter(parts, orchestre, "Violin");
    ajouter(parts, guitares, "Gtr", Famille::Solo);
    ajouter(parts, 20 - orchestre - guitares, "Keys");
    return parts;
}

} // namespace

TEST(Style, DetectionAutomatique)
{
    const auto K = Famille::Kick, S = Famille::Sub, A = Famille::Accords, V = Famille::Voix, B = Famille::BusSortie;
    struct Cas
    {
        const char* quoi;
        std::vector<Part> parts;
        int style;
    };
    // Kick and sub at 40 % together give style 1 or 2: 1 with a track named 808 or voices at 15 %,
    // 2 with voices at 5 %. Without a kick, even 50 % of sub gives 4. Orchestral names give 3 at
    // 40 % of the energy but not at 35 %, and one track out of three is too few even with 40 %.
    // Two guitars lead to 5 where one leaves 4, which is also the answer when nothing counts.
    const Cas cas[] = {
        { "bas fort, 808", { { "Kick", K, 0.2 }, { "808 Sub", S, 0.2 }, { "Keys", A, 0.6 } }, 1 },
        { "bas fort, peu de voix", { { "Kick", K, 0.2 }, { "Sub", S, 0.2 }, { "Keys", A, 0.55 }, { "Vox", V, 0.05 } }, 2 },
        { "bas fort, voix", { { "Kick", K, 0.2 }, { "Sub", S, 0.2 }, { "Keys", A, 0.45 }, { "Vox", V, 0.15 } }, 1 },
        { "bas fort sans kick", { { "Sub", S, 0.5 }, { "Keys", A, 0.5 } }, 4 },
        { "orchestre 45 %", vingtPistes(9, 2), 3 },
        { "orchestre 40 %", vingtPistes(8, 2), 3 },
        { "orchestre 35 %, deux guitares", vingtPistes(7, 2), 5 },
        { "orchestre 35 %, une guitare", vingtPistes(7, 1), 4 },
        { "fl compte", { { "fl", A, 0.5 }, { "Keys", A, 0.5 } }, 3 },
        { "Flute compte", { { "Flute", A, 0.4 }, { "Keys", A, 0.6 } }, 3 },
        { "un tiers ne suffit pas", { { "Flute", A, 0.4 }, { "Keys", A, 0.3 }, { "Pad", A, 0.3 } }, 4 },
        { "Git est une guitare", { { "Git", A, 0.3 }, { "Git 2", A, 0.3 }, { "Keys", A, 0.4 } }, 5 },
        { "nom court", { { "Gt", A, 0.3 }, { "Gtr", A, 0.3 }, { "Keys", A, 0.4 } }, 4 },
        { "voix devant", { { "Kick", K, 0.2 }, { "Keys", A, 0.6 }, { "Vox", V, 0.2 } }, 4 },
        { "kick sans voix", { { "Kick", K, 0.2 }, { "Keys", A, 0.8 } }, 2 },
        { "les bus ne comptent pas", { { "Kick", K, 0.1 }, { "Drum Bus", B, 50.0 }, { "Keys", A, 0.9 } }, 2 },
        { "rien de compté", { { "Master", B, 1.0 } }, 4 },
        { "aucune piste", {}, 4 },
    };
    // Style 0 asks for detection. The mix is left unmeasured, so the answer rests on the tracks
    // alone.
    for (const Cas& c : cas)
        EXPECT_EQ(proposer(pistesDeParts(c.parts), Mesures {}, 1, 0, NAN_, NAN_).style, c.style) << c.quoi;
}

TEST(Style, StyleChoisi)
{
    const auto pistes = pistesDeParts({ { "Kick", Famille::Kick, 0.2 }, { "Keys", Famille::Accords, 0.8 } });
    for (int style = 1; style <= 5; ++style)
        EXPECT_EQ(proposer(pistes, Mesures {}, 1, style, NAN_, NAN_).style, style);
    // A number with no style behind it is read as automatic.
    EXPECT_EQ(proposer(pistes, Mesures {}, 1, 9, NAN_, NAN_).style, 2);
    EXPECT_EQ(proposer(pistes, Mesures {}, 1, -1, NAN_, NAN_).style, 2);
    // A chosen style is kept even with no track to apply it to.
    EXPECT_EQ(proposer({}, Mesures {}, 1, 3, NAN_, NAN_).style, 3);
}

TEST(Sortie, LesNomsDeSortieDansLeurOrdre)
{
    struct Cas
    {
        std::vector<const char*> noms;
        int sortie;
    };
    // The name decides before the position: "Stereo Out" at index 2 beats "Master" at index 1.
    // Between equal names the first track wins. Names that merely contain an output name, such as
    // "Master Bus" or "Stereo Out 2", are not taken, and -1 means no output track.
    const Cas cas[] = {
        { { "Kick", "Master", "Stereo Out" }, 2 },
        { { "ST OUT", "Master" }, 0 },
        { { "Master", "Stereo Output" }, 1 },
        { { "Master", "master" }, 0 },
        { { "Master Bus", "Stereo Out 2", "Out" }, -1 },
        { {}, -1 },
    };
    for (const Cas& c : cas)
    {
        std::vector<Piste> pistes;
        for (const char* nom : c.noms)
            pistes.push_back(piste(nom, familleDuNom(nom), -20));
        EXPECT_EQ(proposer(pistes, Mesures {}, 1, 0, NAN_, NAN_).pisteSortie, c.sortie) << c.noms.size();
    }
}

namespace
{

// Runs only the preparation step, to expose the working flags that a finished proposal does not
// show.
struct Preparation
{
    explicit Preparation(std::vector<Piste> p, Mesures m) : pistes(std::move(p)), mix(m), t(pistes, mix)
    {
        preparer(t, proposition, 1, 0, NAN_, NAN_);
    }

    // pistes and mix must stay declared before t: members are initialised in declaration order,
    // and t is built from these two.
    std::vector<Piste> pistes;
    Mesures mix;
    Travail t;
    Proposition proposition;
};

} // namespace

TEST(PistesActives, NiveauZonesEtFamille)
{
    // The level limit is strict: -60 is out and -59.9 is in. The bus is left out by its family,
    // and the last track has no level at all.
    std::vector<Piste> pistes = {
        piste("A", Famille::Autre, -60.0),  piste("B", Famille::Autre, -59.9),   piste("Bus", Famille::BusSortie, -20),
        piste("C", Famille::Autre, -20.0),  piste("D", Famille::Autre, MOINS_INFINI),
    };
    // C is loud enough at -20, so its missing zones are the one reason left to exclude it.
    pistes[3].mesures.bandesValides = false;
    const Preparation p(pistes, mesure(-10));
    EXPECT_EQ(p.t.active, (std::vector<char> { 0, 1, 0, 0, 0 }));
    EXPECT_EQ(p.t.commeLeMix, (std::vector<char> { 0, 0, 0, 0, 0 }));
}

TEST(PistesActives, UnePisteQuiSonneCommeLeMix)
{
    const Zones mixZones = { -6, -5, -8, -10, -15, -20 };
    const Zones proches = { -8, -4, -9, -7, -14, -22 }; // 1.83 dB apart on average
    // Builds a number of plain tracks plus one copy whose zones are close to the mix, placed last
    // so that back() reads its flags.
    const auto groupe = [&](int autres, double lufsCopie, Famille f = Famille::Autre) {
        std::vector<Piste> pistes;
        for (int i = 0; i < autres; ++i)
            pistes.push_back(piste("Piste", Famille::Accords, -25));
        pistes.push_back(piste("Copie", f, lufsCopie, MOINS_INFINI, proches));
        return Preparation(pistes, mesure(-10, -1, mixZones));
    };
    {
        // Five others and the copy make six tracks, and the copy is exactly 1 dB under the mix at
        // -10: both limits are just met.
        const auto p = groupe(5, -11.0);
        EXPECT_TRUE(p.t.commeLeMix.back());
        EXPECT_FALSE(p.t.active.back());
    }
    // Five counted tracks are too few to tell a bus by its sound.
    EXPECT_TRUE(groupe(4, -11.0).t.active.back());
    // At 1.1 dB under the mix the copy is too quiet to be taken for it.
    EXPECT_FALSE(groupe(5, -11.1).t.commeLeMix.back());
    // A bus is already excluded by its family, so the sound comparison does not mark it.
    EXPECT_FALSE(groupe(5, -11.0, Famille::BusSortie).t.commeLeMix.back());
    {
        // Six tracks identical to the mix in zones would all be marked, but a mix without loudness
        // gives nothing to compare with, so they all stay active.
        std::vector<Piste> pistes(6, piste("Piste", Famille::Accords, -10, MOINS_INFINI, mixZones));
        EXPECT_EQ(Preparation(pistes, Mesures {}).t.active, std::vector<char>(6, 1)) << "mix sans volume";
        // 18 dB in one of six zones averages to 3 dB, enough to clear the mark on this track while
        // the other five keep it.
        pistes.back().mesures.bandes[0] += 18.0; // 3 dB apart on average
        EXPECT_EQ(Preparation(pistes, mesure(-10, -1, mixZones)).t.commeLeMix,
                  (std::vector<char> { 1, 1, 1, 1, 1, 0 }));
    }
}

TEST(PistesActives, LesRemarquesDesPistesLaisseesDeCote)
{
    std::vector<Piste> pistes(7, piste("Piste", Famille::Accords, -25));
    pistes[0] = piste("Kick", Famille::Kick, -20);
    pistes[1] = piste("Copie", Famille::Accords, -10);
    pistes[2] = piste("Silence", Famille::Accords, -70);
    pistes[3] = piste("Bus", Famille::BusSortie, -12);
    pistes.push_back(piste("Stereo Out", Famille::BusSortie, -10));
    const Proposition p = proposer(pistes, mesure(-10), 1, 4, NAN_, NAN_);
    // Must stop the test here, because the next checks index the first three remarks.
    ASSERT_GE(p.remarques.size(), 3u);
    EXPECT_EQ(p.remarques[0],
              "Copie : seule, elle sonne comme le mix entier (sans doute un bus ou une pile), pas touchée");
    // Only the opening is compared: the ending says whether the track follows a common gain, which
    // is not the point here.
    EXPECT_EQ(p.remarques[1].rfind("Silence : muette sur ce passage, ", 0), 0u);
    EXPECT_EQ(p.remarques[2], "Bus : bus / sortie, pas touché");
    // The output track is of the same family as "Bus" but gets no remark of its own.
    for (const std::string& r : p.remarques)
        EXPECT_EQ(r.find("Stereo Out"), std::string::npos) << r;
}

TEST(HorsDesTables, UneFamilleInconnueCompteCommeAutre)
{
    // Pop puts "autre" 6 dB under the kick; these two sit level with it.
    std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -20), piste("X", (Famille) 42, -20),
                                  piste("Y", (Famille) -3, -20) };
    // Values 42 and -3 lie outside the family tables and must be read as "autre" instead of
    // indexing with them. Two tracks level with the kick add up to +3 dB, since doubling the
    // energy is 10 log10(2), about 3.01.
    const Proposition p = proposer(pistes, mesure(-15), 1, 4, NAN_, NAN_);
    ASSERT_EQ(p.reglagesPistes.size(), 3u); // the kick follows the common gain
    const std::string debut = "autres instruments (2 pistes ensemble) à +3 dB RMS du kick, d'habitude -6 en pop";
    for (const Reglage& r : p.reglagesPistes)
        if (r.piste != 0)
        {
            EXPECT_EQ(r.raison.rfind(debut, 0), 0u) << r.raison;
        }
}
