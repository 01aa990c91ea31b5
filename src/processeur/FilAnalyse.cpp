#include "processeur/FilAnalyse.h"

#include "analyse/Virlonde.h"
#include "processeur/Echantillons.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int TAILLE_TRONCON = 8192;
constexpr juce::int64 PASSE_MAX = 960000;
constexpr double PERIODE_PUBLICATION_MS = 80.0;
} // namespace

// What the loop keeps from one pass to the next; built when the thread
// starts (or at the first pass a test drives).
struct VirlondeProcessor::FilAnalyse::Etat
{
    tirvane::Virlonde moteur;
    std::vector<float> gauche = std::vector<float>(TAILLE_TRONCON, 0.0f);
    std::vector<float> droite = std::vector<float>(TAILLE_TRONCON, 0.0f);
    bool moteurPret = false;
    // The host's last prepare gave a rate the engine cannot measure at.
    bool frequenceRefusee = false;
    int dernierCompteur = -1;
    juce::int64 indexLecture = 0;
    // The read index where the engine's measurement began (its last prepare
    // or restart): the engine counts its time from there.
    juce::int64 origineMesure = 0;
    double dernierePublicationMs = 0.0;
};

VirlondeProcessor::FilAnalyse::FilAnalyse(VirlondeProcessor& p) : juce::Thread("TIRVANE analyse"), processeur(p) {}

VirlondeProcessor::FilAnalyse::~FilAnalyse()
{
    // The owner has already waited for the thread; this only guards a thread
    // that a test started and left running.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit(-1);
}

void VirlondeProcessor::FilAnalyse::run()
{
    while (! threadShouldExit())
    {
        const bool aTravaille = passeInterne();
        // Idle, never spin: also before the first prepare, when the ring may
        // hold samples that nothing reads yet.
        if (! aTravaille)
            wait(15);
    }
    etat.reset();
}

void VirlondeProcessor::FilAnalyse::passe()
{
    passeInterne();
}

bool VirlondeProcessor::FilAnalyse::passeInterne()
{
    if (etat == nullptr)
        etat = std::make_unique<Etat>();
    auto& e = *etat;
    auto& p = processeur;
    auto& fifo = p.FifoEchantillons;

    // 1. A new prepare: drop what was written before it, prepare the engine.
    const int compteur = p.compteurPreparation.load();
    if (compteur != e.dernierCompteur)
    {
        const auto marque = p.marquePreparation.load();
        while (e.indexLecture < marque && fifo.getNumReady() > 0)
        {
            const int n = (int) std::min<juce::int64>(fifo.getNumReady(), marque - e.indexLecture);
            fifo.finishedRead(n);
            e.indexLecture += n;
        }
        // Every prepare is followed, a refused rate too: measuring on at the
        // previous rate would give figures for a signal the host no longer plays.
        e.moteurPret = e.moteur.preparer(p.frequenceEchantillonnage.load(), p.nombreCanaux.load());
        e.origineMesure = e.indexLecture;
        e.frequenceRefusee = ! e.moteurPret && compteur > 0;
        effacerPerteJusqua(marque);
        publier(e.moteur, e.moteurPret);
    }

    // 2. A restart request the reader has reached.
    const auto d = p.demandeRemiseAZero.load();
    if (d >= 0 && e.indexLecture >= d)
    {
        if (e.moteurPret)
            e.moteur.remettreAZero();
        e.origineMesure = e.indexLecture;
        auto attendu = d;
        p.demandeRemiseAZero.compare_exchange_strong(attendu, -1);
        effacerPerteJusqua(d);
        publier(e.moteur, e.moteurPret);
    }

    // 3. Feed the engine, never across a pending restart point.
    if (e.moteurPret)
    {
        juce::int64 total = 0;
        while (! threadShouldExit() && p.compteurPreparation.load() == compteur)
        {
            juce::int64 disponible = fifo.getNumReady();
            const auto remise = p.demandeRemiseAZero.load();
            if (remise >= 0)
            {
                if (e.indexLecture >= remise)
                    break;
                disponible = std::min(disponible, remise - e.indexLecture);
            }
            if (disponible < 1 || total > PASSE_MAX)
                break;

            const int n = (int) std::min<juce::int64>(disponible, TAILLE_TRONCON);
            int debut1, taille1, debut2, taille2;
            fifo.prepareToRead(n, debut1, taille1, debut2, taille2);
            std::copy_n(p.fifoGauche.get() + debut1, taille1, e.gauche.data());
            std::copy_n(p.fifoDroite.get() + debut1, taille1, e.droite.data());
            if (taille2 > 0)
            {
                std::copy_n(p.fifoGauche.get() + debut2, taille2, e.gauche.data() + taille1);
                std::copy_n(p.fifoDroite.get() + debut2, taille2, e.droite.data() + taille1);
            }
            fifo.finishedRead(taille1 + taille2);
            remplacerNonFinis(e.gauche.data(), taille1 + taille2);
            remplacerNonFinis(e.droite.data(), taille1 + taille2);

            e.moteur.ajouter(e.gauche.data(), e.droite.data(), taille1 + taille2);
            e.indexLecture += taille1 + taille2;
            total += taille1 + taille2;
        }
    }
    else
    {
        // Nothing will ever measure what an unprepared engine is handed (the
        // next prepare drops it), so it goes at once: a host rendering offline
        // would otherwise wait the whole offline delay on every block.
        // Counted before the prepare count is checked: a prepare that comes
        // later has its samples written after these.
        const int pret = fifo.getNumReady();
        if (pret > 0 && p.compteurPreparation.load() == compteur)
        {
            fifo.finishedRead(pret);
            e.indexLecture += pret;
        }
    }

    // 4. Periodic publication; the epochs' publications do not move its clock.
    const double maintenant = p.horloge.maintenantMs();
    if (maintenant - e.dernierePublicationMs > PERIODE_PUBLICATION_MS)
    {
        publier(e.moteur, e.moteurPret);
        e.dernierePublicationMs = maintenant;
    }

    e.dernierCompteur = compteur;
    return e.moteurPret && fifo.getNumReady() > 0;
}

void VirlondeProcessor::FilAnalyse::effacerPerteJusqua(juce::int64 epoque)
{
    auto perte = processeur.marqueDebordement.load();
    if (perte >= 0 && perte <= epoque)
        processeur.marqueDebordement.compare_exchange_strong(perte, -1);
}

void VirlondeProcessor::FilAnalyse::publier(const tirvane::Virlonde& moteur, bool avecDonnees)
{
    Publication nouvelle;
    if (avecDonnees)
    {
        nouvelle.morceauPublie = moteur.morceau();
        nouvelle.directPublie = moteur.direct();
        nouvelle.dureeAnalysee = moteur.secondesAnalysees();
        nouvelle.frequencePubliee = moteur.frequenceEntreeHz();
        if (nouvelle.frequencePubliee > 0.0)
            nouvelle.finFenetreDirect
                = (double) etat->origineMesure / nouvelle.frequencePubliee + moteur.finDernierCourtTerme();
    }
    nouvelle.frequenceRefusee = etat->frequenceRefusee;
    nouvelle.enLecture = processeur.enLecture.load();
    nouvelle.debordement = processeur.marqueDebordement.load() >= 0;

    const juce::SpinLock::ScopedLockType verrou(processeur.verrouPublication);
    processeur.publication = nouvelle;
}
