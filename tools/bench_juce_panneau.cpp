// Message-thread cost of the automatic-mix page: one refresh (registry and
// conductor copies, sliders, buttons) plus a full repaint, with 64 connected
// siblings of 40 parameters each, in the plug-ins view and during a proposal
// of 30 rows. Target < 4 ms. Then the refreshes per second while the 64
// siblings send measurements ten times a second: at most the page timer's rate.

#include "analyse/Horloge.h"
#include "outils/Rendu.h"
#include "pairs/FrereScripte.h"
#include "vue/VirlondeEditor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
bool attendre(const std::function<bool()>& condition, double delaiMs)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > fin)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    }
    return true;
}

void proposition(ChefMix::Etat& e)
{
    e.phase = ChefMix::Phase::PropositionPrete;
    e.texteEtat = "Proposition prête.";
    e.nbNuvorel = 30;
    for (int i = 0; i < 30; ++i)
    {
        ChefMix::Ligne l;
        l.piste = i;
        l.nom = "Piste " + juce::String(i);
        l.plugin = "fader";
        l.avant = -12.0 + 0.2 * i;
        l.gain = (i % 5) - 2.0;
        l.apres = l.avant + l.gain;
        l.raison = "vers sa place dans le mix";
        e.lignes.push_back(l);
    }
    e.journal.add("Deux voix empilées.");
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    tirvane::HorlogeManuelle horloge;
    VirlondeProcessor p(horloge, false);
    if (p.serveur->port == 0)
    {
        std::printf("le réseau n'a pas pu s'ouvrir\n");
        return 1;
    }
    std::vector<std::unique_ptr<pairs::FrereScripte>> freres;
    for (int f = 0; f < 64; ++f)
    {
        std::vector<pairs::ParametreFrere> params;
        for (int i = 0; i < 40; ++i)
            params.push_back({ "p" + juce::String(i), "Param " + juce::String(i), 0.0, 10.0, 0.1 * i, 0 });
        freres.push_back(std::make_unique<pairs::FrereScripte>("Nuvorel", "Piste " + juce::String(f), params));
        freres.back()->connecter(p.serveur->port);
    }
    if (! attendre([&p] { return p.serveur->instances().size() == 64; }, 10000))
    {
        std::printf("les 64 frères ne se sont pas tous branchés\n");
        return 1;
    }

    VirlondeEditor e(p);
    e.stopTimer();
    auto& panneau = e.panneauMixAuto;
    panneau.setVisible(true);
    std::printf("Rafraîchissement + peinture complète de la page Mix auto, 64 frères × 40 paramètres (cible < 4 ms)\n");
    for (const bool enProposition : { false, true })
    {
        p.chefMix->etatAffiche = {};
        if (enProposition)
            proposition(p.chefMix->etatAffiche);
        panneau.vueProposition = enProposition;
        for (const auto taille : { juce::Point<int>(960, 660), juce::Point<int>(1800, 1200) })
        {
            e.setSize(taille.x, taille.y);
            const auto m = outils::mesurerRendu(panneau, [&panneau] { panneau.rafraichir(); }, 200);
            std::printf("  %4d × %4d, %-22s : moyenne %.2f ms (CPU %.2f ms), médiane %.2f ms, p95 %.2f ms\n", taille.x,
                        taille.y, enProposition ? "proposition de 30 lignes" : "vue des plugins", m.moyenne, m.cpu,
                        m.mediane, m.p95);
        }
    }

    p.chefMix->etatAffiche = {};
    panneau.vueProposition = false;
    for (auto& f : freres)
        f->demarrerMesures(100.0, juce::Random::getSystemRandom().nextFloat() * 100.0);
    attendre([] { return false; }, 500);
    const int avant = panneau.rafraichissements;
    const double debut = juce::Time::getMillisecondCounterHiRes();
    attendre([] { return false; }, 3000);
    const double secondes = (juce::Time::getMillisecondCounterHiRes() - debut) / 1000.0;
    int mesures = 0;
    for (auto& f : freres)
    {
        f->arreter();
        mesures += f->mesuresEnvoyees();
    }
    std::printf("Rafraîchissements pendant que 64 frères envoient 10 mesures/s : %.1f par seconde (minuteur : %.1f par "
                "seconde, %d mesures envoyées)\n",
                (panneau.rafraichissements - avant) / secondes, 1000.0 / PanneauMixAuto::PERIODE_MS, mesures);
    return 0;
}
