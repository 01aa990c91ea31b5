#pragma once

// A processor as the conductor sees it, set by hand: the published
// measurements, the reference, the settings, and a count of each restart
// request and trim reset. For the conductor's own tests; the full studio
// puts the real processor in its place.

#include "chefmix/Interfaces.h"

#include <optional>

namespace studio
{

class Hote final : public HoteMix
{
public:
    explicit Hote(const tirvane::Horloge& horlogeStudio) : h(horlogeStudio) {}

    MesuresPubliees publication;
    ReferencePubliee reference;
    int style = 0;
    float cible = -11.5f;
    bool voix = true;

    // How far the audio stream has run (s); unset, it follows the clock, as
    // audio that plays does.
    std::optional<double> flux;
    // Where the window behind the live reading ended, on the stream's scale
    // (it replaces the publication's own); unset, the reading measured the
    // audio up to now: a hand-set reading is as fresh as the test makes it.
    std::optional<double> finFenetre;
    // Where the host's play head stands in the song (s); unset, the host
    // gives no position.
    std::optional<double> morceau;

    // Restart requests and trim resets received so far.
    int remises = 0;
    int gainsAnnules = 0;

    MesuresPubliees copierMesures() const override
    {
        auto copie = publication;
        copie.finFenetreDirect = finFenetre.value_or(positionFlux());
        return copie;
    }
    double positionFlux() const override { return flux.value_or(h.maintenantMs() / 1000.0); }
    std::optional<double> positionMorceau() const override { return morceau; }
    ReferencePubliee copierReference() const override { return reference; }
    int styleMix() const override { return style; }
    float cibleLufs() const override { return cible; }
    bool modeVoix() const override { return voix; }
    void remettreAZero() override { ++remises; }
    void annulerGainSortie() override { ++gainsAnnules; }
    const tirvane::Horloge& horloge() const override { return h; }

private:
    const tirvane::Horloge& h;
};

} // namespace studio
