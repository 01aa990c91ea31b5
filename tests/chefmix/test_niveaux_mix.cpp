// What the automatic mix leaves in the mix, read from outside: each track's
// level after its fader, as the host sends it to the master. A sibling reads
// its track before the fader, so two sessions that sound the same at the
// master, one with a level in the source and the other in the fader, must
// end the same; and a mix kept and run again must stay where it is.

#include "SessionEcoute.h"
#include "studio/Session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using namespace essai;

namespace
{
// Each track's level after its fader over one turn of the loop, by name.
std::map<std::string, double> niveauxDansLeMix(studio::Studio& s)
{
    const double cycle = (double) (s.console.finCycle - s.console.debutCycle) / studio::FREQUENCE * 1000.0;
    s.console.remettreSorties();
    s.avancer(cycle);
    std::map<std::string, double> niveaux;
    for (const auto& p : s.console.pistes)
        niveaux[p.nom.toStdString()] = p.niveauSortieDb();
    return niveaux;
}

// The session's instrument groups against the kick (dB), from each track's
// level after its fader: the snare, the hats and percussion, the bass and
// sub, the voices, the other instruments.
std::map<std::string, double> groupes(const std::map<std::string, double>& niveaux)
{
    const std::pair<const char*, std::vector<const char*>> membres[] = {
        { "caisse claire", { "Snare" } },
        { "charleys", { "Hats", "Perc" } },
        { "basse", { "Bass", "Sub" } },
        { "voix", { "Lead Vocal", "Backing Vocals" } },
        { "musique", { "Guitar L", "Guitar R", "Pad", "Keys" } },
    };
    std::map<std::string, double> g;
    for (const auto& [groupe, pistes] : membres)
    {
        double somme = 0.0;
        for (const char* piste : pistes)
            somme += std::pow(10.0, niveaux.at(piste) / 10.0);
        g[groupe] = 10.0 * std::log10(somme) - niveaux.at("Kick");
    }
    return g;
}

std::string texte(const std::map<std::string, double>& niveaux)
{
    std::string t;
    for (const auto& [nom, db] : niveaux)
        t += nom + " " + std::to_string(db) + " · ";
    return t;
}

// One session, listened to, proposed, applied, up to the comparison.
struct MixAuStudio : SessionEcoute
{
    explicit MixAuStudio(const studio::PistesSession& pistes = {}, studio::Studio::Options o = {}) : SessionEcoute(o)
    {
        studio::monterSession(s, {}, pistes);
    }

    // Moves `db` of a track's level from its source into its fader: the
    // master hears the same, to the fader's step (a few thousandths of a
    // dB), and the track's siblings hear exactly `db` more or less.
    void deplacerVersFader(const char* nom, double db)
    {
        for (auto& p : s.console.pistes)
            if (p.nom == nom)
            {
                p.valeur = studio::valeurDeDb(p.db() + db);
                p.gainSourceDb -= db;
                return;
            }
        ADD_FAILURE() << nom;
    }

    // Listens, proposes and applies; false (with the reason) when it did not
    // reach the comparison.
    testing::AssertionResult jusquALApres()
    {
        chef().lancer();
        if (! jusquAuRepos(600000.0) || etat().phase != Phase::PropositionPrete)
            return testing::AssertionFailure() << "proposition : " << etat().texteEtat;
        chef().ecouterApres();
        if (! jusquAuRepos(600000.0) || etat().phase != Phase::Fini)
            return testing::AssertionFailure() << "application : " << etat().texteEtat;
        return testing::AssertionSuccess();
    }
};

// A level moved from a track's source into its fader (dB; negative: the
// fader goes down and the source up), in each of the two sessions.
struct Deplacement
{
    const char* piste;
    double reference, partage;
};

struct Partage
{
    const char* nom;
    std::vector<Deplacement> deplacements;
    studio::PistesSession pistes;
};

std::ostream& operator<<(std::ostream& os, const Partage& p) { return os << p.nom; }

// The kick's source in the session peaks close to full scale before its
// fader: 8 dB hotter is beyond any compressor's threshold, so the session
// that holds more of the kick in its fader is the reference.
const Partage PARTAGES[] = {
    { "kickPlusBasDansSonFader", { { "Kick", 8.0, 0.0 } }, {} },
    { "kickPlusHautDansSonFader", { { "Kick", 0.0, 6.0 } }, {} },
    { "plusieursPistes",
      { { "Snare", 0.0, 5.0 }, { "Backing Vocals", 0.0, -6.0 }, { "Bass", 0.0, -4.0 }, { "Hats", 0.0, 7.0 } },
      {} },
    { "basseSansNuvorelEtKick", { { "Kick", 0.0, 6.0 }, { "Bass", 0.0, -6.0 } }, { { "Bass" }, false } },
    { "percussionSansNuvorel", { { "Snare", 0.0, 4.0 }, { "Perc", 0.0, 5.0 } }, { { "Perc" }, false } },
};

class Repartition : public testing::TestWithParam<Partage>
{
};
} // namespace

// The same heard mix, its levels split otherwise between sources and faders,
// ends at the same balance after the faders. The rounds decide in steps (a
// threshold rounded to half a dB, a group left alone within a dB of its
// mark): a reading a few hundredths of a dB apart, as a fader's step makes,
// can fall on the other side of one, and the two ends then differ by up to
// that step. Fader-only tracks sit where no similar track follows them or
// comes before them, which the stack recognition would take for a bus.
TEST_P(Repartition, LeMixFiniNeDependPasDeCeQuiEstDansLeFader)
{
    const auto& cas = GetParam();
    MixAuStudio reference(cas.pistes);
    MixAuStudio partage(cas.pistes);
    for (const auto& d : cas.deplacements)
    {
        reference.deplacerVersFader(d.piste, d.reference);
        partage.deplacerVersFader(d.piste, d.partage);
    }

    // Heard the same at the master before anything runs.
    reference.s.console.lire(true);
    partage.s.console.lire(true);
    const auto avantReference = niveauxDansLeMix(reference.s), avantPartage = niveauxDansLeMix(partage.s);
    for (const auto& [nom, db] : avantReference)
        ASSERT_NEAR(avantPartage.at(nom), db, 0.02) << nom;

    ASSERT_TRUE(reference.jusquALApres());
    ASSERT_TRUE(partage.jusquALApres());
    const auto apresReference = niveauxDansLeMix(reference.s), apresPartage = niveauxDansLeMix(partage.s);
    SCOPED_TRACE(testing::Message() << "\nréférence : " << texte(apresReference) << "\npartagé : " << texte(apresPartage)
                                    << "\njournal de référence :\n" << reference.etat().journal.joinIntoString("\n")
                                    << "\njournal partagé :\n" << partage.etat().journal.joinIntoString("\n"));
    // The balance, as the mix is balanced: each group of instruments
    // against the kick.
    const auto groupesReference = groupes(apresReference), groupesPartage = groupes(apresPartage);
    for (const auto& [groupe, db] : groupesReference)
        EXPECT_NEAR(groupesPartage.at(groupe), db, 0.5) << groupe;
}

INSTANTIATE_TEST_SUITE_P(Partages, Repartition, testing::ValuesIn(PARTAGES),
                         [](const testing::TestParamInfo<Partage>& cas) { return std::string(cas.param.nom); });

namespace
{
// The loudness the final volume aims at.
double cibleFinale(const studio::Studio& s) { return std::min((double) s.processeur->cibleLufs.load(), -11.4); }

// How the session's siblings meter: the short-term loudness of the last 3 s
// (the studio's usual), gated as the analyser's integrated loudness, or the
// usual with the lead vocal a mono track whose siblings read its loudness
// 3 dB under what the master hears and its peaks 3 dB over.
enum class Compteur
{
    CourtTerme,
    Seuille,
    PisteMono,
};

const char* nomDuCompteur(Compteur c)
{
    return c == Compteur::CourtTerme ? "courtTerme" : c == Compteur::Seuille ? "seuille" : "pisteMono";
}

void compter(studio::Studio& s, Compteur c)
{
    for (auto& f : s.freres)
    {
        f->sonieSeuillee = c == Compteur::Seuille;
        if (c == Compteur::PisteMono && f->piste == "Lead Vocal")
        {
            f->ecartLufs = -3.0;
            f->ecartCrete = 3.0;
        }
    }
}

// A session as the convergence wants it: a snare whose top alone fills the
// hats' share, a bass and a percussion track whose fader is all they have,
// a vocal compressor after the lead vocal's volume-and-EQ sibling.
studio::PistesSession sessionDifficile()
{
    studio::PistesSession pistes;
    pistes.sansNuvorel = { "Bass", "Perc" };
    pistes.caisseBrillante = true;
    return pistes;
}

// Each track against the sum of all: where it sits in the mix (dB).
std::map<std::string, double> dansLeMix(const std::map<std::string, double>& niveaux)
{
    double somme = 0.0;
    for (const auto& [nom, db] : niveaux)
        somme += std::pow(10.0, db / 10.0);
    std::map<std::string, double> r;
    for (const auto& [nom, db] : niveaux)
        r[nom] = db - 10.0 * std::log10(somme);
    return r;
}

class Passes : public testing::TestWithParam<Compteur>
{
};
} // namespace

// How a sibling meters cannot change the mix: the same session with siblings
// metering a short-term loudness, a gated one, or a mono track read apart
// from what the master hears ends at the same balance after the faders and
// at the same final loudness. (Read from outside: each track's level after
// its fader, and the analyser's loudness over one turn of the loop.)
TEST(Compteurs, LeMixFiniNeDependPasDeLaFaconDontUnFrereMesure)
{
    std::map<std::string, double> groupesReference;
    double sonieReference = 0.0;
    juce::String journalReference;
    for (const auto c : { Compteur::CourtTerme, Compteur::Seuille, Compteur::PisteMono })
    {
        SCOPED_TRACE(nomDuCompteur(c));
        MixAuStudio m(sessionDifficile(), studio::Studio::Options { 1000.0, 50.0, 10.0, 2u });
        compter(m.s, c);
        ASSERT_TRUE(m.jusquALApres());
        const auto niveaux = niveauxDansLeMix(m.s);
        const double sonie = m.s.hote->copierMesures().morceau.lufs;
        const auto g = groupes(niveaux);
        const auto journal = m.etat().journal.joinIntoString("\n");
        if (c == Compteur::CourtTerme)
        {
            groupesReference = g;
            sonieReference = sonie;
            journalReference = journal;
            continue;
        }
        SCOPED_TRACE(testing::Message() << "\n" << texte(niveaux) << "\njournal :\n" << journal << "\njournal de référence :\n"
                                        << journalReference);
        for (const auto& [groupe, db] : groupesReference)
            EXPECT_NEAR(g.at(groupe), db, 0.5) << groupe;
        EXPECT_NEAR(sonie, sonieReference, 0.3);
    }
}

// A mix kept and run again stays where it is: three whole passes, each kept
// and the next run on it, with each way of metering. From the second pass
// on, the proposal finds every track in place (no level move beyond 1.5 dB
// once the common gain is set aside); no track falls more than 2 dB in the
// mix from the first pass to the third; every pass ends at its final loudness.
TEST_P(Passes, TroisPassesGardeesRestentOuLaPremiereLesALaissees)
{
    MixAuStudio m(sessionDifficile(), studio::Studio::Options { 1000.0, 50.0, 10.0, 2u });
    compter(m.s, GetParam());
    m.s.processeur->cibleLufs = -14.0f;

    std::map<std::string, double> premiere;
    for (int passe = 1; passe <= 3; ++passe)
    {
        SCOPED_TRACE(testing::Message() << "passe " << passe);
        m.chef().lancer();
        ASSERT_TRUE(m.jusquAuRepos(600000.0));
        ASSERT_EQ(m.etat().phase, Phase::PropositionPrete) << m.etat().texteEtat;
        const double commun = m.chef().journalProposition->decalage;
        if (passe > 1)
            for (const auto& l : m.etat().lignes)
                if (l.piste >= 0)
                {
                    EXPECT_LE(std::abs(l.gain - commun), 1.5) << l.nom << " : " << l.raison << " (commun " << commun << ")";
                }
        m.chef().ecouterApres();
        ASSERT_TRUE(m.jusquAuRepos(600000.0));
        ASSERT_EQ(m.etat().phase, Phase::Fini) << m.etat().texteEtat;
        const auto journal = m.etat().journal.joinIntoString("\n");

        const auto niveaux = dansLeMix(niveauxDansLeMix(m.s));
        EXPECT_NEAR(m.s.hote->copierMesures().direct.lufs, cibleFinale(m.s), 1.0) << journal;
        if (passe == 1)
            premiere = niveaux;
        if (passe == 3)
            for (const auto& [nom, db] : niveaux)
            {
                EXPECT_GE(db, premiere.at(nom) - 2.0) << nom << "\n" << texte(niveaux) << "\n" << journal;
            }

        m.chef().garder();
        ASSERT_TRUE(m.jusquAuRepos());
        ASSERT_EQ(m.etat().phase, Phase::Repos) << m.etat().texteEtat;
    }
}

INSTANTIATE_TEST_SUITE_P(Compteurs, Passes,
                         testing::Values(Compteur::CourtTerme, Compteur::Seuille, Compteur::PisteMono),
                         [](const testing::TestParamInfo<Compteur>& cas) { return std::string(nomDuCompteur(cas.param)); });
