// The colour and width round: the width sibling's bands moved from the
// measured side levels, the tracks' EQ bands moved toward the target zones
// (which tracks, by how much, which rows), the rounds and their end, and a
// whole studio run where the round brings the mix closer and "Annuler"
// still puts every value back.

#include "PistesLues.h"
#include "FreresAuStudio.h"
#include "NomDuCas.h"
#include "SessionEcoute.h"
#include "analyse/Jauges.h"
#include "chefmix/Identifiants.h"

#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <map>

namespace cat = tirvane::reseau::catalogue;
using Phase = ChefMix::Phase;
using tirvane::mixauto::Famille;
using freres::utf8;

namespace
{

using Zones = std::array<double, 6>;

tirvane::Mesures mesure(const Zones& bandes, double lufs = -14.0)
{
    tirvane::Mesures m;
    m.valide = true;
    m.bandesValides = true;
    m.lufs = lufs;
    for (int i = 0; i < 6; ++i)
        m.bandes[i] = bandes[(std::size_t) i];
    return m;
}

// What the conductor set, in order, as "id=value" ("k:id=value" with the
// peer's label when several are followed).
std::string reglages(const studio::Banc& banc, const std::map<int, std::string>& noms)
{
    juce::StringArray lignes;
    for (const auto& e : banc.reseau.envois())
        if (e.message[cat::CLE_TYPE].toString() == cat::REGLER)
        {
            const auto nom = noms.count(e.numero) != 0 ? noms.at(e.numero) : std::to_string(e.numero);
            lignes.add(juce::String(nom) + (nom.empty() ? "" : ":") + e.message[cat::CLE_PARAMETRE].toString() + "="
                       + juce::String((double) e.message[cat::CLE_BRUT]));
        }
    return lignes.joinIntoString(" ").toStdString();
}

// ---- Width.

struct CasLargeur
{
    const char* nom;
    Zones laterales;
    std::array<float, 4> elargir, mono; // the sibling's values before
    const char* envoye;
};

void PrintTo(const CasLargeur& cas, std::ostream* os) { *os << cas.nom; }

// Equal zone shares; side levels at the targets except where a case moves them.
constexpr Zones LATERALES_CIBLES = { -28.5, -28.5, -7.0, -8.0, -8.4, -9.5 };

Zones laterales(std::initializer_list<std::pair<int, double>> ecarts)
{
    Zones z = LATERALES_CIBLES;
    for (const auto& [i, v] : ecarts)
        z[(std::size_t) i] = v;
    return z;
}

struct Largeur : testing::TestWithParam<CasLargeur>
{
    studio::Banc banc;
    ChefMix& chef = *banc.chef;
    int spanvel = 0;

    void preparer(const std::array<float, 4>& elargir, const std::array<float, 4>& mono, const Zones& lat)
    {
        juce::Array<juce::var> d;
        for (const char* id : { "coupe1", "coupe2", "coupe3" })
            d.add(studio::descripteur(id, 100.0));
        for (int b = 0; b < 4; ++b)
        {
            d.add(studio::descripteur("elargir" + juce::String(b + 1), elargir[(std::size_t) b]));
            d.add(studio::descripteur("mono" + juce::String(b + 1), mono[(std::size_t) b]));
        }
        spanvel = freres::brancher(banc, cat::SPANVEL, "Stereo Out", d);
        chef.idSpanvel = spanvel;
        chef.sauver(chef.instantaneAvant, spanvel, chefmix::ids::liste(chefmix::ids::SPANVEL));
        banc.hote.publication.enLecture = true;
        auto& m = banc.hote.publication.direct;
        m = mesure({ -7.78, -7.78, -7.78, -7.78, -7.78, -7.78 });
        m.stereo = m.lateralesValides = true;
        for (int i = 0; i < 6; ++i)
            m.bandesLaterales[i] = lat[(std::size_t) i];
        chef.demarrerCouleur();
        banc.reseau.oublierEnvois();
    }
};

TEST_P(Largeur, UnTourDeLargeur)
{
    const auto& cas = GetParam();
    preparer(cas.elargir, cas.mono, cas.laterales);
    banc.tick(3350.0);
    EXPECT_EQ(reglages(banc, {}), "") << "a round waits its 3.4 s";
    banc.tick(50.0);
    EXPECT_EQ(reglages(banc, { { spanvel, "" } }), cas.envoye);
}

constexpr std::array<float, 4> RIEN = { 0, 0, 0, 0 };

INSTANTIATE_TEST_SUITE_P(
    Bandes, Largeur,
    testing::Values(
        CasLargeur { "PresDeLaCibleIntact", laterales({ { 5, -10.9 } }), RIEN, RIEN, "" },
        CasLargeur { "GraveTropLargeVersLeMono", laterales({ { 0, -18.5 }, { 1, -18.5 } }), RIEN, RIEN, "elargir1=0 mono1=55" },
        CasLargeur { "GraveTropEtroitPerdDuMono", laterales({ { 0, -38.5 }, { 1, -38.5 } }), RIEN, { 60, 0, 0, 0 },
                     "elargir1=0 mono1=10" },
        CasLargeur { "GraveJamaisElargi", laterales({ { 0, -38.5 }, { 1, -38.5 } }), RIEN, { 20, 0, 0, 0 }, "elargir1=0 mono1=0" },
        CasLargeur { "GraveEtroitSansMonoIntact", laterales({ { 0, -38.5 }, { 1, -38.5 } }), RIEN, RIEN, "" },
        // The Médium counts for the low-mid band (30 %) and the high-mid (70 %).
        CasLargeur { "MediumPartageEntreDeuxBandes", laterales({ { 2, -17.0 }, { 3, -17.0 } }), RIEN, RIEN,
                     "elargir2=100 mono2=0 elargir3=17 mono3=0" },
        CasLargeur { "AiguTropEtroitElargiAuPlusCent", laterales({ { 5, -19.5 } }), RIEN, RIEN, "elargir4=100 mono4=0" },
        CasLargeur { "AiguTropLargeMonoAuPlusTrente", laterales({ { 5, 0.0 } }), RIEN, RIEN, "elargir4=0 mono4=30" },
        CasLargeur { "AiguDejaATrentePasRenvoye", laterales({ { 5, 0.0 } }), RIEN, { 0, 0, 0, 30 }, "" },
        CasLargeur { "TroisPointsEnvoyes", laterales({ { 0, -30.2 }, { 1, -30.2 } }), RIEN, { 80, 0, 0, 0 }, "elargir1=0 mono1=77" },
        CasLargeur { "MoinsDeTroisPointsPasEnvoyes", laterales({ { 0, -30.2 }, { 1, -30.2 } }), RIEN, { 85, 0, 0, 0 }, "" }),
    NomDuCas());

TEST_F(Largeur, LeDebutMetLeMasterAPlatEtRelitLaLargeur)
{
    juce::Array<juce::var> d;
    for (const auto& id : chefmix::ids::liste(chefmix::ids::NUVOREL_MASTER))
        d.add(id == "aiguGain" ? studio::descripteurSansBrut(id) : studio::descripteur(id, 2.0));
    const int master = freres::brancher(banc, cat::NUVOREL, "Stereo Out", d);
    chef.idNuvorelMaster = master;
    chef.sauver(chef.instantaneAvant, master, chefmix::ids::liste(chefmix::ids::NUVOREL_MASTER));
    chef.gainsEqMaster.fill(1.5f);
    chef.correctionsPistes = 4;
    int changements = 0;
    chef.surChangement = [&] { ++changements; };

    // The width sibling as the user left it: read back, not sent.
    juce::Array<juce::var> s;
    for (const auto& id : chefmix::ids::liste(chefmix::ids::SPANVEL))
        s.add(studio::descripteur(id, id == "elargir2" ? 15.0 : id == "mono1" ? 40.0 : id.startsWith("coupe") ? 300.0 : 0.0));
    spanvel = freres::brancher(banc, cat::SPANVEL, "Stereo Out", s);
    chef.idSpanvel = spanvel;
    chef.sauver(chef.instantaneAvant, spanvel, chefmix::ids::liste(chefmix::ids::SPANVEL));

    chef.demarrerCouleur();
    EXPECT_EQ(reglages(banc, { { master, "eq" }, { spanvel, "sp" } }),
              "eq:graveFreq=55 eq:graveGain=0 eq:cloche3Freq=100 eq:cloche3Q=1 eq:cloche3Gain=0 eq:cloche1Freq=300 "
              "eq:cloche1Q=0.8 eq:cloche1Gain=0 eq:cloche2Freq=3500 eq:cloche2Q=0.8 eq:cloche2Gain=0 eq:aiguFreq=8000 "
              "sp:coupe1=120 sp:coupe2=800 sp:coupe3=5000");
    // The gain never published could not be saved: it is not set.
    EXPECT_EQ(chef.valeursNonSauvees(), 1);
    EXPECT_EQ(chef.elargirSpanvel, (std::array<float, 4> { 0, 15, 0, 0 }));
    EXPECT_EQ(chef.monoSpanvel, (std::array<float, 4> { 40, 0, 0, 0 }));
    EXPECT_EQ(chef.gainsEqMaster, (std::array<float, 5> {}));
    EXPECT_EQ(chef.correctionsPistes, 0);
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Couleur);
    EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("J'écoute la couleur et la largeur du mix entier…"));
    EXPECT_EQ(chef.tour, 0);
    EXPECT_EQ(chef.debutEtape, banc.maintenant());
    EXPECT_EQ(changements, 1);
}

TEST_F(Largeur, ReglerLargeurBorneEtIgnoreMoinsDUnPoint)
{
    preparer(RIEN, { 0, 10, 0, 0 }, LATERALES_CIBLES);
    EXPECT_FALSE(chef.reglerLargeur(1, 0.6f, 10.9f));
    EXPECT_TRUE(chef.reglerLargeur(1, -5.0f, 45.0f));
    EXPECT_TRUE(chef.reglerLargeur(0, 130.0f, 120.0f));
    EXPECT_FALSE(chef.reglerLargeur(4, 10.0f, 0.0f));
    EXPECT_EQ(reglages(banc, { { spanvel, "" } }), "elargir2=0 mono2=30 elargir1=100 mono1=100");
    EXPECT_EQ(chef.monoSpanvel, (std::array<float, 4> { 100, 30, 0, 0 }));
}

TEST_F(Largeur, SansChangementLaPhaseFinitEtLeDit)
{
    ChefMix::Ligne eq, sp;
    eq.piste = sp.piste = -1;
    eq.nom = "Master EQ";
    sp.nom = cat::SPANVEL;
    chef.etatAffiche.lignes = { eq, sp };
    preparer({ 0, 0, 0, 12.6f }, { 85, 0, 0, 0 }, laterales({ { 0, -30.2 }, { 1, -30.2 } }));
    chef.gainsEqMaster = { 1.0f, -0.5f, 0.04f, 1.5f, 0.0f };
    banc.tick(3400.0);
    EXPECT_EQ(reglages(banc, {}), "");
    EXPECT_NE(chef.etatAffiche.phase, Phase::Couleur);
    const juce::String w = utf8("grave mono 85 %, bas-médium intact, médium intact, aigu +12 %");
    EXPECT_EQ(chef.etatAffiche.journal.joinIntoString("|"), utf8("Spanvel du master (la largeur des mix pros) : ") + w + ".");
    EXPECT_EQ(chef.etatAffiche.lignes[1].raison, utf8("la largeur stéréo du mix, rapprochée des mix pros : ") + w + utf8(" (mesuré)"));
    EXPECT_EQ(chef.etatAffiche.lignes[0].raison,
              utf8("la couleur du mix entier, dans les zones de Quendril : sub +1,0, basses −0,5, 300 Hz 0,0, présence +1,5, "
                   "aigus 0,0 dB (mesuré)"));
}

TEST_F(Largeur, UneBandeJamaisPublieeNEstNiEnvoyeeNiDiteReglee)
{
    ChefMix::Ligne sp;
    sp.piste = -1;
    sp.nom = cat::SPANVEL;
    chef.etatAffiche.lignes = { sp };
    // The high band, too narrow, would be widened all the way; its amounts
    // were never published.
    preparer(RIEN, RIEN, laterales({ { 5, -19.5 } }));
    freres::oublierSauves(chef, spanvel, { "elargir4", "mono4" });
    int tours = 0;
    for (; tours < 8 && chef.etatAffiche.phase == Phase::Couleur; ++tours)
        banc.tick(3400.0);
    EXPECT_EQ(tours, 1) << "nothing went out: one round";
    EXPECT_EQ(reglages(banc, {}), "");
    EXPECT_EQ(chef.elargirSpanvel, RIEN);
    const juce::String w = utf8("grave intact, bas-médium intact, médium intact, aigu non réglé (valeur non publiée)");
    EXPECT_EQ(chef.etatAffiche.journal.joinIntoString("|"), utf8("Spanvel du master (la largeur des mix pros) : ") + w + ".");
    EXPECT_EQ(chef.etatAffiche.lignes[0].raison, utf8("la largeur stéréo du mix, rapprochée des mix pros : ") + w + utf8(" (mesuré)"));
    EXPECT_EQ(chef.valeursNonSauvees(), 2);
}

TEST_F(Largeur, SixToursAuPlusQuandChaqueTourChange)
{
    preparer(RIEN, RIEN, laterales({ { 0, -8.5 }, { 1, -8.5 } }));
    int tours = 0;
    for (; tours < 10 && chef.etatAffiche.phase == Phase::Couleur; ++tours)
    {
        // The low band swings from too wide to too narrow: every round moves it.
        auto& lat = banc.hote.publication.direct.bandesLaterales;
        lat[0] = lat[1] = tours % 2 == 0 ? -8.5 : -48.5;
        banc.tick(3400.0);
        if (tours == 0)
        {
            EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Je règle la couleur et la largeur du mix entier (tour 2)…"));
        }
    }
    EXPECT_EQ(tours, 6);
    EXPECT_EQ(reglages(banc, { { spanvel, "" } }),
              "elargir1=0 mono1=80 elargir1=0 mono1=0 elargir1=0 mono1=80 elargir1=0 mono1=0 elargir1=0 mono1=80 "
              "elargir1=0 mono1=0");
}

TEST_F(Largeur, QuatreToursIllisiblesFinissentSansRien)
{
    preparer(RIEN, RIEN, laterales({ { 5, -19.5 } }));
    banc.hote.publication.direct.bandesValides = false;
    for (int t = 0; t < 3; ++t)
    {
        banc.tick(3400.0);
        EXPECT_EQ(chef.etatAffiche.phase, Phase::Couleur);
    }
    banc.tick(3400.0);
    EXPECT_NE(chef.etatAffiche.phase, Phase::Couleur);
    EXPECT_EQ(reglages(banc, {}), "");
    EXPECT_TRUE(chef.etatAffiche.journal.isEmpty());
}

// ---- The tracks' EQ.

// One track of a case: its family, its share of the corrected zone's energy,
// and where its sibling's band sits (frequency NaN: at the band's own).
struct PisteCas
{
    Famille famille;
    double part;
    bool nuvorel = true;
    float frequence = std::numeric_limits<float>::quiet_NaN();
    float gain = 0.0f;
};

struct CasPistes
{
    const char* nom;
    int bande;      // 0..4: Sub, Basses, Bas-médium, Présence, Aigus
    double valeur;  // the mix's level in that zone
    std::vector<PisteCas> pistes;
    const char* envoye;
    bool strict = false;
    double medium = -11.6; // the Médium zone, at the middle of its target by default
};

void PrintTo(const CasPistes& cas, std::ostream* os) { *os << cas.nom; }

// The instrumental profile's aims: 60 % up the zone for the low bands, the
// middle for the others; the Médium's middle is -11.6.
constexpr Zones VISEES = { -4.12, -3.78, -9.4, -11.6, -19.2, -19.45 };
constexpr int ZONE_DE_BANDE[5] = { 0, 1, 2, 4, 5 };
const char* const FREQUENCES[5] = { "graveFreq", "cloche3Freq", "cloche1Freq", "cloche2Freq", "aiguFreq" };
const char* const GAINS[5] = { "graveGain", "cloche3Gain", "cloche1Gain", "cloche2Gain", "aiguGain" };

// The session of the tracks' EQ: a companion track list, solos, families
// and siblings, set by hand, the before-snapshot saved as the application
// saves it.
struct Pistes
{
    studio::Banc banc;
    ChefMix& chef = *banc.chef;
    std::map<int, std::string> noms;

    Pistes()
    {
        banc.hote.voix = false;
        chef.pistesCompagnon.clear();
    }

    // A sibling with its bands where the correction puts them, `ajouts` over them.
    int nuvorel(const juce::String& piste, std::initializer_list<std::pair<const char*, double>> ajouts = {})
    {
        std::map<juce::String, double> valeurs;
        for (const auto& id : chefmix::ids::liste(chefmix::ids::NUVOREL))
            valeurs[id] = 0.0;
        valeurs["graveFreq"] = 55;
        valeurs["cloche3Freq"] = 100;
        valeurs["cloche1Freq"] = 300;
        valeurs["cloche2Freq"] = 3500;
        valeurs["aiguFreq"] = 10000;
        valeurs["volume"] = -3;
        for (const auto& [id, v] : ajouts)
            valeurs[id] = v;
        juce::Array<juce::var> d;
        for (const auto& [id, v] : valeurs)
            d.add(studio::descripteur(id, v));
        const int numero = freres::brancher(banc, cat::NUVOREL, piste, d);
        chef.sauver(chef.instantaneAvant, numero, chefmix::ids::liste(chefmix::ids::NUVOREL));
        return numero;
    }

    // Track k ("piste" 100 + k): a solo at -20 LUFS whose zone `zone` holds
    // `part` of the level (the other zones too quiet to count).
    int piste(Famille famille, int zone, double part)
    {
        const int k = (int) chef.pistesCompagnon.size();
        const juce::String nom = "Piste " + juce::String(k);
        essai::ajouterPisteLue(chef.pistesCompagnon, tirvane::reseau::objet({ { cat::CLE_PISTE, 100 + k }, { cat::CLE_NOM, nom } }));
        Zones z = { -30, -30, -30, -30, -30, -30 };
        z[(std::size_t) zone] = 10.0 * std::log10(part) - 10.0;
        chef.mesuresPistes.push_back(mesure(z, -20.0));
        chef.famillesProposees.push_back(famille);
        return k;
    }

    std::string envoye() const { return reglages(banc, noms); }
};

struct CouleurPistes : testing::TestWithParam<CasPistes>
{
    Pistes p;
};

TEST_P(CouleurPistes, UnTourSurLesPistes)
{
    const auto& cas = GetParam();
    const int zone = ZONE_DE_BANDE[cas.bande];
    for (const auto& t : cas.pistes)
    {
        const int k = p.piste(t.famille, zone, t.part);
        if (! t.nuvorel)
            continue;
        const juce::String nom = p.chef.pistesCompagnon[(std::size_t) k].nom;
        const int numero = std::isnan(t.frequence) ? p.nuvorel(nom, { { GAINS[cas.bande], t.gain } })
                                                   : p.nuvorel(nom, { { GAINS[cas.bande], t.gain }, { FREQUENCES[cas.bande], t.frequence } });
        p.chef.associations[k] = numero;
        p.noms[numero] = std::to_string(k);
    }
    Zones mix = VISEES;
    mix[3] = cas.medium;
    mix[(std::size_t) zone] = cas.valeur;
    const bool envoi = p.chef.corrigerCouleurPistes(mesure(mix), cas.strict);
    EXPECT_EQ(p.envoye(), cas.envoye);
    EXPECT_EQ(envoi, std::string(cas.envoye) != "");
    EXPECT_EQ(p.chef.valeursNonSauvees(), 0);
}

const PisteCas AUTRE_SANS_NUVOREL { Famille::Autre, 0.6, false };

std::vector<CasPistes> casPistes()
{
    std::vector<PisteCas> huit(8, PisteCas { Famille::Voix, 0.05 });
    huit.push_back(AUTRE_SANS_NUVOREL);
    return {
        // A correction of -2 dB carried by a track of 40 % of the zone asks
        // 10·log10((0.4 − 1 + 10^−0.2) / 0.4) = −11.1 dB of it: -6 at most.
        { "QuarantePourCentPourMoinsDeuxDonneMoinsSix", 3, -16.7, { { Famille::Voix, 0.4 }, AUTRE_SANS_NUVOREL },
          "0:cloche2Freq=3500 0:cloche2Q=1 0:cloche2Gain=-6" },
        { "HausseDuSubSeulementSurLaBasse", 0, -6.62,
          { { Famille::Voix, 0.2 }, { Famille::Accords, 0.1 }, { Famille::Basse, 0.7 } }, "2:graveFreq=55 2:graveGain=2.5" },
        { "CoupeDuSubSurVoixEtGuitare", 0, -1.62,
          { { Famille::Voix, 0.5 }, { Famille::Accords, 0.3 }, { Famille::Basse, 0.2 } },
          "0:graveFreq=55 0:graveGain=-2.5 1:graveFreq=55 1:graveGain=-2.5" },
        { "HausseDesBassesSurLaBatterieSeulement", 1, -6.28, { { Famille::Accords, 0.6 }, { Famille::Batterie, 0.4 } },
          "1:cloche3Freq=100 1:cloche3Q=1 1:cloche3Gain=4" },
        { "PasDePresenceEnPlusSurLeKick", 3, -21.7, { { Famille::Kick, 0.6 }, { Famille::Voix, 0.4 } },
          "1:cloche2Freq=3500 1:cloche2Q=1 1:cloche2Gain=4" },
        { "DejaPresDeMoinsSixPasCoupePlus", 3, -16.7,
          { { Famille::Voix, 0.4, true, std::numeric_limits<float>::quiet_NaN(), -5.8f }, { Famille::Accords, 0.6 } },
          "1:cloche2Freq=3500 1:cloche2Q=1 1:cloche2Gain=-4" },
        { "DejaAQuatrePasMonteePlus", 3, -21.7,
          { { Famille::Voix, 0.4, true, std::numeric_limits<float>::quiet_NaN(), 3.8f }, AUTRE_SANS_NUVOREL }, "" },
        { "BandeDeplaceeParLUtilisateurIntouchee", 4, -16.95, { { Famille::Voix, 0.5, true, 6000.0f }, { Famille::Accords, 0.5 } },
          "1:aiguFreq=10000 1:aiguGain=-6" },
        // Taken by decreasing energy until 60 % of the zone.
        { "LesPlusFortesJusquASoixantePourCent", 2, -7.4,
          { { Famille::Voix, 0.15 }, { Famille::Voix, 0.2 }, { Famille::Voix, 0.3 }, { Famille::Voix, 0.35 } },
          "3:cloche1Freq=300 3:cloche1Q=1.2 3:cloche1Gain=-3 2:cloche1Freq=300 2:cloche1Q=1.2 2:cloche1Gain=-3" },
        { "SixPistesAuPlus", 2, -7.4, huit,
          "0:cloche1Freq=300 0:cloche1Q=1.2 0:cloche1Gain=-4 1:cloche1Freq=300 1:cloche1Q=1.2 1:cloche1Gain=-4 "
          "2:cloche1Freq=300 2:cloche1Q=1.2 2:cloche1Gain=-4 3:cloche1Freq=300 3:cloche1Q=1.2 3:cloche1Gain=-4 "
          "4:cloche1Freq=300 4:cloche1Q=1.2 4:cloche1Gain=-4 5:cloche1Freq=300 5:cloche1Q=1.2 5:cloche1Gain=-4" },
        { "PetiteCorrectionIgnoree", 3, -18.7, { { Famille::Voix, 0.4 }, AUTRE_SANS_NUVOREL }, "" },
        // The strict round of the verification: only what is out of the green…
        { "StrictLaisseUneZoneVerte", 3, -16.7, { { Famille::Voix, 0.4 }, AUTRE_SANS_NUVOREL }, "", true },
        // …brought at least back inside its zone, even against the Médium…
        { "StrictRameDansLaZone", 3, -22.1, { { Famille::Voix, 0.4 }, AUTRE_SANS_NUVOREL },
          "0:cloche2Freq=3500 0:cloche2Q=1 0:cloche2Gain=2", true, -15.1 },
        { "SansStrictLeMediumSuffit", 3, -22.1, { { Famille::Voix, 0.4 }, AUTRE_SANS_NUVOREL }, "", false, -15.1 },
        // …and every zone when the Médium itself is out.
        { "StrictMediumRougeToutesLesZones", 3, -19.2, { { Famille::Voix, 0.4 }, AUTRE_SANS_NUVOREL },
          "0:cloche2Freq=3500 0:cloche2Q=1 0:cloche2Gain=4", true, -5.1 },
    };
}

INSTANTIATE_TEST_SUITE_P(Cas, CouleurPistes, testing::ValuesIn(casPistes()), NomDuCas());

struct LignesCouleur : testing::Test
{
    Pistes p;
    int voix = 0, guitare = 0;

    // The vocal carries 45 % of the presence zone, the guitar 55 %: both
    // are needed for 60 %, and together they cut the zone by what each is
    // cut, -2 dB.
    void preparer()
    {
        p.piste(Famille::Voix, 4, 0.45);
        p.piste(Famille::Accords, 4, 0.55);
        voix = p.nuvorel("Piste 0", { { "cloche1Freq", 310 }, { "cloche1Gain", -1.5 }, { "cloche2Gain", 1.0 }, { "coupeBas", 80 } });
        guitare = p.nuvorel("Piste 1", { { "cloche2Gain", 1.0 } });
        p.chef.associations = { { 0, voix }, { 1, guitare } };
        p.noms = { { voix, "v" }, { guitare, "g" } };
    }

    bool corriger() { return p.chef.corrigerCouleurPistes(mesure({ -4.12, -3.78, -9.4, -11.6, -16.7, -19.45 }), false); }
};

TEST_F(LignesCouleur, LaLigneManquanteEstAjouteeAvecLEqDuFrere)
{
    preparer();
    ChefMix::Ligne fader;
    fader.piste = 101;
    fader.plugin = "fader";
    p.chef.etatAffiche.lignes = { fader };
    ASSERT_TRUE(corriger());
    // The larger share first; each row appended at the end.
    EXPECT_EQ(p.envoye(), "g:cloche2Freq=3500 g:cloche2Q=1 g:cloche2Gain=-1 v:cloche2Freq=3500 v:cloche2Q=1 v:cloche2Gain=-1");
    EXPECT_EQ(p.chef.correctionsPistes, 2);
    const auto& lignes = p.chef.etatAffiche.lignes;
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_EQ(lignes[1].idNuvorel, guitare);
    const auto& l = lignes[2];
    EXPECT_EQ(l.piste, 100);
    EXPECT_EQ(l.nom, "Piste 0");
    EXPECT_EQ(l.plugin, cat::NUVOREL);
    EXPECT_EQ(l.idNuvorel, voix);
    EXPECT_EQ(l.avant, -3.0);
    EXPECT_EQ(l.apres, -3.0);
    EXPECT_EQ(l.raison, utf8("la couleur du mix, réglée à l'écoute"));
    EXPECT_TRUE(l.eqPresent);
    EXPECT_EQ(l.eq.coupeBas, 80.0f);
    EXPECT_EQ(l.eq.boue, -1.5f);
    EXPECT_EQ(l.eq.presence, -1.0f);
    EXPECT_EQ(l.eq.air, 0.0f);
    EXPECT_TRUE(std::isnan(l.graveGain));
}

TEST_F(LignesCouleur, LaLigneExistanteDonneLeGainDeDepart)
{
    preparer();
    ChefMix::Ligne v, g;
    v.idNuvorel = voix;
    v.piste = 100;
    v.eqPresent = true;
    v.eq.presence = 3.0f;
    // The guitar's row holds no EQ: its band is read from the sibling.
    g.idNuvorel = guitare;
    g.piste = 101;
    g.eq.presence = 3.0f;
    // A level already raised by 3 dB doubles the guitar's share: it alone
    // carries 71 % of the zone, and is cut by 10·log10((0.71 − 1 + 10^−0.2) / 0.71)
    // = −3.2 dB from what its sibling reports (+1), not from the row.
    g.avant = -3.0;
    g.apres = 0.0;
    p.chef.etatAffiche.lignes = { v, g };
    ASSERT_TRUE(corriger());
    EXPECT_EQ(p.envoye(), "g:cloche2Freq=3500 g:cloche2Q=1 g:cloche2Gain=-2");
    EXPECT_EQ(p.chef.etatAffiche.lignes[0].eq.presence, 3.0f);
    EXPECT_TRUE(p.chef.etatAffiche.lignes[1].eqPresent);
    EXPECT_EQ(p.chef.etatAffiche.lignes[1].eq.presence, -2.0f);
    EXPECT_EQ(p.chef.etatAffiche.lignes.size(), 2u);

    // The next round starts from the row: at -2, a cut of 3.2 is -5.
    p.banc.reseau.oublierEnvois();
    ASSERT_TRUE(corriger());
    EXPECT_EQ(p.envoye(), "g:cloche2Freq=3500 g:cloche2Q=1 g:cloche2Gain=-5");
}

TEST_F(LignesCouleur, UnGainJamaisSauveNiNeCompteNiNeRemplitLaLigne)
{
    preparer();
    ChefMix::Ligne g;
    g.idNuvorel = guitare;
    g.piste = 101;
    g.eqPresent = true;
    g.eq.presence = 1.0f;
    p.chef.etatAffiche.lignes = { g };
    // The guitar never published its presence gain: only the vocal's band moves.
    freres::oublierSauves(p.chef, guitare, { "cloche2Gain" });
    ASSERT_TRUE(corriger());
    EXPECT_EQ(p.envoye(), "v:cloche2Freq=3500 v:cloche2Q=1 v:cloche2Gain=-1");
    EXPECT_EQ(p.chef.correctionsPistes, 1);
    const auto& lignes = p.chef.etatAffiche.lignes;
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[0].eq.presence, 1.0f);
    EXPECT_EQ(lignes[1].idNuvorel, voix);
    EXPECT_EQ(p.chef.valeursNonSauvees(), 1);
}

TEST_F(LignesCouleur, RienSansZonesOuSansFrere)
{
    preparer();
    auto m = mesure({ -4.12, -3.78, -9.4, -11.6, -16.7, -19.45 });
    m.bandesValides = false;
    EXPECT_FALSE(p.chef.corrigerCouleurPistes(m, false));
    p.chef.associations.clear();
    EXPECT_FALSE(corriger());
    EXPECT_EQ(p.envoye(), "");
}

// ---- The whole studio.

using essai::SessionEcoute;

struct SessionCouleur : SessionEcoute
{
    SessionCouleur() : SessionEcoute(studio::Studio::Options { 1000.0, 50.0, 0.0, 7u })
    {
        const int kick = s.ajouterPiste("Kick", studio::Instrument::Kick, -6.0).id;
        const int basse = s.ajouterPiste("Bass", studio::Instrument::Basse, -4.0, -0.9f).id;
        const int guitare = s.ajouterPiste("Guitar", studio::Instrument::Guitare, -2.0, 0.8f).id;
        const int voix = s.ajouterPiste("Lead Vocal", studio::Instrument::Voix, -1.0).id;
        const int charley = s.ajouterPiste("Hats", studio::Instrument::Charley, -8.0, 0.3f).id;
        for (const int piste : { kick, basse, guitare, voix, charley })
            s.ajouterFrere(cat::NUVOREL, piste);
        for (const char* produit : { cat::NUVOREL, cat::SPANVEL })
            s.ajouterFrere(produit, 0);
        s.brancherCompagnon();
        s.avancer(100.0);
    }
};

// How far the mix's side levels are from the width targets, summed over the four bands.
double ecartLargeur(const tirvane::Mesures& m)
{
    static constexpr double POIDS[4][6] = { { 1, 1, 0, 0, 0, 0 }, { 0, 0, 1, 0.3, 0, 0 }, { 0, 0, 0, 0.7, 1, 0 }, { 0, 0, 0, 0, 0, 1 } };
    static constexpr double CIBLES[4] = { -28.5, -7.0, -8.4, -9.5 };
    double ecart = 0.0;
    for (int b = 0; b < 4; ++b)
    {
        double den = 0.0, num = 0.0;
        for (int i = 0; i < 6; ++i)
        {
            den += POIDS[b][i] * std::pow(10.0, m.bandes[i] / 10.0);
            num += POIDS[b][i] * std::pow(10.0, (m.bandes[i] + m.bandesLaterales[i]) / 10.0);
        }
        ecart += std::abs(CIBLES[b] - 10.0 * std::log10(num / den));
    }
    return ecart;
}

// How far the five zones the tracks' EQ can move are from where the round
// aims them, each read against the Médium as the round reads it (the
// Médium has no band: a mix is brought toward its targets by moving the
// other zones around it), summed in dB (no reference is loaded: the
// profile's zones).
double ecartAuMedium(const tirvane::Mesures& m, bool voix, const std::set<int>& sauf = {})
{
    const auto zone = [voix](int i) { return voix ? tirvane::PROFIL_VOIX[i] : tirvane::PROFIL_INSTRU[i]; };
    const double medium = 0.5 * (zone(3).min + zone(3).max);
    double ecart = 0.0;
    for (const int i : { 0, 1, 2, 4, 5 })
    {
        if (sauf.count(i) > 0)
            continue;
        const auto z = zone(i);
        const double visee = i <= 1 ? z.min + 0.6 * (z.max - z.min) : 0.5 * (z.min + z.max);
        ecart += std::abs((m.bandes[i] - m.bandes[3]) - (visee - medium));
    }
    return ecart;
}

TEST(CouleurAuStudio, LaLargeurSeRapprocheEtAnnulerRemetTout)
{
    SessionCouleur session;
    auto& s = session.s;
    auto& chef = session.chef();
    const auto avant = session.table();
    using essai::ecarts;
    chef.lancer();
    ASSERT_TRUE(session.jusquAuRepos());
    ASSERT_EQ(session.etat().phase, Phase::PropositionPrete) << session.etat().texteEtat;

    chef.ecouterApres();
    ASSERT_TRUE(s.avancerJusqua([&] { return session.etat().phase == Phase::Couleur; }, 60000.0));
    // The first round measures what the proposal left.
    ASSERT_TRUE(s.avancerJusqua([&] { return chef.tour > 0 || session.etat().phase != Phase::Couleur; }, 10000.0));
    const auto debut = s.hote->copierMesures().direct;
    // The last round's, whatever the next rounds do after it.
    ASSERT_TRUE(s.avancerJusqua([&] { return session.etat().phase != Phase::Couleur; }, 60000.0));
    const auto fin = s.hote->copierMesures().direct;
    // Both loops close: the side levels nearer the finished mixes', the
    // zones nearer their aims around the Médium. Not every gauge need come
    // nearer its middle: here the balance round left the vocal loud, so
    // the Médium sits high in its zone and the others are asked up around
    // it, which the presence and the top cannot follow once the tracks
    // that make them are at their highest gain; their shares then fall.
    // The hats carry the top, and their channel of the balance is where it
    // belongs: the top is not raised on them, and their row says so.
    EXPECT_LT(ecartLargeur(fin), ecartLargeur(debut) - 3.0) << ecartLargeur(debut) << " -> " << ecartLargeur(fin);
    const bool voix = s.hote->modeVoix();
    std::set<int> retenues;
    for (const auto& l : session.etat().lignes)
    {
        if (l.raison.contains(utf8("aigus retenus")))
            retenues.insert(5);
        if (l.raison.contains(utf8("médiums retenus")))
            retenues.insert({ 2, 4 });
    }
    EXPECT_EQ(retenues, (std::set<int> { 5 }));
    EXPECT_LT(ecartAuMedium(fin, voix, retenues), ecartAuMedium(debut, voix, retenues) - 3.0)
        << ecartAuMedium(debut, voix, retenues) << " -> " << ecartAuMedium(fin, voix, retenues);
    EXPECT_TRUE(session.etat().journal.joinIntoString("|").contains(utf8("Spanvel du master (la largeur des mix pros) : ")));

    ASSERT_TRUE(session.jusquAuRepos());
    ASSERT_EQ(session.etat().phase, Phase::Fini) << session.etat().texteEtat;
    EXPECT_EQ(chef.valeursNonSauvees(), 0);
    chef.annuler();
    ASSERT_TRUE(session.jusquAuRepos());
    EXPECT_EQ(session.etat().phase, Phase::Repos);
    const auto apres = session.table();
    EXPECT_EQ(apres, avant) << ecarts(avant, apres);
}

} // namespace
