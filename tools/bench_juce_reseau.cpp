// The network server under load, then under attack.
//
// 1. Siblings send "mesures" to one server while one busy thread per core
//    loads the machine: 64 of them 10 times a second (a large session), then
//    32 of them 100 times a second. Every message must be filed; the delay
//    from a sibling writing a frame to the message being filed must stay
//    under 5 ms, then 20 ms, at the 99th percentile (best of a few passes);
//    the share of a core the message thread itself used is reported, with
//    the time it waited for one. The load: one busy thread per core, in a
//    process of its own, started and ended by this benchmark.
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
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <malloc.h>
#include <mutex>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using tirvane::reseau::Chef;
using tirvane::reseau::chargeDe;
using tirvane::reseau::objet;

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
    // Says which target was missed, in the words of a printf format.
    template <typename... Valeurs>
    void manque(const char* format, Valeurs... valeurs)
    {
        std::printf("HORS OBJECTIF : ");
        std::printf(format, valeurs...);
        std::printf("\n");
        horsObjectif = true;
    }
};

// ---- 1. Siblings.

// Loads a large real session and the bench's own heavier one put on the
// server, each judged on the best of a few passes.
struct Charge
{
    const char* nom;
    int freres;
    double periodeMs;
    double p99MaxMs;
};
constexpr Charge CHARGES[] = {
    { "grande session", 64, 100.0, 5.0 },
    { "charge du banc", 32, 10.0, 20.0 },
};
constexpr int PASSES = 3;
constexpr int PASSE_MS = 5000;

// The message thread's own time, read from the kernel by any thread: on a
// CPU, and runnable but waiting for one.
struct TempsFil
{
    double surCpuS = 0.0, enAttenteS = 0.0;
};

TempsFil tempsDuFil(pid_t fil)
{
    TempsFil t;
    const auto chemin = "/proc/self/task/" + std::to_string(fil) + "/schedstat";
    if (FILE* f = std::fopen(chemin.c_str(), "r"))
    {
        unsigned long long cpu = 0, attente = 0;
        if (std::fscanf(f, "%llu %llu", &cpu, &attente) == 2)
            t = { cpu * 1e-9, attente * 1e-9 };
        std::fclose(f);
    }
    return t;
}

// One busy thread per core at normal priority, in a process of its own, as
// the programs that build and play audio beside the host are: this program
// run again with ARGUMENT_ACCAPAREUR, in a session of its own. It dies with
// the benchmark, and after a few minutes whatever happens.
constexpr const char* ARGUMENT_ACCAPAREUR = "--accapareur";
constexpr int ACCAPAREUR_VIE_MAX_S = 300;

unsigned coeurs() { return std::max(1u, std::thread::hardware_concurrency()); }

[[noreturn]] void accaparer(unsigned n, pid_t parent)
{
    // Nothing of the benchmark's stays open here: a sibling's socket kept by
    // this process would outlive the sibling's hanging up.
    ::close_range(3, ~0u, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        std::_Exit(0);
    const auto boucle = []
    {
        const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(ACCAPAREUR_VIE_MAX_S);
        volatile std::uint64_t x = 88172645463325252ull;
        for (std::uint32_t k = 1;; ++k)
        {
            x = x ^ (x << 13);
            x = x ^ (x >> 7);
            x = x ^ (x << 17);
            if (k % 1000000 == 0 && std::chrono::steady_clock::now() > fin)
                std::_Exit(0);
        }
    };
    std::vector<std::thread> fils;
    for (unsigned k = 1; k < n; ++k)
        fils.emplace_back(boucle);
    boucle();
    std::_Exit(0);
}

class Accapareur
{
public:
    Accapareur()
    {
        posix_spawnattr_t attributs;
        posix_spawnattr_init(&attributs);
        posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSID);
        // Nor the benchmark's output: a reader of it waits for every writer.
        posix_spawn_file_actions_t fichiers;
        posix_spawn_file_actions_init(&fichiers);
        for (int fd = 0; fd < 3; ++fd)
            posix_spawn_file_actions_addopen(&fichiers, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
        const auto n = std::to_string(coeurs()), parent = std::to_string(::getpid());
        char* arguments[] = { (char*) "bench_juce_reseau", (char*) ARGUMENT_ACCAPAREUR, (char*) n.c_str(),
                              (char*) parent.c_str(), nullptr };
        char chemin[4096] = {};
        if (::readlink("/proc/self/exe", chemin, sizeof(chemin) - 1) <= 0
            || posix_spawn(&pid, chemin, &fichiers, &attributs, arguments, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&fichiers);
        posix_spawnattr_destroy(&attributs);
    }
    ~Accapareur()
    {
        if (pid > 0)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    bool enMarche() const { return pid > 0; }

private:
    pid_t pid = -1;
};

// Siblings on their own clocks, out of step, each message made with the
// framework's JSON values as a plug-in of the same maker makes it, then
// stamped just before it is written. In this process they name properties
// through the framework's string pool, which is the process's: its lock is
// the one the host's message thread meets when any other thread of the host
// (another instance of this plug-in, one of its workers) names a property.
class Cadences
{
public:
    Cadences(std::vector<std::unique_ptr<pairs::ClientBrut>>& c, double periodeMs) : clients(c)
    {
        for (std::size_t k = 0; k < clients.size(); ++k)
            fils.emplace_back([this, k, periodeMs] { battre(k, periodeMs, periodeMs * (double) k / (double) clients.size()); });
    }
    ~Cadences() { arreter(); }
    void arreter()
    {
        {
            const std::lock_guard<std::mutex> garde(verrou);
            arret = true;
        }
        reveil.notify_all();
        for (auto& f : fils)
            if (f.joinable())
                f.join();
    }
    std::atomic<int> envoyes { 0 };
    std::atomic<int> echecs { 0 };

private:
    std::vector<std::unique_ptr<pairs::ClientBrut>>& clients;
    std::vector<std::thread> fils;
    std::mutex verrou;
    std::condition_variable reveil;
    bool arret = false;

    void battre(std::size_t k, double periodeMs, double decalageMs)
    {
        using namespace std::chrono;
        const auto pas = [](double ms) { return duration_cast<steady_clock::duration>(duration<double, std::milli>(ms)); };
        auto prochaine = steady_clock::now() + pas(decalageMs);
        std::unique_lock<std::mutex> verrouillage(verrou);
        for (int n = 1;; ++n)
        {
            prochaine += pas(periodeMs);
            if (reveil.wait_until(verrouillage, prochaine, [this] { return arret; }))
                return;
            verrouillage.unlock();
            juce::Array<juce::var> bandes;
            for (int i = 0; i < 6; ++i)
                bandes.add(-8.0 - i);
            auto charge = chargeDe(objet({ { "type", "mesures" },
                                           { "lufs", -14.0 },
                                           { "bandes", bandes },
                                           { "secondes", 0.001 * periodeMs * n },
                                           { "crete", -1.0 },
                                           { "entree", -12.0 },
                                           { "reduction", 0.0 },
                                           { "reductionCrete", 0.0 } }));
            char estampille[48];
            std::snprintf(estampille, sizeof(estampille), ",\"envoiUs\":%.1f}", pairs::microsecondesMonotones());
            charge.pop_back();
            charge += estampille;
            if (clients[k]->envoyerTrame(charge))
                ++envoyes;
            else
                ++echecs;
            verrouillage.lock();
        }
    }
};

struct Passe
{
    int envoyes = 0, classes = 0;
    double p50 = 0.0, p99 = 0.0, max = 0.0, partFil = 0.0, attenteFil = 0.0;
};

// Runs on a thread of its own while the message thread sits in the
// framework's loop, blocked on its events as a host's is (a bounded run
// polls with 1 ms sleeps, which would be measured as latency).
class Pilote
{
public:
    Pilote(Chef& c, pid_t f) : chef(c), filMessages(f)
    {
        static const juce::Identifier envoiUs("envoiUs");
        chef.surChangement = [this]
        {
            // The panel's worst case: a full copy of the registry at every change.
            const double maintenant = pairs::microsecondesMonotones();
            const auto liste = chef.instances();
            listes.store((int) liste.size());
            const std::lock_guard<std::mutex> garde(verrou);
            for (const auto& i : liste)
            {
                const double envoi = (double) i.dernierMessage.getProperty(envoiUs, 0.0);
                auto& dernier = derniers[i.numero];
                if (envoi > 0.0 && envoi != dernier)
                {
                    dernier = envoi;
                    latences.push_back((maintenant - envoi) / 1000.0);
                }
            }
        };
    }

    // False when the load could not be put in place.
    bool charger(const Charge& charge, std::vector<Passe>& passes)
    {
        std::vector<std::unique_ptr<pairs::ClientBrut>> clients;
        const int avant = listes.load();
        for (int k = 0; k < charge.freres; ++k)
        {
            clients.push_back(std::make_unique<pairs::ClientBrut>());
            auto& c = *clients.back();
            if (! c.connecter(chef.port))
                return false;
            c.ecouter();
            c.envoyerTrame("{\"type\":\"bonjour\",\"id\":\"f" + std::to_string(k) + "\",\"plugin\":\"Nuvorel\",\"role\":"
                           "\"plugin\",\"version\":\"1\",\"piste\":\"Piste " + std::to_string(k + 1) + "\"}");
        }
        if (! attendre([&] { return listes.load() == avant + charge.freres; }, 10000))
            return false;
        const Accapareur accapareur;
        if (! accapareur.enMarche())
            return false;
        for (int n = 0; n < PASSES; ++n)
        {
            passes.push_back(passer(clients, charge.periodeMs));
            const auto& p = passes.back();
            std::printf("  passe %d : %d/%d classés ; latence médiane %.3f ms, 99e centile %.3f ms, max %.3f ms ; "
                        "fil des messages %.2f %% d'un cœur (%.2f %% du temps en attente d'un cœur)\n",
                        n + 1, p.classes, p.envoyes, p.p50, p.p99, p.max, p.partFil, p.attenteFil);
            if (p.classes == p.envoyes && p.p99 < charge.p99MaxMs)
                break;
        }
        for (auto& c : clients)
            c->fermer();
        return attendre([&] { return listes.load() == avant; }, 10000);
    }

private:
    Chef& chef;
    const pid_t filMessages;
    std::atomic<int> listes { 0 };
    std::mutex verrou; // `latences`, `derniers`
    std::vector<double> latences;
    std::map<int, double> derniers;

    static bool attendre(const std::function<bool()>& condition, double delaiMs)
    {
        const double fin = maintenantMs() + delaiMs;
        while (! condition())
        {
            if (maintenantMs() > fin)
                return condition();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::size_t nombreLatences()
    {
        const std::lock_guard<std::mutex> garde(verrou);
        return latences.size();
    }

    Passe passer(std::vector<std::unique_ptr<pairs::ClientBrut>>& clients, double periodeMs)
    {
        {
            const std::lock_guard<std::mutex> garde(verrou);
            latences.clear();
        }
        Passe p;
        const auto t0 = tempsDuFil(filMessages);
        const double mur0 = maintenantMs();
        Cadences cadences(clients, periodeMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(PASSE_MS));
        cadences.arreter();
        p.envoyes = cadences.envoyes.load();
        // What was sent is all filed shortly, or something was lost.
        attendre([&] { return nombreLatences() >= (std::size_t) p.envoyes; }, 2000);
        const auto t1 = tempsDuFil(filMessages);
        const double murS = (maintenantMs() - mur0) / 1000.0;
        p.partFil = 100.0 * (t1.surCpuS - t0.surCpuS) / murS;
        p.attenteFil = 100.0 * (t1.enAttenteS - t0.enAttenteS) / murS;
        const std::lock_guard<std::mutex> garde(verrou);
        p.classes = (int) latences.size();
        p.p50 = outils::centile(latences, 0.5);
        p.p99 = outils::centile(latences, 0.99);
        p.max = outils::centile(latences, 1.0);
        return p;
    }
};

void freres(Verdict& verdict)
{
    auto* mm = juce::MessageManager::getInstance();
    Chef chef;
    if (chef.demarrer() == 0)
        return verdict.mesureVide("aucun port libre");
    Pilote pilote(chef, (pid_t) ::gettid());
    std::vector<std::vector<Passe>> resultats(std::size(CHARGES));
    bool pret = true;
    std::thread fil(
        [&]
        {
            for (std::size_t k = 0; k < std::size(CHARGES) && pret; ++k)
            {
                const auto& c = CHARGES[k];
                std::printf("%s : %d frères × %.0f messages/s, %u fils accapareurs, meilleure de %d passes de %.0f s\n",
                            c.nom, c.freres, 1000.0 / c.periodeMs, coeurs(),
                            PASSES, PASSE_MS / 1000.0);
                pret = pilote.charger(c, resultats[k]);
            }
            juce::MessageManager::callAsync([mm] { mm->stopDispatchLoop(); });
        });
    mm->runDispatchLoop();
    fil.join();
    chef.surChangement = nullptr;
    if (! pret)
        return verdict.mesureVide("frères non connectés, non listés ou non partis, ou charge de la machine non lancée");

    for (std::size_t k = 0; k < std::size(CHARGES); ++k)
    {
        const auto& c = CHARGES[k];
        const auto& passes = resultats[k];
        if (passes.empty() || passes.back().envoyes == 0 || passes.back().classes == 0)
            return verdict.mesureVide("aucun message envoyé ou classé");
        const auto meilleure = *std::min_element(passes.begin(), passes.end(),
                                                 [](const Passe& a, const Passe& b) { return a.p99 < b.p99; });
        const bool rienPerdu = std::all_of(passes.begin(), passes.end(), [](const Passe& p) { return p.classes == p.envoyes; });
        char bilan[200];
        std::snprintf(bilan, sizeof(bilan), "%s, %s, meilleur 99e centile %.3f ms (objectif < %.0f ms)", c.nom,
                      rienPerdu ? "tout message classé" : "des messages perdus", meilleure.p99, c.p99MaxMs);
        if (! rienPerdu || meilleure.p99 >= c.p99MaxMs)
            verdict.manque("%s", bilan);
        else
            std::printf("%s\n", bilan);
    }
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
    if (pireMs >= 50.0)
        verdict.manque("une trame lue en %.2f ms", pireMs);
    if (dix >= 200e6)
        verdict.manque("%d pairs hostiles à %.1f Mo", HOSTILES, dix / 1e6);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == ARGUMENT_ACCAPAREUR)
        accaparer((unsigned) std::max(1, std::atoi(argv[2])), (pid_t) std::atoi(argv[3]));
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
    if (verdict.horsObjectif)
        return HORS_OBJECTIF;
    std::printf("OK\n");
    return 0;
}
