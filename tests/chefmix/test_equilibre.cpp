// The balance round on the bench: the group sums against the kick, the
// corrections and their limits, the rows that carry them, and when a round
// decides.

#include "NomDuCas.h"
#include "SessionEcoute.h"
#include "VolumesAuBanc.h"

#include "chefmix/Proposition.h"
#include "mixauto/Proposition.h"

#include <gtest/gtest.h>

using namespace essai;
using Phase = ChefMix::Phase;

namespace
{
struct Equilibre : VolumesAuBanc
{
    PisteAuBanc& kick()
    {
        PisteAuBanc p;
        p.lufs0 = -20.0; // at zone 0 only: its unweighted level is −15,309 dB
        return piste("Kick", Famille::Kick, p);
    }
    PisteAuBanc& autre(const char* nom, Famille f, double lufs, int zoneUnique, double volume0 = 0.0)
    {
        PisteAuBanc p;
        p.lufs0 = lufs;
        p.bandes = zone(zoneUnique);
        p.volume0 = volume0;
        return piste(nom, f, p);
    }
    bool premierTour() { return VolumesAuBanc::premierTour(&ChefMix::demarrerEquilibre, Phase::Equilibre); }
};
} // namespace

TEST(EquilibreAuBanc, UnTourCorrigeLesGroupesDansLeursLimitesPuisLeTourTroisRendCompte)
{
    Equilibre e;
    auto& kick = e.kick();
    auto& charley = e.autre("Hats", Famille::Charley, -52.0, 5, 10.0); // 30 dB under the kick, volume near the top
    charley.crete0 = -50.0;                                               // its peak far under the kick's
    auto& basse = e.autre("Bass", Famille::Basse, -19.5, 0);            // within 1 dB of its aim
    auto& voix = e.autre("Lead Vox", Famille::Voix, -19.0, 2, -2.0);     // 5 dB under the kick: 1,8 dB too loud
    auto& nappe = e.autre("Pad", Famille::Accords, 30.0, 2, -45.0);      // 1 dB over the kick, volume near the floor
    // The vocal already has its row; a plug-in row closes the table.
    ChefMix::Ligne rangee;
    rangee.piste = 103;
    rangee.nom = "Lead Vox";
    rangee.plugin = "Nuvorel";
    rangee.idNuvorel = voix.numero;
    rangee.raison = "voix devant";
    rangee.gain = rangee.apres = -2.0;
    ChefMix::Ligne porte;
    porte.piste = -1;
    porte.plugin = "Gatrel";
    e.chef.etatAffiche.lignes = { rangee, porte };

    ASSERT_TRUE(e.premierTour());
    EXPECT_EQ(e.chef.etatAffiche.texteEtat,
              utf8("Équilibre mesuré (caisse claire −225,2, charleys −30,0, basse 0,5, voix −5,0, musique 1,0) : je corrige (tour 1)…"));
    // 0.8 of each error, at most 6 dB, the volume kept within −48..12.
    EXPECT_TRUE(e.volumes(kick).empty());
    EXPECT_TRUE(e.volumes(basse).empty());
    EXPECT_EQ(e.volumes(voix), (std::vector<float> { -3.44f }));
    EXPECT_EQ(e.volumes(charley), (std::vector<float> { 12.0f }));
    EXPECT_EQ(e.volumes(nappe), (std::vector<float> { -48.0f }));

    // The vocal's own row moves; the others get one each, before the plug-in rows.
    const auto& lignes = e.chef.etatAffiche.lignes;
    ASSERT_EQ(lignes.size(), 4u);
    EXPECT_EQ(lignes[0].raison, "voix devant");
    EXPECT_NEAR(lignes[0].apres, -3.44, 1e-9);
    EXPECT_NEAR(lignes[0].gain, -3.44, 1e-9);
    const struct
    {
        const char* nom;
        int piste;
        double avant, gain, apres;
    } attendues[] = { { "Hats", 101, 10.0, 2.0, 12.0 }, { "Pad", 104, -45.0, -3.0, -48.0 } };
    for (std::size_t k = 0; k < 2; ++k)
    {
        const auto& l = lignes[k + 1];
        SCOPED_TRACE(attendues[k].nom);
        EXPECT_EQ(l.nom, attendues[k].nom);
        EXPECT_EQ(l.piste, attendues[k].piste);
        EXPECT_EQ(l.plugin, "Nuvorel");
        EXPECT_EQ(l.raison, utf8("l'équilibre mesuré avec les compresseurs"));
        EXPECT_DOUBLE_EQ(l.avant, attendues[k].avant);
        EXPECT_DOUBLE_EQ(l.gain, attendues[k].gain);
        EXPECT_DOUBLE_EQ(l.apres, attendues[k].apres);
    }
    EXPECT_EQ(lignes[3].plugin, "Gatrel");

    // The hats and the pad stay held at their stops: three correcting
    // rounds, then the report, and a gain that only counts what moved.
    ASSERT_TRUE(e.jouerTantQue(Phase::Equilibre, 30000.0));
    EXPECT_EQ(e.volumes(charley), (std::vector<float> { 12.0f, 12.0f, 12.0f }));
    EXPECT_DOUBLE_EQ(e.ligne(charley)->gain, 2.0);
    EXPECT_DOUBLE_EQ(e.ligne(nappe)->gain, -3.0);
    EXPECT_EQ(e.volumes(voix).size(), 1u); // within 1 dB after the first move
    EXPECT_TRUE(e.journalDit("Équilibre mesuré avec les compresseurs (dB du kick) : caisse claire −223,2, "
                             "charleys −28,0, basse 0,5, voix −6,4, musique −2,0."))
        << e.chef.etatAffiche.journal.joinIntoString("|");
    EXPECT_EQ(e.chef.etatAffiche.phase, Phase::Niveau);
}

namespace
{
struct CasCaisse
{
    const char* nom;
    int zoneCaisse;
    std::vector<float> volumeCaisse;
};

void PrintTo(const CasCaisse& cas, std::ostream* os) { *os << cas.nom; }

class CaisseClaire : public testing::TestWithParam<CasCaisse>
{
};
} // namespace

// The snare as loud as the kick: its low zones count as kick, not as snare.
TEST_P(CaisseClaire, SesGravesComptentCommeKick)
{
    Equilibre e;
    auto& kick = e.kick();
    auto& caisse = e.autre("Snare", Famille::CaisseClaire, -20.0, GetParam().zoneCaisse);
    caisse.crete0 = -40.0; // its peak far under the kick's: only its mark limits a raise
    ASSERT_TRUE(e.premierTour());
    EXPECT_TRUE(e.volumes(kick).empty());
    EXPECT_EQ(e.volumes(caisse), GetParam().volumeCaisse);
}

INSTANTIATE_TEST_SUITE_P(Zones, CaisseClaire,
                         testing::Values(CasCaisse { "GravesFortes", 0, { 6.0f } }, // no snare left: the most it may move
                                         CasCaisse { "Mediums", 3, { -4.48f } }),   // 4,5 dB under the kick
                         NomDuCas {});

// No volume could be saved: the round says so and ends, without a round
// that claims to correct anything.
TEST(EquilibreAuBanc, SansVolumeSauveLeTourFinitEtLeDit)
{
    Equilibre e;
    auto& kick = e.kick();
    auto& voix = e.autre("Lead Vox", Famille::Voix, -19.0, 2); // 1,8 dB too loud
    e.chef.instantaneAvant.clear();
    e.chef.demarrerEquilibre();
    EXPECT_TRUE(e.jouerTantQue(Phase::Equilibre, 30000.0, "je corrige"));
    EXPECT_TRUE(e.volumes(kick).empty());
    EXPECT_TRUE(e.volumes(voix).empty());
    const auto& journal = e.chef.etatAffiche.journal;
    ASSERT_FALSE(journal.isEmpty());
    EXPECT_TRUE(journal[0].endsWith(utf8(" — pas corrigé : le volume des Nuvorel à bouger n'était pas publié, je n'aurais pas "
                                         "pu le remettre.")))
        << journal[0];
}

// The top of the hats alone makes a snare sum: shown, but with no snare
// track to move it does not hold the round open.
TEST(EquilibreAuBanc, UnGroupeQuAucunePisteNePorteNeRelanceRien)
{
    Equilibre e;
    e.kick();
    PisteAuBanc h;
    h.lufs0 = -31.5; // 19,7 dB under the kick: 3,9 dB too soft
    h.bandes = { -30.0, -30.0, -20.0, -20.0, -20.0, 0.0 };
    auto& charley = e.piste("Hats", Famille::Charley, h);
    const double debut = e.banc.maintenant();
    e.chef.demarrerEquilibre();
    ASSERT_TRUE(e.jouerTantQue(Phase::Equilibre, 30000.0));
    EXPECT_EQ(e.volumes(charley).size(), 1u);
    EXPECT_LT(e.banc.maintenant() - debut, 2 * 5000.0); // two rounds: one move, one check
    EXPECT_TRUE(e.chef.etatAffiche.journal[0].contains(utf8("caisse claire −")));
}

TEST(EquilibreAuBanc, UnKickSeulNeDonneAucunGroupe)
{
    Equilibre e;
    auto& kick = e.kick();
    e.chef.demarrerEquilibre();
    ASSERT_TRUE(e.jouerTantQue(Phase::Equilibre, 9000.0));
    EXPECT_TRUE(e.journalDit("Équilibre mesuré avec les compresseurs (dB du kick) : ."));
    EXPECT_TRUE(e.volumes(kick).empty());
}

namespace
{
// A level moved from a track's source into its fader: `db` dB more on the
// fader, as much less in what its sibling reads.
struct Partage
{
    const char* nom;
    const char* piste;
    double db;
};

void PrintTo(const Partage& cas, std::ostream* os) { *os << cas.nom; }

class PartageDuNiveau : public testing::TestWithParam<Partage>
{
};

// Kick, snare, voice and pad as in a session, each track with its fader,
// the level of `partage` split otherwise: what the round sends each sibling,
// and what it says.
std::pair<std::vector<std::vector<float>>, juce::String> corrections(const Partage* partage)
{
    struct Entree
    {
        const char* nom;
        Famille famille;
        double lufs, fader;
        int zone;
    };
    const Entree entrees[] = { { "Kick", Famille::Kick, -16.0, -4.0, 0 },
                               { "Snare", Famille::CaisseClaire, -24.0, -6.0, 3 },
                               { "Lead Vox", Famille::Voix, -21.0, -2.0, 2 },
                               { "Pad", Famille::Accords, -18.0, -10.0, 2 } };
    Equilibre e;
    for (const auto& entree : entrees)
    {
        PisteAuBanc p;
        p.lufs0 = entree.lufs;
        p.fader = entree.fader;
        p.bandes = zone(entree.zone);
        p.crete0 = p.lufs0 + 8.0;
        if (partage != nullptr && juce::String(partage->piste) == entree.nom)
        {
            p.fader += partage->db;
            p.lufs0 -= partage->db;
            p.crete0 -= partage->db;
        }
        e.piste(entree.nom, entree.famille, p);
    }
    EXPECT_TRUE(e.premierTour());
    std::vector<std::vector<float>> v;
    for (const auto& p : e.pistes)
        v.push_back(e.volumes(p));
    return { v, e.chef.etatAffiche.texteEtat };
}
} // namespace

// A sibling reads its track before the fader: the round judges each track
// at its reading plus its fader, so the same mix, its levels split
// otherwise between sources and faders, gets the same corrections.
TEST_P(PartageDuNiveau, LesCorrectionsNeDependentPasDuFader)
{
    EXPECT_EQ(corrections(&GetParam()), corrections(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Partages, PartageDuNiveau,
                         testing::Values(Partage { "KickPlusBasDansSonFader", "Kick", -8.0 },
                                         Partage { "KickPlusHautDansSonFader", "Kick", 6.0 },
                                         Partage { "VoixPlusBasseDansSonFader", "Lead Vox", -9.0 },
                                         Partage { "NappeAuFaderPlusHaut", "Pad", 12.0 }),
                         NomDuCas {});

// The same round reads the groups after the faders: a kick whose fader is
// 8 dB down makes every group 8 dB louder against it.
TEST(EquilibreAuBanc, LesGroupesSontLusApresLeursFaders)
{
    Equilibre e;
    PisteAuBanc k;
    k.lufs0 = -20.0;
    k.fader = -8.0;
    e.piste("Kick", Famille::Kick, k);
    auto& voix = e.autre("Lead Vox", Famille::Voix, -19.0, 2); // 3 dB under the kick's reading: 5 dB over it in the mix
    ASSERT_TRUE(e.premierTour());
    EXPECT_EQ(e.chef.etatAffiche.texteEtat, utf8("Équilibre mesuré (voix 5,0) : je corrige (tour 1)…"));
    EXPECT_EQ(e.volumes(voix), (std::vector<float> { -6.0f }));
}

// A track whose fader is all it has counts in its group at its solo plus
// what its fader moved, and moves with its group through the companion;
// its row keeps the level and position the companion gave, so that Avant
// and Annuler put it back.
TEST(EquilibreAuBanc, UnePisteSansNuvorelCompteEtBougeAvecSonGroupe)
{
    Equilibre e;
    e.kick(); // −15,309 dB unweighted
    auto& nappe = e.autre("Pad", Famille::Accords, -26.0, 2);
    // The guitar was heard at −16 dB at its fader −6, which the proposal
    // then put at −4: it plays at −14 dB, one dB over the kick.
    const int guitare = e.pisteAuFader("Gtr", Famille::Solo, -16.0, zone(3), -6.0);
    auto ligne = chefmix::ligneFader(e.chef.pistesCompagnon[(std::size_t) guitare], "la proposition");
    ligne.apres = -4.0;
    ligne.gain = 2.0;
    ligne.valeurApres = 1122;
    ligne.faderConfirme = ChefMix::Cote::Apres;
    e.chef.etatAffiche.lignes.push_back(ligne);

    ASSERT_TRUE(e.premierTour());
    // The music group is the guitar and the pad: 1,6 dB over the kick,
    // 10,8 dB over its aim; both move by 0,8 of it, at most 6 dB.
    EXPECT_TRUE(e.chef.etatAffiche.texteEtat.contains(utf8("musique 1,6")));
    EXPECT_EQ(e.volumes(nappe), (std::vector<float> { -6.0f }));
    const auto* rangee = e.ligneFader(guitare);
    ASSERT_NE(rangee, nullptr);
    EXPECT_TRUE(e.gardeLAvant(*rangee, guitare));
    EXPECT_DOUBLE_EQ(rangee->apres, -10.0);
    EXPECT_DOUBLE_EQ(rangee->gain, -4.0);
    // Nowhere sure while the companion moves it...
    EXPECT_FALSE(rangee->valeurApres.presente());
    EXPECT_EQ(rangee->faderConfirme, ChefMix::Cote::Aucun);
    // ... then where it says; the next round reads the guitar there.
    e.jouer(50.0);
    EXPECT_EQ(e.faders(guitare), (std::vector<double> { -10.0 }));
    EXPECT_TRUE(rangee->valeurApres.presente());
    EXPECT_EQ(rangee->faderConfirme, ChefMix::Cote::Apres);
}

namespace
{
// A kick, a snare whose middle sits at its mark and whose top fills
// `remplissage` of the hats' mark, and hats `sous` dB under that mark, each
// track in one or two zones; plays the balance round to its end. Returns the
// hats' move and what it took off their channel (dB), the snare's move too.
struct LevierAuBanc
{
    double charley = 0.0, perte = 0.0, caisse = 0.0;
};

LevierAuBanc levierAuBanc(double remplissage, double sous)
{
    using tirvane::mixauto::CIBLES_EQUILIBRE;
    Equilibre e;
    e.kick();
    const double kick = -20.0 + 0.691 + 4.0; // its unweighted level: all in the Sub zone, K-weighted −4 dB
    // The snare: its middle (one zone, K-weighted 0 dB) at the snare's mark, its top (K-weighted +4 dB)
    // `haut` dB above it.
    const double haut = 10.0 * std::log10(remplissage) + CIBLES_EQUILIBRE[1] - CIBLES_EQUILIBRE[0];
    PisteAuBanc c;
    c.bandes.fill(-200.0);
    c.bandes[2] = 0.0;
    c.bandes[5] = haut;
    const double rms = kick + CIBLES_EQUILIBRE[0] + 10.0 * std::log10(1.0 + std::pow(10.0, haut / 10.0));
    c.lufs0 = rms - 0.691 + 10.0 * std::log10(1.0 + std::pow(10.0, (haut + 4.0) / 10.0));
    auto& caisse = e.piste("Snare", Famille::CaisseClaire, c);
    // The hats in the top zone alone.
    auto& charley = e.autre("Hats", Famille::Charley, kick + CIBLES_EQUILIBRE[1] + sous - 0.691 + 4.0, 5);
    e.chef.demarrerEquilibre();
    EXPECT_TRUE(e.jouerTantQue(Phase::Equilibre, 30000.0));

    const auto bouge = [&e](const PisteAuBanc& p) { return e.volumes(p).empty() ? 0.0 : (double) e.volumes(p).back(); };
    LevierAuBanc r { bouge(charley), 0.0, bouge(caisse) };
    // The hats channel in units of its mark: the snare's top where it ends, the hats before and after.
    const double autres = remplissage * std::pow(10.0, r.caisse / 10.0), propres = std::pow(10.0, sous / 10.0);
    r.perte = 10.0 * std::log10((autres + propres) / (autres + propres * std::pow(10.0, r.charley / 10.0)));
    return r;
}
} // namespace

// A bright snare's top fills most of the hats' channel: cutting the hats
// hardly moves it. The round never cuts them by more than 3 dB per dB their
// channel loses, and not at all when they carry a third of it or less.
TEST(EquilibreAuBanc, UneCoupeNeDepassePasTroisFoisCeQueLeCanalPerd)
{
    int coupes = 0;
    for (const double remplissage : { 0.6, 0.7, 0.8, 0.9, 1.0, 1.1 })
        for (const double sous : { -1.0, -2.0, -4.0, -8.0, -12.0 })
        {
            SCOPED_TRACE(testing::Message() << "rempli à " << remplissage << ", charleys " << sous << " dB sous leur cible");
            const auto r = levierAuBanc(remplissage, sous);
            if (r.charley >= 0.0)
                continue;
            ++coupes;
            EXPECT_LE(-r.charley, 3.0 * r.perte + 0.01);
            const double part = 1.0 / (1.0 + remplissage * std::pow(10.0, (r.caisse - sous) / 10.0));
            EXPECT_GT(part, 1.0 / 3.0) << r.charley;
        }
    // Hats 1 or 2 dB under their mark carry enough of the channel to be cut.
    EXPECT_GT(coupes, 3);
}

// The snare's top stepped by 0.25 dB across the hats' mark: the hats' move
// changes by at most 1 dB a step.
TEST(EquilibreAuBanc, LeHautDeLaCaisseQuiPasseLaCibleNeFaitPasSauterLeCharley)
{
    for (const double sous : { -4.0, -6.0, -8.0, -10.0, -12.0 })
    {
        double avant = std::nan("");
        for (double db = -0.5; db <= 0.5; db += 0.25)
        {
            const double charley = levierAuBanc(std::pow(10.0, db / 10.0), sous).charley;
            if (! std::isnan(avant))
            {
                EXPECT_LE(std::abs(charley - avant), 1.0) << sous << " dB, " << db << " dB";
            }
            avant = charley;
        }
    }
}

namespace
{
struct CasKick
{
    const char* nom;
    double lufsKick;
    bool fige;
    double decisionMin, decisionMax; // ms after the start
    const char* ligne;
};

void PrintTo(const CasKick& cas, std::ostream* os) { *os << cas.nom; }

class QuandLeTourDecide : public testing::TestWithParam<CasKick>
{
};
} // namespace

// A round decides once the kick gave four new measurements, else after 8 s.
TEST_P(QuandLeTourDecide, SelonLesMesuresNouvellesDuKick)
{
    const auto& cas = GetParam();
    Equilibre e;
    PisteAuBanc k;
    k.lufs0 = cas.lufsKick;
    k.fige = cas.fige;
    e.piste("Kick", Famille::Kick, k);
    auto& basse = e.autre("Bass", Famille::Basse, -20.0, 0);
    const double debut = e.banc.maintenant();
    e.chef.demarrerEquilibre();
    ASSERT_TRUE(e.jouerTantQue(Phase::Equilibre, 12000.0));
    const double duree = e.banc.maintenant() - debut;
    EXPECT_GE(duree, cas.decisionMin);
    EXPECT_LE(duree, cas.decisionMax);
    EXPECT_TRUE(e.journalDit(cas.ligne)) << e.chef.etatAffiche.journal.joinIntoString("|");
    EXPECT_TRUE(e.volumes(basse).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kicks, QuandLeTourDecide,
    testing::Values(CasKick { "QuiJoue", -20.0, false, 3300.0 + 3 * 350.0, 5000.0,
                              "Équilibre mesuré avec les compresseurs (dB du kick) : basse 0,0." },
                    // The same measurement read again is one sample, not four.
                    CasKick { "QuiRepeteSaMesure", -20.0, true, 8000.0, 8400.0,
                              "Équilibre mesuré avec les compresseurs (dB du kick) : basse 0,0." },
                    CasKick { "Muet", -80.0, false, 8000.0, 8400.0,
                              "Équilibre non vérifié : ton kick ne joue pas sur ce passage." }),
    NomDuCas {});

namespace
{
// A band as a studio session holds it: every track with its volume-and-EQ
// sibling, a glue compressor and a clipper on the master. No hats track:
// the studio's snare alone has more top than the hats group's aim.
struct Groupe : SessionEcoute
{
    std::vector<studio::Frere*> nuvorels;
    studio::Frere* kick = nullptr;

    Groupe() : SessionEcoute(studio::Studio::Options { 1000.0, 50.0, 10.0, 7u })
    {
        const struct
        {
            const char* nom;
            studio::Instrument instrument;
            double db;
        } pistes[] = { { "Kick", studio::Instrument::Kick, -6.0 },       { "Snare", studio::Instrument::CaisseClaire, -8.0 },
                       { "Bass", studio::Instrument::Basse, -6.0 },
                       { "Lead Vocal", studio::Instrument::Voix, -4.0 }, { "Gtr", studio::Instrument::Guitare, -10.0 },
                       { "Pad", studio::Instrument::Nappe, -14.0 } };
        for (const auto& p : pistes)
            nuvorels.push_back(&s.ajouterFrere(cat::NUVOREL, s.ajouterPiste(p.nom, p.instrument, p.db).id));
        kick = nuvorels[0];
        s.ajouterFrere(cat::GLORVIN, 0);
        s.ajouterFrere(cat::CRESTOK, 0);
        s.brancherCompagnon();
        s.avancer(100.0);
    }
};

} // namespace

// The loops close on the studio's siblings: the balance round ends, the
// kick's peak lands within 1 dB of its mark, and cancelling brings every map
// and fader back. (Where the balance ends, on the analyser's scale, the
// next pass's proposal tells: the three kept passes.)
TEST(EquilibreAuStudio, LesBouclesSeFermentEtAnnulerRendTout)
{
    Groupe g;
    auto& s = g.s;
    auto& chef = g.chef();
    const auto avant = g.table();

    chef.lancer();
    ASSERT_TRUE(g.jusquAuRepos());
    ASSERT_EQ(g.etat().phase, Phase::PropositionPrete) << g.etat().texteEtat;
    chef.ecouterApres();
    ASSERT_TRUE(g.jusquAuRepos(300000.0));
    ASSERT_EQ(g.etat().phase, Phase::Fini) << g.etat().texteEtat;
    const auto& journal = g.etat().journal;
    SCOPED_TRACE(journal.joinIntoString("\n"));
    EXPECT_TRUE(journal.joinIntoString("\n").contains(utf8("Équilibre mesuré avec les compresseurs (dB du kick) : ")));

    std::map<int, double> faders;
    for (auto* f : g.nuvorels)
        for (const auto& p : s.console.pistes)
            if (p.nom == f->piste)
                faders[s.numeroDe(*f)] = p.db();

    // The kick's peak at its sibling, over a few bars, after its fader.
    double crete = -200.0;
    for (int k = 0; k < 80; ++k)
    {
        s.pas();
        if (g.kick->derniereMesure.isObject())
            crete = std::max(crete, (double) g.kick->derniereMesure[cat::CLE_CRETE]);
    }
    EXPECT_NEAR(crete + faders.at(s.numeroDe(*g.kick)), chef.creteKick, 1.0);

    chef.annuler();
    ASSERT_TRUE(g.jusquAuRepos());
    EXPECT_EQ(g.etat().phase, Phase::Repos);
    EXPECT_EQ(g.table(), avant) << ecarts(avant, g.table());
}
