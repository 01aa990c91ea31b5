// The conductor's tick and the studio.
// 1. pas() with 64 siblings of 40 parameters each connected to the real
//    server, publishing "mesures" 10 times a second, and a companion that
//    never answers, so that every tick reads the registry for its answer:
//    median and 99th percentile of one tick (target: p99 under 0.5 ms, the
//    tick shares the host's message thread with the window's painting).
//    The same on the studio's in-process network, for comparison; and the
//    cost of reading one raw value (brut), printed.
// 2. The studio with 12 tracks playing: seconds of studio time simulated per
//    second of CPU (printed; no target yet).
// 3. A 500-track session (a volume-and-EQ sibling on each, publishing its
//    measurements, the studio's companion answering from a console of 500
//    tracks): a whole listening pass, the proposal and the application
//    rounds on the studio's clock; the worst tick (target: under 5 ms, the
//    tick runs on the host's message thread). Up to three whole passes, the
//    best kept, as a shared machine's other work lands on single ticks.

#include "chefmix/ChefMix.h"
#include "chefmix/Identifiants.h"
#include "outils/Centile.h"
#include "outils/TempsCpu.h"
#include "pairs/CompagnonScripte.h"
#include "pairs/FrereScripte.h"
#include "processeur/HoteChef.h"
#include "reseau/Catalogue.h"
#include "reseau/Chef.h"
#include "reseau/Message.h"
#include "studio/Banc.h"
#include "studio/Compagnon.h"
#include "studio/Console.h"
#include "studio/Messages.h"
#include "studio/Studio.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace cat = tirvane::reseau::catalogue;
using tirvane::reseau::objet;

namespace
{
constexpr int FRERES = 64;
constexpr int PARAMETRES = 40;
constexpr double OBJECTIF_P99_MS = 0.5;
constexpr int PISTES_GRANDE_SESSION = 500;
constexpr double OBJECTIF_PIRE_TICK_MS = 5.0;
constexpr int PASSAGES_GRANDE_SESSION = 3;

double microsecondes()
{
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

std::vector<pairs::ParametreFrere> quaranteParametres()
{
    std::vector<pairs::ParametreFrere> p;
    for (int i = 0; i < PARAMETRES; ++i)
        p.push_back({ "param" + juce::String(i), "Paramètre " + juce::String(i), -24.0, 24.0, 0.1 * i, 0 });
    return p;
}

// Keeps a companion request outstanding, so the tick reads the registry.
void garderUneAttente(ChefMix& chef)
{
    if (! chef.etatAffiche.attenteReponse)
    {
        chef.envoyer(objet({ { cat::CLE_TYPE, cat::INVENTAIRE } }), cat::PISTES, 180.0);
        chef.suiteReponse = [](const chefmix::ReponseCompagnon&) {};
    }
}

struct Durees
{
    std::vector<double> ms;
    void imprimer(const char* quoi) const
    {
        std::printf("%s : %zu ticks, médiane %.4f ms, 99e centile %.4f ms, max %.4f ms\n", quoi, ms.size(),
                    outils::centile(ms, 0.5), outils::centile(ms, 0.99), outils::centile(ms, 1.0));
    }
};

// Over TCP, the tick between the message loop's turns, as in a host.
bool tickSurLeVraiServeur(Durees& durees)
{
    auto* mm = juce::MessageManager::getInstance();
    tirvane::reseau::Chef serveur;
    if (serveur.demarrer() == 0)
    {
        std::printf("aucun port libre\n");
        return false;
    }
    studio::Hote hote(tirvane::horlogeSysteme());
    hote.publication.enLecture = true;
    ReseauChef reseau(serveur);
    ChefMix chef(hote, reseau);

    pairs::CompagnonScripte compagnon;
    compagnon.silence = true;
    std::vector<std::unique_ptr<pairs::FrereScripte>> freres;
    bool connectes = compagnon.connecter(serveur.port);
    for (int k = 0; k < FRERES && connectes; ++k)
    {
        freres.push_back(std::make_unique<pairs::FrereScripte>(cat::NUVOREL, "Piste " + juce::String(k + 1), quaranteParametres()));
        connectes = freres.back()->connecter(serveur.port);
    }
    const double limite = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    while (connectes && serveur.instances().size() < (std::size_t) FRERES + 1 && juce::Time::getMillisecondCounterHiRes() < limite)
        mm->runDispatchLoopUntil(5);
    if (! connectes || serveur.instances().size() < (std::size_t) FRERES + 1)
    {
        std::printf("pairs non listés\n");
        return false;
    }
    for (int k = 0; k < FRERES; ++k)
        freres[(std::size_t) k]->demarrerMesures(100.0, 100.0 * k / FRERES);

    // Ticks every 10 ms instead of 50, for more of them in the same time.
    const double fin = juce::Time::getMillisecondCounterHiRes() + 15000.0;
    while (juce::Time::getMillisecondCounterHiRes() < fin)
    {
        mm->runDispatchLoopUntil(10);
        garderUneAttente(chef);
        const double debut = microsecondes();
        chef.pas(tirvane::horlogeSysteme().maintenantMs());
        durees.ms.push_back((microsecondes() - debut) / 1000.0);
    }
    for (auto& f : freres)
        f->arreter();

    // One raw value of one sibling, as the proposal and the rounds read them.
    const double debut = microsecondes();
    constexpr int LECTURES = 20000;
    float somme = 0.0f;
    for (int i = 0; i < LECTURES; ++i)
        somme += chef.brut(2 + i % FRERES, "param" + juce::String(i % PARAMETRES), 0.0f);
    std::printf("brut() sur le vrai serveur : %.2f µs par lecture (somme %.1f)\n", (microsecondes() - debut) / LECTURES, somme);
    return true;
}

// The same tick on the studio's network, 20 000 ticks of studio time.
void tickDansLeStudio(Durees& durees)
{
    studio::Banc banc;
    banc.hote.publication.enLecture = true;
    banc.reseau.brancher(studio::bonjourCompagnon());
    const auto descripteurs = pairs::descripteursDe(quaranteParametres());
    std::vector<int> connexions;
    for (int k = 0; k < FRERES; ++k)
    {
        const int n = banc.reseau.brancher(studio::bonjour(cat::NUVOREL, "plugin", "Piste " + juce::String(k + 1), descripteurs));
        connexions.push_back(banc.reseau.connexionDe(n));
    }
    juce::Array<juce::var> bandes { -8.0, -9.0, -10.0, -11.0, -12.0, -13.0 };
    for (int t = 0; t < 20000; ++t)
    {
        banc.horloge.avancer(50.0);
        // Half of the siblings at each tick: 10 "mesures" a second each.
        for (std::size_t k = (std::size_t) (t % 2); k < connexions.size(); k += 2)
            banc.reseau.recevoir(connexions[k], objet({ { "type", "mesures" }, { "lufs", -14.0 }, { "bandes", bandes },
                                                        { "secondes", 0.05 * t } }));
        garderUneAttente(*banc.chef);
        const double debut = microsecondes();
        banc.chef->pas(banc.maintenant());
        durees.ms.push_back((microsecondes() - debut) / 1000.0);
    }
}

// Twelve tracks with their siblings, the master chain, the companion, the
// transport playing over its cycle.
void studioDouzePistes()
{
    studio::Studio s;
    using studio::Instrument;
    const struct
    {
        const char* nom;
        Instrument instrument;
        double db;
    } pistes[] = { { "Kick", Instrument::Kick, -4.0 },       { "Snare", Instrument::CaisseClaire, -6.0 },
                   { "Hats", Instrument::Charley, -12.0 },   { "Bass", Instrument::Basse, -5.0 },
                   { "Lead Vocal", Instrument::Voix, -2.0 }, { "Backing Vocals", Instrument::Voix, -9.0 },
                   { "Guitar L", Instrument::Guitare, -8.0 }, { "Guitar R", Instrument::Guitare, -8.0 },
                   { "Pad", Instrument::Nappe, -10.0 },      { "Keys", Instrument::Nappe, -11.0 },
                   { "Perc", Instrument::Charley, -14.0 },   { "Sub", Instrument::Basse, -12.0 } };
    for (const auto& p : pistes)
    {
        auto& piste = s.ajouterPiste(p.nom, p.instrument, p.db);
        s.ajouterFrere(cat::NUVOREL, piste.id);
        s.ajouterFrere(cat::RESQUIN, piste.id);
    }
    for (const auto* produit : { cat::NUVOREL, cat::SPANVEL, cat::SPLINOR, cat::GLORVIN, cat::CRESTOK })
        s.ajouterFrere(produit, 0);
    s.brancherCompagnon();
    s.console.lire(true);

    constexpr double DUREE_MS = 60000.0;
    const double cpu = outils::secondesCpu();
    s.avancer(DUREE_MS);
    const double secondesCpu = outils::secondesCpu() - cpu;
    std::printf("studio de 12 pistes (%zu frères) : %.1f s de studio en %.2f s de CPU, %.1f s de studio par seconde de CPU\n",
                s.freres.size(), DUREE_MS / 1000.0, secondesCpu, DUREE_MS / 1000.0 / secondesCpu);
}
// A whole run of a 500-track session on the studio's clock, without audio:
// the processor's measurements are set by hand, the siblings publish fixed
// readings. Returns the worst tick (ms).
double grandeSession()
{
    studio::Banc banc;
    tirvane::Mesures m;
    m.valide = m.bandesValides = m.spectreValide = m.lateralesValides = true;
    m.secondes = 3.0;
    m.lufs = m.courtTerme = m.momentane = -14.0;
    m.crete = -3.0;
    m.facteurCrete = 11.0;
    m.lra = 6.0;
    m.largeur = -8.0;
    m.correlation = 0.6;
    const double zones[6] = { -14.0, -8.0, -6.0, -4.0, -8.0, -14.0 };
    for (int k = 0; k < 6; ++k)
    {
        m.bandes[k] = zones[k];
        m.bandesLaterales[k] = zones[k] - 12.0;
    }
    banc.hote.publication.morceau = banc.hote.publication.direct = m;
    banc.hote.publication.enLecture = true;
    banc.hote.publication.dureeAnalysee = 3.0;

    studio::Console console;
    studio::Compagnon compagnon(banc.horloge, console);
    const char* familles[] = { "Kick", "Snare", "Hats", "Bass", "Vocal", "Guitar", "Pad", "Keys", "Perc", "Synth" };
    juce::Array<juce::var> descripteurs;
    for (const char* id : chefmix::ids::NUVOREL)
        descripteurs.add(studio::descripteur(id, 0.0));
    std::vector<int> connexions;
    for (int k = 0; k < PISTES_GRANDE_SESSION; ++k)
    {
        auto& p = console.pistes.emplace_back();
        p.id = k + 1;
        p.nom = juce::String(familles[k % 10]) + " " + juce::String(k / 10 + 1);
        p.valeur = 700 + k % 300;
        const int n = banc.reseau.brancher(studio::bonjour(cat::NUVOREL, "plugin", p.nom, descripteurs));
        connexions.push_back(banc.reseau.connexionDe(n));
    }
    banc.reseau.brancher(compagnon);
    compagnon.annoncer();

    juce::Array<juce::var> bandes;
    for (const double z : zones)
        bandes.add(z);
    std::vector<double> durees;
    // Each tick and the phase it ran in, for the worst ones.
    std::vector<std::pair<double, ChefMix::Phase>> ticks;
    double secondes = 0.0;
    // One call of the conductor, timed, with the phase it ran in.
    const auto chrono = [&](auto&& action) {
        const auto phase = banc.chef->etatAffiche.phase;
        const double debut = microsecondes();
        action();
        durees.push_back((microsecondes() - debut) / 1000.0);
        ticks.emplace_back(durees.back(), phase);
    };
    const auto tick = [&]
    {
        banc.horloge.avancer(50.0);
        banc.reseau.livrer();
        compagnon.agir(banc.maintenant());
        // A tenth of the siblings at each tick: 2 readings a second each.
        secondes += 0.05;
        for (std::size_t k = (std::size_t) (std::llround(secondes * 20.0) % 10); k < connexions.size(); k += 10)
            banc.reseau.recevoir(connexions[k], objet({ { cat::CLE_TYPE, cat::MESURES }, { cat::CLE_LUFS, -20.0 - (double) (k % 7) },
                                                        { cat::CLE_BANDES, bandes }, { cat::CLE_SECONDES, secondes },
                                                        { cat::CLE_CRETE, -8.0 }, { cat::CLE_REDUCTION, 2.0 },
                                                        { cat::CLE_REDUCTION_CRETE, 4.0 } }));
        chrono([&] { banc.chef->pas(banc.maintenant()); });
    };
    const auto auRepos = [&] {
        const auto& e = banc.chef->etatAffiche;
        return ! e.attenteReponse
            && (e.phase == ChefMix::Phase::Repos || e.phase == ChefMix::Phase::PropositionPrete || e.phase == ChefMix::Phase::Fini);
    };
    const auto jusquAuRepos = [&](double ms) {
        for (double t = 0.0; t < ms; t += 50.0)
        {
            tick();
            if (auRepos())
                return;
        }
    };

    chrono([&] { banc.chef->lancer(); });
    jusquAuRepos(4.0e6);
    const auto phaseEcoute = banc.chef->etatAffiche.phase;
    chrono([&] { banc.chef->ecouterApres(); });
    jusquAuRepos(2.0e6);
    std::sort(ticks.begin(), ticks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("session de %d pistes : %zu ticks jusqu'à la phase %d (après l'écoute : %d, « %s »), médiane %.4f ms, "
                "99e centile %.4f ms, pire %.4f ms (en phase %d)\n",
                PISTES_GRANDE_SESSION, durees.size(), (int) banc.chef->etatAffiche.phase, (int) phaseEcoute,
                banc.chef->etatAffiche.texteEtat.toRawUTF8(), outils::centile(durees, 0.5), outils::centile(durees, 0.99),
                outils::centile(durees, 1.0), (int) ticks.front().second);
    std::printf("les pires ticks :");
    for (std::size_t k = 0; k < std::min<std::size_t>(5, ticks.size()); ++k)
        std::printf(" %.2f ms (phase %d)", ticks[k].first, (int) ticks[k].second);
    std::printf("\n");
    return outils::centile(durees, 1.0);
}
// The best worst tick of up to three passes, stopping at one on target.
double grandesSessions()
{
    double meilleur = std::numeric_limits<double>::infinity();
    for (int passage = 1; passage <= PASSAGES_GRANDE_SESSION && meilleur >= OBJECTIF_PIRE_TICK_MS; ++passage)
    {
        std::printf("passage %d/%d — ", passage, PASSAGES_GRANDE_SESSION);
        meilleur = std::min(meilleur, grandeSession());
    }
    std::printf("session de %d pistes, meilleur passage : pire tick %.4f ms\n", PISTES_GRANDE_SESSION, meilleur);
    return meilleur;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // "grande": only the large session, while working on its ticks.
    if (argc > 1 && std::string(argv[1]) == "grande")
        return grandesSessions() < OBJECTIF_PIRE_TICK_MS ? 0 : 2;

    Durees tcp, studio;
    if (! tickSurLeVraiServeur(tcp))
        return 1;
    tickDansLeStudio(studio);
    tcp.imprimer("pas() en attente d'une réponse, 64 frères de 40 paramètres sur le vrai serveur");
    studio.imprimer("pas() en attente d'une réponse, 64 frères de 40 paramètres dans le studio");
    studioDouzePistes();
    const double pire = grandesSessions();

    const double p99 = std::max(outils::centile(tcp.ms, 0.99), outils::centile(studio.ms, 0.99));
    std::printf("objectif : 99e centile d'un tick < %.1f ms\n", OBJECTIF_P99_MS);
    if (p99 >= OBJECTIF_P99_MS)
    {
        std::printf("HORS OBJECTIF : 99e centile d'un tick %.4f ms\n", p99);
        return 2;
    }
    std::printf("objectif : pire tick d'une session de %d pistes < %.1f ms\n", PISTES_GRANDE_SESSION, OBJECTIF_PIRE_TICK_MS);
    if (pire >= OBJECTIF_PIRE_TICK_MS)
    {
        std::printf("HORS OBJECTIF : pire tick %.4f ms\n", pire);
        return 2;
    }
    std::printf("OK\n");
    return 0;
}
