// The network server under load, then under attack.
//
// 1. 32 scripted siblings each send "mesures" 100 times a second for 10 s to
//    one server. Reports the message thread's CPU share and the delay from a
//    sibling writing a frame to the message being filed in the registry.
//    Targets: under 10 % of one core, under 5 ms at the 99th percentile.
// 2. What a hostile peer's messages cost once parsed: the message thread's
//    time to read one frame of each costly shape (target: under 50 ms), and
//    the host's heap with 10 hostile peers holding the most they can
//    (target: under 200 MB added), with the bound for 256 peers.
// A phase that measured nothing (no message filed, timers that never came)
// fails loudly: an empty measure is not a pass.

#include "outils/Centile.h"
#include "outils/TempsCpu.h"
#include "pairs/ClientBrut.h"
#include "pairs/FrereScripte.h"
#include "reseau/Chef.h"
#include "reseau/LectureJson.h"
#include "reseau/Message.h"
#include "reseau/Trame.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using tirvane::reseau::Chef;

constexpr int FRERES = 32;
constexpr double PERIODE_MS = 10.0;
constexpr int DUREE_MS = 10000;
constexpr int HOSTILES = 10;
constexpr double MIO = 1024.0 * 1024.0;

// Exit statuses: a target missed, a measure that is void.
constexpr int HORS_OBJECTIF = 2;
constexpr int MESURE_VIDE = 3;


double maintenantMs() { return juce::Time::getMillisecondCounterHiRes(); }

// Bytes of the heap in use, small blocks and mapped ones.
double tas()
{
    const auto m = mallinfo2();
    return (double) (m.uordblks + m.hblkhd);
}

bool boucleJusquA(const std::function<bool()>& condition, double delaiMs)
{
    const double fin = maintenantMs() + delaiMs;
    while (! condition() && maintenantMs() < fin)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    return condition();
}

struct Verdict
{
    bool vide = false;
    bool horsObjectif = false;
    void mesureVide(const char* quoi)
    {
        std::printf("MESURE VIDE : %s\n", quoi);
        vide = true;
    }
};

// ---- 1. Siblings.

void freres(Verdict& verdict)
{
    auto* mm = juce::MessageManager::getInstance();
    Chef chef;
    if (chef.demarrer() == 0)
        return verdict.mesureVide("aucun port libre");

    int changements = 0;
    bool copier = false;
    std::vector<double> latences;
    latences.reserve(FRERES * 100 * 12);
    std::map<int, double> derniers;
    chef.surChangement = [&]
    {
        ++changements;
        if (! copier)
            return;
        // Worst case of the panel: a full copy of the registry at every change.
        const double maintenant = pairs::microsecondesMonotones();
        for (const auto& i : chef.instances())
        {
            const double envoi = (double) i.dernierMessage.getProperty("envoiUs", 0.0);
            auto& dernier = derniers[i.numero];
            if (envoi > 0.0 && envoi != dernier)
            {
                dernier = envoi;
                latences.push_back((maintenant - envoi) / 1000.0);
            }
        }
    };

    std::vector<std::unique_ptr<pairs::FrereScripte>> liste;
    for (int k = 0; k < FRERES; ++k)
    {
        liste.push_back(std::make_unique<pairs::FrereScripte>(
            "Nuvorel", "Piste " + juce::String(k + 1),
            std::vector<pairs::ParametreFrere> { { "gain", "Gain", -24.0, 6.0, 0.0, 0 } }));
        if (! liste.back()->connecter(chef.port))
            return verdict.mesureVide("connexion impossible");
    }
    if (! boucleJusquA([&] { return chef.instances().size() == (std::size_t) FRERES; }, 10000))
        return verdict.mesureVide("pairs non listés");
    // Plug-ins on different tracks publish on their own timers, out of step.
    for (int k = 0; k < FRERES; ++k)
        liste[(std::size_t) k]->demarrerMesures(PERIODE_MS, PERIODE_MS * k / FRERES);

    // The loop blocks on its events as a host's does (a bounded run polls
    // with 1 ms sleeps, which would be measured as latency).
    struct Phase
    {
        double part = 0.0, dureeMs = 0.0;
        int classes = 0;
        std::size_t latences = 0;
    } phases[2];
    double cpuDebut = 0.0, murDebut = 0.0;
    const auto debuterPhase = [&](bool avecCopie)
    {
        copier = avecCopie;
        latences.clear();
        changements = 0;
        cpuDebut = outils::secondesCpu();
        murDebut = maintenantMs();
    };
    const auto finirPhase = [&](int n)
    {
        auto& p = phases[n];
        p.dureeMs = maintenantMs() - murDebut;
        p.part = 100.0 * 1000.0 * (outils::secondesCpu() - cpuDebut) / p.dureeMs;
        p.classes = changements;
        p.latences = latences.size();
        std::printf("%s : %d messages classés en %.1f s, fil des messages %.2f %% d'un cœur\n",
                    n == 1 ? "avec copie du registre à chaque changement" : "serveur seul", p.classes,
                    p.dureeMs / 1000.0, p.part);
    };
    constexpr int REPOS_MS = 500;
    juce::Timer::callAfterDelay(REPOS_MS, [&] { debuterPhase(false); });
    juce::Timer::callAfterDelay(REPOS_MS + DUREE_MS,
                                [&]
                                {
                                    finirPhase(0);
                                    debuterPhase(true);
                                });
    juce::Timer::callAfterDelay(REPOS_MS + 2 * DUREE_MS,
                                [&]
                                {
                                    finirPhase(1);
                                    copier = false;
                                    mm->stopDispatchLoop();
                                });
    mm->runDispatchLoop();
    for (auto& f : liste)
        f->arreter();

    const double mediane = outils::centile(latences, 0.5);
    const double p99 = outils::centile(latences, 0.99);
    std::printf("latence d'envoi à classement (%zu messages) : médiane %.3f ms, 99e centile %.3f ms, max %.3f ms\n",
                latences.size(), mediane, p99, outils::centile(latences, 1.0));
    std::printf("objectifs : serveur < 10 %% d'un cœur, 99e centile < 5 ms (copie du registre : %.2f %%, pour mémoire)\n",
                phases[1].part);

    // Half of what the siblings sent is the least a working server files; a
    // phase whose timers came far too late measured something else.
    const int attendus = FRERES * (int) (DUREE_MS / PERIODE_MS);
    for (const auto& p : phases)
    {
        if (p.classes < attendus / 2)
            verdict.mesureVide("trop peu de messages classés pendant une phase");
        if (p.dureeMs < 0.9 * DUREE_MS || p.dureeMs > 1.5 * DUREE_MS)
            verdict.mesureVide("une phase n'a pas duré ce qu'elle devait (minuteries en retard ?)");
    }
    if (phases[1].latences < (std::size_t) attendus / 2)
        verdict.mesureVide("trop peu de latences mesurées");
    if (! (phases[0].part < 10.0 && p99 < 5.0))
        verdict.horsObjectif = true;
}

// ---- 2. Hostile peers.

std::string message(const std::string& type, const std::string& cle, const std::string& valeur)
{
    return "{\"type\":\"" + type + "\",\"" + cle + "\":" + valeur + "}";
}

// A JSON array of `element` as long as the value limit allows.
std::string liste(const std::string& element, int valeursParElement)
{
    std::string s = "[";
    const int n = (tirvane::reseau::VALEURS_JSON_MAX - 3) / valeursParElement;
    for (int i = 0; i < n; ++i)
        (s += i > 0 ? "," : "") += element;
    return s + "]";
}

std::string imbrique(const std::string& ouvre, const std::string& ferme, int niveaux)
{
    std::string s = "0";
    for (int i = 0; i < niveaux; ++i)
        s = ouvre + s + ferme;
    return s;
}

struct Forme
{
    const char* nom;
    std::string charge;
};

// Frames shaped to cost the most, at the limits and past them.
std::vector<Forme> formes()
{
    using namespace tirvane::reseau;
    const int n = PROFONDEUR_JSON_MAX - 2;
    std::string large = "{";
    for (int i = 0; i < PROPRIETES_PAR_OBJET_MAX; ++i)
        large += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    large += "}";
    std::string accents;
    while (accents.size() + 8 < (std::size_t) CHARGE_MAX - 64)
        accents += "\\u00e9";
    std::string objets = "[";
    while (objets.size() + 4 < (std::size_t) CHARGE_MAX)
        objets += "{},";
    objets.back() = ']';
    return {
        { "objets vides", message("x", "d", liste("{}", 1)) },
        { "tableaux vides", message("x", "d", liste("[]", 1)) },
        { "objets à une clé", message("x", "d", liste("{\"a\":0}", 2)) },
        { "tableaux d'un nombre", message("x", "d", liste("[0]", 2)) },
        { "chaînes d'objets", message("x", "d", liste(imbrique("{\"a\":", "}", n), n + 1)) },
        { "chaînes de tableaux", message("x", "d", liste(imbrique("[", "]", n), n + 1)) },
        { "objets larges", message("x", "d", liste(large, PROPRIETES_PAR_OBJET_MAX + 1)) },
        { "textes courts", message("x", "d", liste("\"abcdefghijklmnopqrstu\"", 1)) },
        { "doubles", message("x", "d", liste("-1.2345678901234567e300", 1)) },
        { "un texte d'une trame", message("x", "d", "\"" + std::string((std::size_t) CHARGE_MAX - 40, 'x') + "\"") },
        { "un texte d'échappements", message("x", "d", "\"" + accents + "\"") },
        { "une trame d'objets (refusée)", objets },
        { "une trame de crochets (refusée)", std::string((std::size_t) CHARGE_MAX, '[') },
        { "apostrophe puis crochets (refusée)", "['\"'," + std::string((std::size_t) CHARGE_MAX - 8, '[') },
    };
}

// What the message thread does with one frame, read and filed, in its own
// CPU time: the other processes of a loaded machine do not count.
double classerUne(const std::string& charge, juce::var& garde)
{
    tirvane::reseau::Instance instance;
    const double t0 = outils::secondesCpu();
    classer(instance, tirvane::reseau::messageDepuisCharge(charge.data(), charge.size()), maintenantMs());
    const double duree = 1000.0 * (outils::secondesCpu() - t0);
    garde = instance.dernierMessage;
    return duree;
}

struct Couts
{
    double pireMs = 0.0;
    double pireOctets = 0.0; // heap held by one accepted message, the worst shape
    std::string pireForme;
};

Couts coutsParTrame()
{
    Couts couts;
    std::printf("\nune trame par forme (temps de calcul du fil, pire de 5 lectures ; tas retenu par le message lu) :\n");
    // The wide objects' keys are known beforehand, as a peer would make them.
    for (int k = 0; k * tirvane::reseau::CLES_NOUVELLES_PAR_MESSAGE_MAX < tirvane::reseau::PROPRIETES_PAR_OBJET_MAX; ++k)
    {
        std::string s = "{";
        for (int i = 0; i < (k + 1) * tirvane::reseau::CLES_NOUVELLES_PAR_MESSAGE_MAX; ++i)
            s += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
        tirvane::reseau::messageDepuisCharge((s + "}").data(), s.size() + 1);
    }
    for (const auto& f : formes())
    {
        double pire = 0.0, retenu = 0.0;
        bool lu = false;
        for (int k = 0; k < 5; ++k)
        {
            juce::var garde;
            const double avant = tas();
            pire = std::max(pire, classerUne(f.charge, garde));
            retenu = std::max(retenu, tas() - avant);
            lu = ! garde.isVoid();
        }
        std::printf("  %-36s %7zu octets : %-7s %7.2f ms, %7.2f Mio\n", f.nom, f.charge.size(), lu ? "lue" : "refusée",
                    pire, retenu / MIO);
        if (pire > couts.pireMs)
            couts.pireMs = pire;
        if (retenu > couts.pireOctets)
        {
            couts.pireOctets = retenu;
            couts.pireForme = f.nom;
        }
    }
    return couts;
}

double clesNouvellesAuPlein()
{
    // Last, since it fills the process's vocabulary: new keys at the limit
    // per message, the vocabulary nearly full (the slowest insertions).
    using namespace tirvane::reseau;
    double pire = 0.0;
    for (int k = 0; Vocabulaire::global().taille() < VOCABULAIRE_MAX; ++k)
    {
        std::string s = "{";
        // Descending, so each key goes to the front of the framework's table.
        for (int i = CLES_NOUVELLES_PAR_MESSAGE_MAX - 1; i >= 0; --i)
            s += "\"" + std::string(1, (char) ('A' + k % 26)) + std::to_string(k) + "_" + std::to_string(100000 + i) + "\":0"
               + (i > 0 ? "," : "");
        juce::var garde;
        pire = std::max(pire, classerUne(s + "}", garde));
    }
    std::printf("  %-36s %7d clés    : %7.2f ms au pire\n", "clés nouvelles jusqu'au plein", VOCABULAIRE_MAX, pire);
    return pire;
}

// Ten peers that introduce themselves with the largest texts, publish the
// costliest parameter list and last message, then flood while the message
// thread is busy and never read what the host sends them.
double dixHostiles(const Couts& couts, Verdict& verdict)
{
    using namespace tirvane::reseau;
    Chef chef;
    if (chef.demarrer() == 0)
    {
        verdict.mesureVide("aucun port libre");
        return 0.0;
    }
    const double tas0 = tas();
    std::string pire;
    for (const auto& f : formes())
        if (f.nom == couts.pireForme)
            pire = f.charge;
    const std::string texte = "\"" + std::string((std::size_t) CHARGE_MAX - 200, 'x') + "\"";
    std::vector<std::unique_ptr<pairs::ClientBrut>> pairsHostiles;
    for (int k = 0; k < HOSTILES; ++k)
    {
        auto c = std::make_unique<pairs::ClientBrut>();
        if (! c->connecter(chef.port, 4096))
        {
            verdict.mesureVide("connexion impossible");
            return 0.0;
        }
        const std::string bonjour = "{\"type\":\"bonjour\",\"plugin\":\"Hostile " + std::to_string(k) + "\",\"id\":" + texte + "}";
        c->envoyerTrame(bonjour);
        c->envoyerTrame(message("piste", "piste", texte));
        c->envoyerTrame("{\"type\":\"parametres\",\"parametres\":" + pire.substr(pire.find("\"d\":") + 4));
        c->envoyerTrame(pire);
        pairsHostiles.push_back(std::move(c));
    }
    const auto tousClasses = [&]
    {
        int n = 0;
        for (const auto& i : chef.instances())
            n += ! i.dernierMessage.isVoid() && ! i.parametres.isVoid() ? 1 : 0;
        return n == HOSTILES;
    };
    if (! boucleJusquA(tousClasses, 30000))
    {
        verdict.mesureVide("pairs hostiles non classés");
        return 0.0;
    }
    const double classes = tas() - tas0;

    // The message thread busy elsewhere: every peer fills what may wait for it.
    std::atomic<bool> arret { false };
    std::vector<std::thread> envois;
    for (auto& c : pairsHostiles)
        envois.emplace_back(
            [&arret, &pire, c = c.get()]
            {
                const auto t = pairs::ClientBrut::trame(pire);
                while (! arret.load() && c->envoyerOctets(t))
                {
                }
            });
    // And the host sends them more than they read, in turn, short of
    // dropping them (the sockets take their share first).
    const auto bourrage = objet({ { "type", "bourrage" }, { "charge", juce::String::repeatedString("x", 60000) } });
    const auto instances = chef.instances();
    for (int k = 0; k < 200 && chef.octetsEnSortie() < (std::size_t) HOSTILES * (Chef::SORTIE_MAX - 131072); ++k)
        for (const auto& i : instances)
            chef.envoyer(i.numero, bourrage);
    const double finAttente = maintenantMs() + 30000.0;
    while (chef.octetsEnFile() < (std::size_t) HOSTILES * Chef::EN_FILE_MAX && maintenantMs() < finAttente)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double plein = tas() - tas0;
    std::printf("\n%d pairs hostiles : %.1f Mio une fois classés (textes de %.0f Kio, paramètres et dernier message « %s »),\n"
                "  %.1f Mio avec tout ce qui peut attendre le fil des messages (%.1f Mio en file) et leur être envoyé (%.1f Mio)\n",
                HOSTILES, classes / MIO, CHARGE_MAX / 1024.0, couts.pireForme.c_str(), plein / MIO,
                chef.octetsEnFile() / MIO, chef.octetsEnSortie() / MIO);

    // The flood filed while a 1 ms timer beats: the longest gap is the
    // longest the message thread was held.
    struct Battement : juce::Timer
    {
        double dernier = maintenantMs(), pire = 0.0;
        void timerCallback() override
        {
            const double t = maintenantMs();
            pire = std::max(pire, t - dernier);
            dernier = t;
        }
    } battement;
    battement.startTimer(1);
    const double fin = maintenantMs() + 3000.0;
    while (maintenantMs() < fin)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    battement.stopTimer();
    std::printf("  pendant 3 s d'assaut, fil des messages tenu au plus %.1f ms d'affilée (temps réel, charge de la "
                "machine comprise ; pour mémoire)\n", battement.pire);
    arret = true;
    for (auto& c : pairsHostiles)
        c->couper();
    for (auto& t : envois)
        t.join();
    return plein;
}

void hostiles(Verdict& verdict)
{
    using namespace tirvane::reseau;
    const auto couts = coutsParTrame();
    const double dix = dixHostiles(couts, verdict);
    const double cles = clesNouvellesAuPlein();
    const double pireMs = std::max(couts.pireMs, cles);

    // The bound for one peer: what may wait for the message thread, the frame
    // being read, the reading buffer, what it leaves filed (a parameter list
    // and a last message, each of the worst shape plus a frame of text; the
    // introduction's and the track's texts), what may wait to be sent to it.
    // Once for the process: the vocabulary, one frame being parsed.
    const double parPair = Chef::EN_FILE_MAX + 2.0 * 65536 + CHARGE_MAX + 2.0 * (couts.pireOctets + CHARGE_MAX)
                         + 2.0 * CHARGE_MAX + Chef::SORTIE_MAX + 65536;
    const double processus = VOCABULAIRE_MAX * (CLE_JSON_OCTETS_MAX + 96.0) + CHARGE_MAX + couts.pireOctets;
    std::printf("\nborne par pair hostile : %.1f Mio ; pour %d pairs %.0f Mio, pour %d pairs %.0f Mio\n", parPair / MIO,
                HOSTILES, (HOSTILES * parPair + processus) / MIO, Chef::CONNEXIONS_MAX,
                (Chef::CONNEXIONS_MAX * parPair + processus) / MIO);
    std::printf("objectifs : une trame lue en moins de 50 ms (pire %.2f ms), %d pairs hostiles sous 200 Mo (%.1f Mo mesurés)\n",
                pireMs, HOSTILES, dix / 1e6);
    if (pireMs >= 50.0 || dix >= 200e6)
        verdict.horsObjectif = true;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The attack below fills the process's key vocabulary; the siblings'
    // own keys are known first, as in a host where they were there before.
    const std::string cleDesFreres = "{\"envoiUs\":0}";
    tirvane::reseau::messageDepuisCharge(cleDesFreres.data(), cleDesFreres.size());
    Verdict verdict;
    hostiles(verdict);
    std::printf("\n");
    freres(verdict);
    if (verdict.vide)
    {
        std::printf("ÉCHEC : une mesure est vide, rien n'est prouvé\n");
        return MESURE_VIDE;
    }
    std::printf("%s\n", verdict.horsObjectif ? "HORS OBJECTIF" : "OK");
    return verdict.horsObjectif ? HORS_OBJECTIF : 0;
}
