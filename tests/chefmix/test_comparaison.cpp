// The end of a comparison in the studio, checked on whole parameter maps:
// after each click every sibling map and every fader is exactly where the
// text says. The companion may leave during the comparison (the run must
// still end at rest, the siblings on their side and the faders where they
// are, and say so); it may place a fader elsewhere or report nothing (the
// cancel is then not called exact); a sibling may leave.

#include "NomDuCas.h"
#include "SessionEcoute.h"

#include <gtest/gtest.h>

using namespace essai;
using studio::Instrument;

namespace
{
// Two tracks with a volume-and-EQ sibling, two without (their faders are
// moved through the companion), and the master chain.
struct Session : SessionEcoute
{
    int kick = 0, basse = 0, guitare = 0, voix = 0;

    Session() : SessionEcoute(studio::Studio::Options { 1000.0, 50.0, 10.0, 4242u })
    {
        kick = s.ajouterPiste("Kick", Instrument::Kick, -4.0).id;
        basse = s.ajouterPiste("Bass", Instrument::Basse, -14.0).id;
        guitare = s.ajouterPiste("Guitar", Instrument::Guitare, -1.0).id;
        voix = s.ajouterPiste("Lead Vocal", Instrument::Voix, -2.0).id;
        s.ajouterFrere(cat::NUVOREL, kick);
        s.ajouterFrere(cat::NUVOREL, voix);
        s.ajouterFrere(cat::RESQUIN, voix);
        for (const char* produit : { cat::NUVOREL, cat::GLORVIN, cat::CRESTOK })
            s.ajouterFrere(produit, 0);
        s.brancherCompagnon();
        s.compagnon.latences[cat::FADERS] = 1500.0;
        s.compagnon.latences[cat::PLACER] = 500.0;
        s.avancer(100.0);
    }
};

enum class Clic
{
    Avant,
    Apres,
    Garder,
    Annuler,
    Arreter,
};

struct Comparaison;

struct Cas
{
    const char* nom;
    // Before "Écouter l'après", then once the after side is in place.
    std::function<void(Comparaison&)> avantApplication, auFini;
    std::vector<Clic> clics;
    // Checks the state at rest against the maps before and after.
    std::function<void(Comparaison&)> verifier;
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

struct Comparaison : testing::TestWithParam<Cas>
{
    Session session;
    studio::Studio& s = session.s;
    ChefMix& chef = session.chef();
    Table avant, apres;
    std::vector<int> pistesFaders; // tracks of the fader rows
    const studio::Frere* parti = nullptr;

    // Runs to the comparison with the after side in place.
    void appliquer(const Cas& cas)
    {
        avant = session.table();
        chef.lancer();
        ASSERT_TRUE(session.jusquAuRepos());
        ASSERT_EQ(session.etat().phase, Phase::PropositionPrete) << session.etat().texteEtat;
        if (cas.avantApplication)
            cas.avantApplication(*this);
        chef.ecouterApres();
        ASSERT_TRUE(session.jusquAuRepos());
        ASSERT_EQ(session.etat().phase, Phase::Fini) << session.etat().texteEtat;
        ASSERT_TRUE(session.etat().propositionEnPlace);
        for (const auto& l : session.etat().lignes)
            if (l.plugin == "fader" || l.plugin == "sortie")
                pistesFaders.push_back(l.piste);
        ASSERT_EQ(pistesFaders.size(), 2u) << "the tracks without a sibling get fader rows";
        apres = session.table();
        for (const int piste : pistesFaders)
            ASSERT_NE(apres.faders.at(piste), avant.faders.at(piste)) << "the proposal moves fader " << piste;
    }

    // Clicks, each once the conductor rests.
    void cliquer(const std::vector<Clic>& clics)
    {
        for (const auto clic : clics)
        {
            switch (clic)
            {
                case Clic::Avant:
                    // As the page offers it.
                    if (! session.etat().attenteReponse && session.etat().phase == Phase::Fini
                        && session.etat().propositionEnPlace)
                        chef.placer(false);
                    break;
                case Clic::Apres: chef.ecouterApres(); break;
                case Clic::Garder: chef.garder(); break;
                case Clic::Annuler: chef.annuler(); break;
                case Clic::Arreter: chef.arreter(); break;
            }
            ASSERT_TRUE(session.jusquAuRepos());
        }
    }

    void partirCompagnon() { s.debrancher(s.compagnon); }

    // The map with the siblings of one side and the faders of another.
    Table melange(const Table& plugins, const Table& faders) const
    {
        Table t = plugins;
        t.faders = faders.faders;
        return t;
    }

    void attendre(const Table& attendu)
    {
        const auto obtenu = session.table(parti);
        EXPECT_EQ(obtenu, attendu) << ecarts(attendu, obtenu);
    }

    void auRepos(const char* texte)
    {
        EXPECT_EQ(session.etat().phase, Phase::Repos);
        EXPECT_EQ(session.etat().texteEtat, utf8(texte));
        EXPECT_FALSE(chef.minuterieActive());
    }
};

// The companion leaves once the after side is in place.
void partir(Comparaison& c) { c.partirCompagnon(); }

// "Avant" is placed and confirmed, then the companion leaves.
void avantPuisPartir(Comparaison& c)
{
    c.cliquer({ Clic::Avant });
    ASSERT_FALSE(c.session.etat().propositionEnPlace);
    c.attendre(c.avant);
    c.partirCompagnon();
}

const char* const ANNULE_FADERS_LAISSES =
    "Annulé, mais pas tout à fait comme avant. Attention : 2 faders sont restés où ils sont, Tirvane Mix n'est plus "
    "branché (Cmd+Z dans ton logiciel pour les remettre).";
const char* const ANNULE_NON_CONFIRMES =
    "Annulé, mais pas tout à fait comme avant. Attention : Tirvane Mix n'a pas confirmé 2 faders à leur place d'avant "
    "(vérifie-les).";
const char* const EXACT = "Annulé : ton mix est exactement comme avant.";
const char* const GARDE = "C'est gardé : tes Nuvorel, tes Resquin, ton master et tes faders restent sur la proposition.";

TEST_P(Comparaison, ChaqueFinLaisseCeQuElleDit)
{
    const auto& cas = GetParam();
    appliquer(cas);
    if (HasFatalFailure())
        return;
    if (cas.auFini)
        cas.auFini(*this);
    if (HasFatalFailure())
        return;
    cliquer(cas.clics);
    if (HasFatalFailure())
        return;
    cas.verifier(*this);
    // Nothing is left to put back: a later click changes nothing.
    const auto fin = session.table(parti);
    cliquer({ Clic::Annuler, Clic::Garder, Clic::Apres, Clic::Avant, Clic::Arreter });
    EXPECT_EQ(session.table(parti), fin);
}

INSTANTIATE_TEST_SUITE_P(
    FinsDeComparaison, Comparaison,
    testing::Values(
        // The companion gone with the after side in place.
        Cas { "CompagnonPartiPuisAnnuler", nullptr, partir, { Clic::Annuler },
              [](Comparaison& c) {
                  c.attendre(c.melange(c.avant, c.apres));
                  c.auRepos(ANNULE_FADERS_LAISSES);
              } },
        Cas { "CompagnonPartiPuisGarder", nullptr, partir, { Clic::Garder },
              [](Comparaison& c) {
                  c.attendre(c.apres);
                  c.auRepos(GARDE);
              } },
        Cas { "CompagnonPartiPuisArreter", nullptr, partir, { Clic::Arreter },
              [](Comparaison& c) {
                  c.attendre(c.melange(c.avant, c.apres));
                  c.auRepos("Arrêté. Tes plugins sont revenus comme avant ; pour les faders, Cmd+Z dans ton logiciel.");
              } },
        // Switching moves nothing once the faders cannot follow; the run
        // still ends.
        Cas { "CompagnonPartiClicsRepetes", nullptr,
              [](Comparaison& c) {
                  c.partirCompagnon();
                  for (const auto clic : { Clic::Avant, Clic::Apres, Clic::Avant })
                  {
                      c.cliquer({ clic });
                      c.attendre(c.apres);
                      EXPECT_EQ(c.session.etat().phase, Phase::Fini);
                      EXPECT_TRUE(c.session.etat().echoue);
                      EXPECT_EQ(c.session.etat().texteEtat,
                                utf8("Tirvane Mix n'est plus branché : tes faders ne peuvent plus bouger, rien n'a "
                                     "changé. Relance-le pour comparer, ou garde / annule (tes faders resteront où ils "
                                     "sont)."));
                  }
              },
              { Clic::Annuler },
              [](Comparaison& c) {
                  c.attendre(c.melange(c.avant, c.apres));
                  c.auRepos(ANNULE_FADERS_LAISSES);
              } },
        // The companion gone with the before side in place and confirmed.
        Cas { "AvantPuisCompagnonPartiPuisAnnuler", nullptr, avantPuisPartir, { Clic::Annuler },
              [](Comparaison& c) {
                  c.attendre(c.avant);
                  c.auRepos(EXACT);
              } },
        Cas { "AvantPuisCompagnonPartiPuisGarder", nullptr, avantPuisPartir, { Clic::Garder },
              [](Comparaison& c) {
                  c.attendre(c.melange(c.apres, c.avant));
                  c.auRepos("C'est gardé : tes Nuvorel, tes Resquin et ton master restent sur la proposition ; 2 "
                            "faders sur 2 restent où ils sont : Tirvane Mix n'est plus branché.");
              } },
        Cas { "AvantPuisCompagnonPartiPuisArreter", nullptr, avantPuisPartir, { Clic::Arreter },
              [](Comparaison& c) {
                  c.attendre(c.avant);
                  c.auRepos("Arrêté. Tes plugins et tes faders sont revenus comme avant.");
              } },
        // The companion stays. Exact only when it reports each fader back.
        Cas { "Annuler", nullptr, nullptr, { Clic::Annuler },
              [](Comparaison& c) {
                  c.attendre(c.avant);
                  c.auRepos(EXACT);
              } },
        Cas { "PlaceAilleurs", nullptr, [](Comparaison& c) { c.s.compagnon.decalagePlacer = 1; }, { Clic::Annuler },
              [](Comparaison& c) {
                  auto decale = c.avant;
                  for (const int piste : c.pistesFaders)
                      decale.faders[piste] += 1;
                  c.attendre(decale);
                  c.auRepos(ANNULE_NON_CONFIRMES);
              } },
        Cas { "NeSignaleRien", nullptr,
              [](Comparaison& c) { c.s.compagnon.nonSignalees = { c.session.basse, c.session.guitare }; },
              { Clic::Annuler },
              [](Comparaison& c) {
                  c.attendre(c.avant);
                  c.auRepos(ANNULE_NON_CONFIRMES);
              } },
        Cas { "FrereParti", nullptr,
              [](Comparaison& c) {
                  c.parti = c.s.freres.front().get(); // the kick's volume-and-EQ sibling
                  c.s.debrancher(*c.s.freres.front());
              },
              { Clic::Annuler },
              [](Comparaison& c) {
                  c.attendre(c.session.sans(c.avant, c.parti));
                  const auto& e = c.session.etat();
                  EXPECT_TRUE(e.texteEtat.startsWith(utf8("Annulé, mais pas tout à fait comme avant. Attention : ")))
                      << e.texteEtat;
                  EXPECT_TRUE(e.texteEtat.endsWith(utf8(" réglages n'ont pas pu être remis, leur plugin n'est plus "
                                                        "branché.")))
                      << e.texteEtat;
              } },
        // Keeping while the before side is heard: a fader the companion never
        // reported on the proposal stays on its before position, and the
        // text counts it.
        Cas { "GarderDepuisAvantUnFaderJamaisSignale",
              [](Comparaison& c) { c.s.compagnon.nonSignalees = { c.session.guitare }; },
              [](Comparaison& c) { c.s.compagnon.nonSignalees.clear(); }, { Clic::Avant, Clic::Garder },
              [](Comparaison& c) {
                  auto attendu = c.apres;
                  attendu.faders[c.session.guitare] = c.avant.faders.at(c.session.guitare);
                  c.attendre(attendu);
                  c.auRepos("C'est gardé : tes Nuvorel, tes Resquin et ton master restent sur la proposition ; 1 "
                            "fader sur 2 reste où il est : Tirvane Mix ne l'a pas confirmé sur la proposition.");
              } }),
    NomDuCas());
} // namespace
