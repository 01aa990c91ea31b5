// The final-volume round on a hand-set analyser: the clipper's ceiling and
// character, the input moves toward the loudness target within the input
// ceiling, the ends and their notes, and the early stops, each of which
// puts the input back to 0, whatever the first round could read.

#include "FreresAuStudio.h"
#include "NomDuCas.h"
#include "chefmix/Identifiants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace cat = tirvane::reseau::catalogue;
using Phase = ChefMix::Phase;
using Intensite = tirvane::mixauto::Intensite;
using freres::utf8;

namespace
{
constexpr double ILLISIBLE = std::numeric_limits<double>::quiet_NaN();

// The clipper at the end of the master and the analyser after it: the
// live loudness follows the input by `suit` dB per dB, the peak rises with
// the input up to the ceiling (unless the clipper does not limit).
struct Volume : testing::Test
{
    studio::Banc banc;
    ChefMix& chef = *banc.chef;
    int crestok = freres::brancher(banc, cat::CRESTOK, "Stereo Out",
                                   freres::carte({ { "entree", 3 }, { "plafond", -1 }, { "caractere", 20 }, { "douceur", 30 },
                                                   { "delta", 1 } }));
    double lufsAvant = -20.0, creteAvant = -6.0, suit = 1.0;
    bool limite = true;
    int illisibles = 0; // rounds read as nothing first; −1: every one

    Volume()
    {
        banc.hote.publication.enLecture = true;
        banc.hote.cible = -14.0f;
        chef.idCrestok = crestok;
        chef.sauver(chef.instantaneAvant, crestok, chefmix::ids::liste(chefmix::ids::CRESTOK));
        chef.etatAffiche.phase = Phase::Colle;
    }

    // The last input sent to the clipper.
    double entree() const
    {
        double e = 0.0; // the start sends 0
        for (const auto& m : banc.reseau.envoisA(crestok))
            if (m[cat::CLE_PARAMETRE].toString() == "entree")
                e = (double) m[cat::CLE_BRUT];
        return e;
    }

    void ecouter()
    {
        auto& direct = banc.hote.publication.direct;
        const bool lisible = illisibles == 0;
        if (illisibles > 0)
            --illisibles;
        direct.lufs = lisible ? lufsAvant + suit * entree() : ILLISIBLE;
        direct.crete = limite ? std::min(creteAvant + entree(), (double) chef.plafondCrestok) : creteAvant + entree();
    }

    // Rounds of 3.4 s until the round ends; every input sent, in order.
    std::string jusquALaFin()
    {
        for (int k = 0; k < 12 && chef.etatAffiche.phase == Phase::Volume; ++k)
        {
            ecouter();
            banc.tick(3400.0);
        }
        juce::StringArray entrees;
        for (const auto& m : banc.reseau.envoisA(crestok))
            if (m[cat::CLE_PARAMETRE].toString() == "entree")
                entrees.add(juce::String((double) m[cat::CLE_BRUT]));
        return entrees.joinIntoString(" ").toStdString();
    }
};
} // namespace

TEST_F(Volume, LePlafondLeCaractereEtLaCible)
{
    for (const auto& [cible, texte] : { std::pair { -14.0f, "(−14,0 LUFS)…" }, std::pair { -9.0f, "(−11,4 LUFS)…" } })
    {
        banc.hote.cible = cible;
        banc.reseau.oublierEnvois();
        chef.demarrerVolume();
        EXPECT_EQ(freres::envois(banc, crestok), "plafond=-1.2 caractere=50 douceur=30 delta=0 entree=0");
        EXPECT_EQ(chef.etatAffiche.phase, Phase::Volume);
        EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Je pousse Crestok jusqu'au volume final ") + utf8(texte));
    }
}

TEST_F(Volume, UneEntreeJamaisPublieeFinitLeTourAussitotEtLeDit)
{
    // The clipper never published its input: the loudness cannot follow it,
    // and no round may blame the placement or claim an input.
    freres::oublierSauves(chef, crestok, { "entree" });
    chef.demarrerVolume();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Verification);
    jusquALaFin();
    EXPECT_EQ(freres::envois(banc, crestok), "plafond=-1.2 caractere=50 douceur=30 delta=0");
    ASSERT_GE(chef.etatAffiche.journal.size(), 1);
    EXPECT_EQ(chef.etatAffiche.journal[0],
              utf8("Crestok ne publie pas son Input : je ne pourrais pas le remettre, le volume final n'a pas été réglé."));
    for (const auto& ligne : chef.etatAffiche.journal)
    {
        EXPECT_FALSE(ligne.contains("Input +")) << ligne;
        EXPECT_FALSE(ligne.contains(utf8("APRÈS Crestok"))) << ligne;
    }
}

TEST_F(Volume, SansEcreteurIlMesureEtPasseALaVerification)
{
    chef.idCrestok = 0;
    chef.demarrerVolume();
    EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Je mesure le résultat…"));
    EXPECT_TRUE(banc.reseau.envois().empty());
    banc.tick(3350.0);
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Volume);
    banc.tick(50.0);
    EXPECT_NE(chef.etatAffiche.phase, Phase::Volume);
    EXPECT_TRUE(banc.reseau.envois().empty());
}

namespace
{
struct CasVolume
{
    const char* nom;
    float cible;
    Intensite intensite;
    double lufs, crete, suit;
    bool limite;
    int illisibles;
    const char* entrees;
    const char* journal;
    bool arret; // an early stop: the application ends without verification
};

void PrintTo(const CasVolume& cas, std::ostream* os) { *os << cas.nom; }

class Tours : public Volume, public testing::WithParamInterface<CasVolume>
{
};

const CasVolume CAS[] = {
    { "cibleMoins14_atteinte", -14.0f, Intensite::Normal, -20.0, -6.0, 1.0, true, 0, "6",
      "Crestok : Input +6,0 dB, Ceiling −1,2 dBTP → −14,0 LUFS (visé −14,0).", false },
    { "cibleMoins9_priseAMoins11v4_pasDe8auPlus", -9.0f, Intensite::Normal, -20.0, -6.0, 1.0, true, 0, "8 8.6",
      "Crestok : Input +8,6 dB, Ceiling −1,2 dBTP → −11,4 LUFS (visé −11,4).", false },
    { "fort_crete9_entreeAuPlus18v8", -14.0f, Intensite::Fort, -40.0, -9.0, 1.0, true, 0, "8 16 18.8",
      "Volume final : −21,2 LUFS au lieu de −14,0 — Crestok n'écrase pas plus de quelques dB de crêtes, pour ne pas saturer "
      "ni faire remonter le souffle. Pour aller plus fort : « Fort », ou plus de compression sur les pistes.",
      false },
    { "premierTourIllisible_lePlafondDEntreeTientQuandMeme", -14.0f, Intensite::Fort, -40.0, -9.0, 1.0, true, 1, "8 16 18.8",
      "Volume final : −21,2 LUFS au lieu de −14,0 — Crestok n'écrase pas plus de quelques dB de crêtes, pour ne pas saturer "
      "ni faire remonter le souffle. Pour aller plus fort : « Fort », ou plus de compression sur les pistes.",
      false },
    { "entreeA24_monteTesPistes", -14.0f, Intensite::Fort, -40.0, -30.0, 1.0, true, 0, "8 16 24",
      "Crestok : Input +24,0 dB, Ceiling −1,2 dBTP → −16,0 LUFS (visé −14,0).|Ton mix arrive très bas sur le master : monte "
      "un peu tes pistes pour atteindre le volume final sans tout écraser.",
      false },
    { "dejaPlusFort_baisseTesPistes", -14.0f, Intensite::Normal, -8.0, -1.5, 1.0, true, 0, "",
      "Crestok : Input +0,0 dB, Ceiling −1,2 dBTP → −8,0 LUFS (visé −14,0).|Ton mix est déjà plus fort que le volume visé "
      "avant Crestok : baisse tes pistes ou le gain avant le master.",
      false },
    { "neLimitePas_entreeRemiseA0", -14.0f, Intensite::Normal, -20.0, -3.0, 1.0, false, 0, "6 0",
      "Crestok ne limite pas (crête à 3,0 dB après lui) : est-il allumé (pas en bypass) et placé juste avant Quendril ? "
      "Volume final non réglé.",
      true },
    { "analyseurAvantLEcreteur_entreeRemiseA0", -14.0f, Intensite::Normal, -20.0, -6.0, 0.0, true, 0, "6 0",
      "Pour régler le volume final, Quendril doit être APRÈS Crestok sur le master (tout en bas) : déplace-le, puis relance.",
      true },
    { "premierTourIllisible_analyseurAvantQuandMeme", -14.0f, Intensite::Normal, -20.0, -6.0, 0.0, true, 1, "6 0",
      "Pour régler le volume final, Quendril doit être APRÈS Crestok sur le master (tout en bas) : déplace-le, puis relance.",
      true },
};
} // namespace

TEST_P(Tours, VersLeVolumeFinal)
{
    const auto& cas = GetParam();
    banc.hote.cible = cas.cible;
    chef.etatAffiche.intensite = cas.intensite;
    lufsAvant = cas.lufs;
    creteAvant = cas.crete;
    suit = cas.suit;
    limite = cas.limite;
    illisibles = cas.illisibles;
    chef.demarrerVolume();
    banc.reseau.oublierEnvois();

    EXPECT_EQ(jusquALaFin(), cas.entrees);
    EXPECT_EQ(chef.etatAffiche.journal.joinIntoString("|"), utf8(cas.journal));
    if (cas.arret)
        EXPECT_EQ(chef.etatAffiche.phase, Phase::Fini);
    else
        EXPECT_NE(chef.etatAffiche.phase, Phase::Volume);
}

INSTANTIATE_TEST_SUITE_P(Cas, Tours, testing::ValuesIn(CAS), NomDuCas());

TEST_F(Volume, CinqToursIllisiblesPuisLArret)
{
    illisibles = -1;
    chef.demarrerVolume();
    banc.reseau.oublierEnvois();
    for (int k = 0; k < 4; ++k)
    {
        ecouter();
        banc.tick(3400.0);
    }
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Volume);
    ecouter();
    banc.tick(3400.0);
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Fini);
    EXPECT_EQ(freres::envois(banc, crestok), "entree=0");
    EXPECT_EQ(chef.etatAffiche.journal.size(), 0);
}

TEST_F(Volume, UneLectureQuiEntendEncoreLAncienneEntreeAttendLaSuivante)
{
    // The first move takes the input to +8 dB. The reading 3.4 s later comes
    // from a window that ended 2.5 s after the move: half a second of it is
    // the sound from before, and it shows a 1 dB rise where 2 dB would prove
    // that the analyser hears the clipper. The round waits for the next
    // window, which shows the real rise, and goes on raising the input.
    lufsAvant = -24.0;
    chef.demarrerVolume();
    banc.reseau.oublierEnvois();
    ecouter();
    banc.tick(3400.0);
    ASSERT_EQ(freres::envois(banc, crestok), "entree=8");
    const double deplacement = banc.maintenant() / 1000.0;

    banc.hote.publication.direct.lufs = -23.0;
    banc.hote.finFenetre = deplacement + 2.5;
    banc.tick(3400.0);
    banc.tick(500.0);
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Volume);
    EXPECT_EQ(freres::envois(banc, crestok), "entree=8");
    EXPECT_EQ(chef.etatAffiche.journal.size(), 0);

    banc.hote.publication.direct.lufs = -16.0;
    banc.hote.finFenetre = deplacement + 3.52;
    banc.tick(50.0);
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Volume);
    EXPECT_EQ(freres::envois(banc, crestok), "entree=8 entree=10");
    EXPECT_EQ(chef.etatAffiche.journal.size(), 0);
}
