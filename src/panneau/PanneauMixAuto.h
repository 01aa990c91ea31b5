#pragma once

// The automatic-mix page of the window: the connected sibling plug-ins with
// live sliders for the selected one, the companion, the choices and buttons
// of the automatic mix, and the conductor's proposal. Message thread only.
//
// Every peer message and every conductor change only marks the page stale;
// the page's own timer refreshes at most once per tick, and a click of the
// user refreshes at once. Sliders exist only for the rows that can be shown.

#include "chefmix/ChefMix.h"
#include "chefmix/Interfaces.h"
#include "panneau/Dessin.h"
#include "reseau/Chef.h"
#include "vue/Apparence.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// What the buttons ask of the conductor. The editor connects each to the
// conductor's operation; one left empty makes its button do nothing.
struct ActionsMix
{
    std::function<void()> lancer, arreter, ecouterApres, garder, annuler, calculer;
    std::function<void(bool apres)> placer;

    // Each button on the conductor's own operation.
    static ActionsMix de(ChefMix& chef);
};

// The two settings of the processor the choices write.
struct ReglagesMix
{
    std::atomic<int>& styleMix;
    std::atomic<float>& cibleLufs;
};

class PanneauMixAuto : public juce::Component, private juce::Timer
{
public:
    // More sliders than this are never built, whatever a peer publishes.
    static constexpr int REGLAGES_MAX = 64;
    static constexpr int HAUTEUR_REGLAGE = 44;
    static constexpr int PERIODE_MS = 125;
    static constexpr float RAYON_CARTE = 12.0f;

    // The page of the window: the processor's server lists the peers.
    PanneauMixAuto(tirvane::reseau::Chef& serveur, ChefMix& chefMix, ReglagesMix reglages);
    // A page on any network of the conductor's contract (an in-process one
    // has no port and no change notice: the conductor's notices and the
    // page's periodic refresh bring its news).
    PanneauMixAuto(ReseauMix& registre, ChefMix& chefMix, ReglagesMix reglages);
    ~PanneauMixAuto() override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // The full refresh; does nothing while the panel is not visible.
    void rafraichir();
    // Marks the page stale: the next tick refreshes it.
    void signaler() { aRafraichir = true; }
    // One timer tick, as the timer runs it.
    void tic();
    void placerBoutons();

    struct Reglage
    {
        juce::String id;
        std::unique_ptr<juce::Slider> curseur;
        juce::String nom;
        juce::String texte;
    };

private:
    // The server seen through the conductor's network contract; empty when
    // the page was given a network.
    std::unique_ptr<ReseauMix> reseauServeur;

public:
    // Null when the page reads an in-process network.
    tirvane::reseau::Chef* const serveur;
    // What the page lists and what its sliders write to.
    ReseauMix& registre;
    std::vector<tirvane::reseau::Chef::Instance> instances;
    int numeroChoisi = 0;
    juce::String signatureReglages;
    std::vector<Reglage> reglagesPlugin;
    juce::Rectangle<int> zoneTitre, zoneTable, carteGauche, carteDroite, zonePied;
    std::vector<std::pair<juce::Rectangle<int>, int>> zonesPlugins;
    ChefMix& chefMix;
    ChefMix::Etat etat;
    bool vueProposition = false;
    Pilule boutonEcouter, boutonArreter, boutonApres, boutonAvant, boutonGarder, boutonAnnuler, boutonVoir;
    std::array<Pilule, 3> boutonsIntensite;
    std::array<Pilule, 6> boutonsGenre;
    std::array<Pilule, 3> boutonsCible;
    juce::Rectangle<int> zoneContenu, zoneLibelleStyle, zoneLibelleVolume, zoneChoix;

    ActionsMix actions;
    ReglagesMix reglages;
    // Full refreshes done, for the tests and the benchmark.
    int rafraichissements = 0;
    // Paints done and the bounds of the last one's clip, for the tests.
    int peintures = 0;
    juce::Rectangle<int> zonePeinte;
    // Repaints a refresh asked for, for the tests.
    int repeintsDemandes = 0;

    // The slider rows the right card has room for, at most REGLAGES_MAX.
    int reglagesVisibles() const;
    juce::Rectangle<int> zoneReglages() const;
    // Every button, in declaration order.
    std::vector<Pilule*> boutons();

    void dessinerProposition(panneau::Pinceau& g);

private:
    PanneauMixAuto(tirvane::reseau::Chef* serveur, std::unique_ptr<ReseauMix> reseauServeur, ReseauMix* registre,
                   ChefMix& chefMix, ReglagesMix reglages);

    bool aRafraichir = true;
    int ticsSansRafraichir = 0;
    int capaciteReglages = 0; // the slider rows there was room for at the last build
    // The page as last painted, and the recording of what it shows.
    juce::Image calque, reserveCalque; // the picture is a part of its reserve
    static constexpr int MARGE_CALQUE = 64;
    juce::uint64 empreinteCalque = 0;
    std::vector<panneau::Pinceau::Trace> tracesCalque;
    // The recording of the page when a repaint was last asked for.
    juce::uint64 empreinteDemandee = 0;
    std::vector<panneau::Pinceau::Trace> tracesDemandees;

    void timerCallback() override { tic(); }
    void construireReglages(const juce::var& parametres);
    void mettreAJourReglages();
    void initialiserBoutons();
    void choisir(const std::function<void()>& choix);
    void clic(const std::function<void()>& action);
    bool occupe() const { return chefMix.etatAffiche.attenteReponse; }

    // Everything the page draws, through `g`; paint runs it into `calque`
    // only where the recording of the same calls changed.
    void peindre(panneau::Pinceau& g);
    panneau::Pinceau relever(float echelle);
    juce::Image pourCalque(int w, int h);
    void dessinerCompagnon(panneau::Pinceau& g);
    void dessinerPlugins(panneau::Pinceau& g);
    void dessinerReglages(panneau::Pinceau& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PanneauMixAuto)
};
