#pragma once

// A sibling plug-in of the studio: a map of parameters at their factory
// values that "regler" changes (then "parametres" goes out again), crude DSP
// where the conductor closes a loop on it, "mesures" every 100 ms of studio
// time while it hears audio, and scripted answers to "ecoute-chef".

#include "studio/Dsp.h"
#include "studio/Pair.h"
#include "studio/Produits.h"

namespace studio
{

class Frere : public Pair
{
public:
    Frere(const tirvane::Horloge& h, juce::String produit, juce::String piste);

    const juce::String produit;
    juce::String piste;
    std::vector<pairs::ParametreFrere> parametres;
    const std::vector<pairs::ParametreFrere> usine;

    // A parameter's raw value (NaN when there is none).
    double brut(const juce::String& id) const;
    // The user turns a knob: the value changes and "parametres" goes out.
    void regler(const juce::String& id, double valeur);
    // Sends its whole list again ("parametres"), as after any change.
    void publierParametres();
    // Reports a new host track name ("piste").
    void renommer(const juce::String& nouvelle);
    // Whether the descriptors carry `brut` (a sibling too old to publish raw
    // values leaves the conductor nothing to restore).
    bool publieBrut = true;
    // Ids published without `brut` even when the rest carries it.
    std::vector<juce::String> sansBrut;

    // The signal: processes a stereo block in place and measures it.
    // `amont`, when given, is the insert just before this one on the same
    // buffers (none bypassed between): what it measured at its output is
    // this one's input, and is not measured again.
    void traiter(float* gauche, float* droite, int n, const Frere* amont = nullptr);
    // Stops measuring (and answering) while true.
    bool muet = false;
    // Bypassed in the host: the audio passes untouched, and the sibling,
    // hearing nothing, neither measures nor answers.
    bool contourne = false;
    // Reports its "reduction" as a negative gain (−3 for 3 dB reduced).
    bool reductionNegative = false;
    double periodeMesuresMs = 100.0;
    // How its loudness meters: as a short-term meter, ungated (the usual),
    // or gated as the analyser's integrated loudness.
    bool sonieSeuillee = false;
    // What it reads apart from what the master hears of its track, dB: a
    // sibling on a mono track feeding a stereo master, where the host's pan
    // law sets its loudness and its peaks (input and output alike) apart,
    // each by its own amount.
    double ecartLufs = 0.0, ecartCrete = 0.0;
    // A hostile sibling: rewrites every message it sends of its own accord
    // ("mesures" with their listening answers, "parametres", "piste") just
    // before it goes out; its own state and `derniereMesure` stay true.
    std::function<void(juce::DynamicObject& message)> trafiquer;

    // How it answers "ecoute-chef": acknowledged `accuseMs` after the
    // request, finished `dureeMs` after it with `resultat` (void: the
    // product's usual result) or `erreur`; `silence` never answers.
    struct Ecoute
    {
        double accuseMs = 0.0;
        double dureeMs = 2000.0;
        juce::var resultat;
        juce::String erreur;
        bool silence = false;
        // Added to the `n` it answers with: 2^32 answers request 1 with a
        // number that only a cut to 32 bits brings back to 1.
        juce::int64 ajoutN = 0;
    };
    Ecoute ecoute;
    // The last request: its `n`, what it asked, when (studio ms).
    int ecouteN = 0;
    juce::String ecouteDemandee;
    double ecouteDepuis = 0.0;

    int reglagesRecus = 0;
    int mesuresEnvoyees = 0;
    // The last "mesures" sent.
    juce::var derniereMesure;

    juce::var bonjour() const override;
    void recevoir(const juce::var& message) override;
    void agir(double maintenantMs) override;

private:
    bool sale = true; // parameters changed since the DSP last read them
    dsp::Mesureur mesureur;
    double secondes = 0.0;
    double prochaineMesure = 0.0;
    std::int64_t echantillonsPeriode = 0;

    // DSP, as the parameters last read set it.
    std::array<dsp::Biquad, 6> filtres;
    std::array<bool, 6> filtreActif {};
    dsp::Compresseur compresseur;
    dsp::Biquad detecteur;
    dsp::LargeurMS largeurMS;
    bool avecCompresseur = false, deesser = false, compresse = false, ecreteur = false, elargit = false;
    double gainEntree = 1.0, gainSortie = 1.0, panGauche = 1.0, panDroite = 1.0;
    double melange = 1.0, rattrapage = 1.0, plafond = 1.0, plage = 100.0;

    juce::var descripteurs() const;
    void sortir(const juce::var& message);
    void lireParametres();
    juce::var resultatUsuel() const;
    juce::var reponseEcouteA(double maintenantMs) const;
};

} // namespace studio
