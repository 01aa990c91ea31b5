// Message-thread cost of the automatic-mix page: one refresh (registry and
// conductor copies, sliders, buttons) plus a full repaint, with 64 connected
// siblings of 40 parameters each, in the plug-ins view and during a proposal
// of 30 rows, each as it stands and changed before every refresh (a new track
// name, a new row value). Target < 4 ms. Also, for information, the first
// paint after the window was resized by a pixel, which draws every call anew. Then the refreshes per second while the 64
// siblings send measurements ten times a second: at most the page timer's rate.
// The machine may be shared: each figure is the best of several passes.
// A missed target prints "HORS OBJECTIF" and exits 2; a phase that measured
// nothing prints "MESURE VIDE" and exits 3.
// --images <folder> also writes the page as painted at each size, to compare
// pictures across changes.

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
constexpr double OBJECTIF_MS = 4.0;
constexpr int PASSES = 5;
constexpr int TOURS = 60;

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
    e.texteEtat = juce::String::fromUTF8("Proposition prête.");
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
    e.journal.add(juce::String::fromUTF8("Deux voix empilées."));
}

struct Verdict
{
    bool vide = false;
    bool horsObjectif = false;
    int sortie() const { return vide ? 3 : horsObjectif ? 2 : 0; }
    void mesureVide(const char* quoi)
    {
        std::printf("MESURE VIDE : %s\n", quoi);
        vide = true;
    }
};

void ecrireImage(juce::Component& c, const juce::File& fichier)
{
    fichier.deleteFile();
    juce::FileOutputStream flux(fichier);
    juce::PNGImageFormat().writeImageToStream(c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f), flux);
}
} // namespace

int main(int argc, char** argv)
{
    const juce::File dossierImages = argc > 2 && juce::String(argv[1]) == "--images" ? juce::File(argv[2]) : juce::File();
    juce::ScopedJuceInitialiser_GUI juce;
    tirvane::HorlogeManuelle horloge;
    VirlondeProcessor p(horloge, false);
    Verdict verdict;
    if (p.serveur->port == 0)
    {
        verdict.mesureVide("le réseau n'a pas pu s'ouvrir");
        return verdict.sortie();
    }
    std::vector<std::unique_ptr<pairs::FrereScripte>> freres;
    for (int f = 0; f < 64; ++f)
    {
        std::vector<pairs::ParametreFrere> params;
        for (int i = 0; i < 40; ++i)
            params.push_back({ "p" + juce::String(i), "Param " + juce::String(i), 0.0, 10.0, 0.1 * i, 0 });
        freres.push_back(std::make_unique<pairs::FrereScripte>("Nuvorel", "Piste " + juce::String(f), params));
        // One after the other, so that the registry's order, and the picture, is the same on every run.
        freres.back()->connecter(p.serveur->port);
        if (! attendre([&p, f] { return (int) p.serveur->instances().size() == f + 1; }, 5000))
        {
            verdict.mesureVide("les 64 frères ne se sont pas tous branchés");
            return verdict.sortie();
        }
    }

    VirlondeEditor e(p);
    e.stopTimer();
    auto& panneau = e.panneauMixAuto;
    panneau.setVisible(true);
    std::printf("Rafraîchissement + peinture complète de la page Mix auto, 64 frères × 40 paramètres (cible < %.0f ms, "
                "meilleure de %d passes)\n",
                OBJECTIF_MS, PASSES);
    int changements = 0;
    auto& premier = *freres.front();
    // A sibling renamed over the network; the registry has the new name before the timed refresh.
    const auto renommer = [&] {
        const auto nom = "Piste 0 (" + juce::String(++changements) + ")";
        premier.envoyerPiste(nom);
        attendre([&] {
            for (const auto& i : p.serveur->instances())
                if (i.piste == nom)
                    return true;
            return false;
        }, 2000);
    };
    const auto changerLigne = [&] { p.chefMix->etatAffiche.lignes.front().apres += 0.1; };
    struct Vue
    {
        const char* nom;
        bool proposition;
        std::function<void()> preparer;
        bool objectif = true;
    };
    // One pixel narrower and back: the timed paint draws the whole page anew.
    const auto retailler = [&panneau] {
        panneau.setSize(panneau.getWidth() - 1, panneau.getHeight());
        panneau.createComponentSnapshot(panneau.getLocalBounds(), true, 1.0f);
        panneau.setSize(panneau.getWidth() + 1, panneau.getHeight());
    };
    const Vue vues[] = { { "vue des plugins", false, {} },
                         { "vue des plugins changée", false, renommer },
                         { "vue des plugins retaillée", false, retailler, false },
                         { "proposition de 30 lignes", true, {} },
                         { "proposition changée", true, changerLigne },
                         { "proposition retaillée", true, retailler, false } };
    for (const auto& vue : vues)
    {
        p.chefMix->etatAffiche = {};
        if (vue.proposition)
            proposition(p.chefMix->etatAffiche);
        panneau.vueProposition = vue.proposition;
        for (const auto taille : { juce::Point<int>(960, 660), juce::Point<int>(1800, 1200) })
        {
            e.setSize(taille.x, taille.y);
            const auto m = outils::meilleurRendu(panneau, [&panneau] { panneau.rafraichir(); }, TOURS, PASSES, vue.preparer);
            std::printf("  %4d × %4d, %s : moyenne %.2f ms (CPU %.2f ms), médiane %.2f ms, p95 %.2f ms%s\n", taille.x,
                        taille.y, juce::String::fromUTF8(vue.nom).paddedRight(' ', 26).toRawUTF8(), m.moyenne, m.cpu,
                        m.mediane, m.p95, vue.objectif ? "" : " (pour information)");
            if (! (m.moyenne > 0.0))
                verdict.mesureVide(vue.nom);
            else if (vue.objectif && m.moyenne >= OBJECTIF_MS)
            {
                std::printf("HORS OBJECTIF : %s à %d × %d, %.2f ms (objectif < %.0f ms)\n", vue.nom, taille.x, taille.y,
                            m.moyenne, OBJECTIF_MS);
                verdict.horsObjectif = true;
            }
            if (dossierImages != juce::File() && ! vue.preparer)
                ecrireImage(panneau, dossierImages.getChildFile(juce::String(vue.proposition ? "proposition" : "plugins")
                                                                + "-" + juce::String(taille.x) + ".png"));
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
    const int faits = panneau.rafraichissements - avant;
    const double parSeconde = faits / secondes, minuteur = 1000.0 / PanneauMixAuto::PERIODE_MS;
    std::printf("Rafraîchissements pendant que 64 frères envoient 10 mesures/s : %.1f par seconde (minuteur : %.1f par "
                "seconde, %d mesures envoyées)\n",
                parSeconde, minuteur, mesures);
    if (mesures == 0 || faits == 0)
        verdict.mesureVide("aucune mesure envoyée ou aucun rafraîchissement");
    // One tick more than the window holds whole: the window's edges may each catch one.
    else if (faits > (int) (secondes * minuteur) + 1)
    {
        std::printf("HORS OBJECTIF : rafraîchissements de la page, %.1f par seconde (objectif ≤ %.1f par seconde)\n",
                    parSeconde, minuteur);
        verdict.horsObjectif = true;
    }
    return verdict.sortie();
}
