// What a track plays over the time it was heard: a sibling's readings along a
// looped song, each place counted once; a later reading set against the same
// place; and a track's level brought to the analyser's scale from the windows
// both heard while it played alone.

#include "chefmix/LectureSolo.h"
#include "chefmix/Parcours.h"
#include "chefmix/VolumesPistes.h"
#include "mixauto/Proposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using chefmix::MesuresFrere;

constexpr double BOUCLE_S = 8.0;
const std::array<double, 6> PLATES = { -7.78, -7.78, -7.78, -7.78, -7.78, -7.78 }; // six equal shares

// A part that plays softly for half the loop and 8 dB louder for the other
// half (LUFS at each place), and a tom that plays 1 s of the 8 and is silent
// elsewhere.
double sections(double t) { return std::fmod(t, BOUCLE_S) < 4.0 ? -30.0 : -22.0; }
double tom(double t) { return std::fmod(t, BOUCLE_S) >= 7.0 ? -20.0 : -200.0; }

MesuresFrere lecture(double lufs, double secondes, double crete = -10.0, std::array<double, 6> bandes = PLATES)
{
    MesuresFrere m;
    m.lufs = lufs;
    m.secondes = secondes;
    m.crete = crete;
    m.bandes = bandes;
    return m;
}

// The pass: a reading every 100 ms from `debut` for `duree` seconds of a
// looped song, `gain` dB on everything; each in the middle of its place.
chefmix::Parcours passe(const std::function<double(double)>& sonie, double debut, double duree, double gain = 0.0)
{
    chefmix::Parcours p;
    for (int k = 0; k < (int) std::lround(duree * 10.0); ++k)
    {
        const double position = std::fmod(debut + 0.05 + 0.1 * k, BOUCLE_S);
        p.prendre(lecture(sonie(position) + gain, 0.1 * k), position);
    }
    return p;
}

double enDb(double puissance) { return 10.0 * std::log10(puissance); }

// The unweighted level of a reading of this loudness in six equal zones.
double rms(double lufs)
{
    tirvane::Mesures m;
    m.valide = m.bandesValides = true;
    m.lufs = lufs;
    std::copy(PLATES.begin(), PLATES.end(), m.bandes);
    return tirvane::mixauto::niveauRms(m);
}
} // namespace

// The level over the song does not depend on where the pass started nor on
// how many turns of the loop it heard: each place counts once. A plain mean
// over time would weigh the places heard one more time.
TEST(Parcours, ChaquePlaceCompteUneFois)
{
    const double reference = enDb(passe(sections, 0.0, 48.0).puissance());
    for (const double debut : { 0.0, 1.3, 2.7, 5.9 })
        for (const double duree : { 10.0, 13.5, 21.0 })
        {
            EXPECT_NEAR(enDb(passe(sections, debut, duree).puissance()), reference, 0.05) << debut << " " << duree;
            EXPECT_NEAR(enDb(passe(tom, debut, duree).puissance()), enDb(passe(tom, 0.0, 48.0).puissance()), 0.05);
        }
    // The soft half and the loud half, weighed alike; the tom's silence counts.
    EXPECT_NEAR(reference, rms(enDb(0.5 * (std::pow(10.0, -3.0) + std::pow(10.0, -2.2)))), 0.01);
    EXPECT_LT(enDb(passe(tom, 0.0, 48.0).puissance()), enDb(passe(tom, 0.0, 48.0).a(7.5)->puissance) - 8.0);
}

// A round that reads a few places after a 3 dB move measures 3 dB, whatever
// the music does there; silence on both sides says nothing; without places,
// the round's mean stands against the song's.
TEST(Parcours, UnTourSeMesureALaMemePlace)
{
    const auto pass = passe(sections, 0.0, 30.0);
    const auto toms = passe(tom, 0.0, 30.0);
    const auto tour = [](const std::function<double(double)>& sonie, std::vector<double> places, double gain, bool placees) {
        std::vector<chefmix::LectureDatee> l;
        for (const double p : places)
            l.push_back(*chefmix::dater(lecture(sonie(p) + gain, 0.0, -10.0 + gain),
                                        placees ? std::optional<double>(p) : std::nullopt));
        return l;
    };

    struct Cas
    {
        const char* nom;
        const chefmix::Parcours& parcours;
        std::function<double(double)> sonie;
        std::vector<double> places;
        bool placees;
        std::optional<double> attendu;
    };
    const Cas cas[] = {
        { "dansLaPartieDouce", pass, sections, { 0.5, 0.85, 1.2, 1.55 }, true, 3.0 },
        { "aCheval", pass, sections, { 3.35, 3.7, 4.05, 4.4 }, true, 3.0 },
        { "leTomQuiJoue", toms, tom, { 7.1, 7.45, 7.8 }, true, 3.0 },
        { "leTomEntreSesFills", toms, tom, { 2.0, 2.35, 2.7, 3.05 }, true, std::nullopt },
        // Without places the music's movement is all there is to compare:
        // the soft half read against the whole song.
        { "sansPlace", pass, sections, { 0.5, 0.85, 1.2, 1.55 }, false, rms(-30.0 + 3.0) - enDb(pass.puissance()) },
    };
    for (const auto& c : cas)
    {
        const auto e = chefmix::ecartAuParcours(c.parcours, tour(c.sonie, c.places, 3.0, c.placees));
        ASSERT_EQ(e.puissance.has_value(), c.attendu.has_value()) << c.nom;
        if (c.attendu)
        {
            EXPECT_NEAR(*e.puissance, *c.attendu, 0.05) << c.nom;
        }
        for (const double z : e.zones)
        {
            EXPECT_NEAR(z, 0.0, 1e-6) << c.nom;
        }
        if (c.placees)
        {
            ASSERT_TRUE(e.crete.has_value()) << c.nom;
            EXPECT_NEAR(*e.crete, 3.0, 1e-9) << c.nom;
        }
    }
}

namespace
{
// The solo: the analyser's short-term windows over `fenetres` places of the
// loop, heard at the fader and with the meter's offset, against the
// sibling's reading of the same 3 s.
chefmix::LectureSolo solo(const std::function<double(double)>& sonie, std::vector<double> fins, double versLeMix)
{
    chefmix::LectureSolo l;
    double secondes = 100.0;
    for (const double fin : fins)
    {
        // The sibling's 3 s ending there, and the analyser's.
        double p = 0.0;
        for (double t = fin - 3.0; t < fin - 1e-9; t += 0.1)
            p += std::pow(10.0, sonie(t + BOUCLE_S) / 10.0) / 30.0;
        const double lufs = 10.0 * std::log10(std::max(1e-20, p));
        l.prendre(lecture(lufs, secondes += 0.1, -10.0));
        l.apparier(lufs + versLeMix);
    }
    return l;
}

tirvane::Mesures soloMesure(double lufs)
{
    tirvane::Mesures m;
    m.valide = m.bandesValides = true;
    m.lufs = lufs;
    m.crete = -4.0;
    std::copy(PLATES.begin(), PLATES.end(), m.bandes);
    return m;
}
} // namespace

// The same track with the solo's windows caught anywhere in the loop gets the
// same level, on the analyser's scale (the meter's offset and the fader
// cancel); a solo that caught none of the tom's fill gets the level it gets
// when it caught one, by its fader.
TEST(Parcours, LeNiveauNeDependPasDeCeQueLeSoloAAttrape)
{
    constexpr double FADER = -6.0, METRE = -3.0;
    const auto pass = passe(sections, 0.0, 40.0);
    const auto niveau = [&](double debut) {
        const auto l = solo(sections, { debut + 3.0, debut + 4.02 }, FADER + METRE);
        return tirvane::mixauto::niveauRms(chefmix::mesureAuLongCours(soloMesure(sections(debut + 2.0) + FADER), &l, pass, FADER));
    };
    const double attendu = enDb(pass.puissance()) + FADER + METRE;
    for (const double debut : { 0.0, 1.0, 2.5, 4.0, 5.5, 7.0 })
        EXPECT_NEAR(niveau(debut), attendu, 0.05) << debut;

    const auto toms = passe(tom, 0.0, 40.0);
    const auto attrape = solo(tom, { 9.0, 10.02 }, FADER);
    const auto manque = solo(tom, { 11.0, 12.02 }, FADER);
    ASSERT_FALSE(manque.versLeMix().has_value());
    const auto avec = chefmix::mesureAuLongCours(soloMesure(-20.0 + FADER), &attrape, toms, FADER);
    const auto sans = chefmix::mesureAuLongCours(tirvane::Mesures {}, &manque, toms, FADER);
    ASSERT_TRUE(sans.valide && sans.bandesValides);
    EXPECT_NEAR(tirvane::mixauto::niveauRms(sans), tirvane::mixauto::niveauRms(avec), 0.05);
    // Nothing heard along the pass: the solo stays what it was.
    EXPECT_FALSE(chefmix::mesureAuLongCours(tirvane::Mesures {}, &manque, chefmix::Parcours {}, FADER).valide);
}
