#pragma once

// Small builders for the proposal engine's tests: measured tracks with even
// or chosen zone shares.

#include "mixauto/Proposition.h"

#include <array>
#include <cmath>
#include <string>

namespace essai
{

using Zones = std::array<double, tirvane::NB_BANDES>;

// Each zone holds a sixth of the energy: the zone shares of a flat spectrum.
inline const double SIXIEME = 10.0 * std::log10(1.0 / 6.0);
inline const Zones PLAT = { SIXIEME, SIXIEME, SIXIEME, SIXIEME, SIXIEME, SIXIEME };
inline const double NAN_ = std::nan("");

inline tirvane::Mesures mesure(double lufs, double crete = tirvane::MOINS_INFINI, const Zones& zones = PLAT)
{
    tirvane::Mesures m;
    m.valide = std::isfinite(lufs);
    m.lufs = lufs;
    m.crete = crete;
    m.bandesValides = std::isfinite(lufs);
    for (int k = 0; k < tirvane::NB_BANDES; ++k)
        m.bandes[k] = zones[(std::size_t) k];
    return m;
}

inline tirvane::mixauto::Piste piste(const std::string& nom, tirvane::mixauto::Famille f, double lufs,
                                     double crete = tirvane::MOINS_INFINI, const Zones& zones = PLAT)
{
    tirvane::mixauto::Piste p;
    p.nom = nom;
    p.famille = f;
    p.mesures = mesure(lufs, crete, zones);
    return p;
}

// The same track with a volume-and-EQ plug-in on it.
inline tirvane::mixauto::Piste avecNuvorel(tirvane::mixauto::Piste p, tirvane::mixauto::EqPiste eq = {},
                                           bool compActif = false)
{
    p.nuvorel = true;
    p.eqActuel = eq;
    p.compActif = compActif;
    p.plageBas = -48.0;
    p.plageHaut = 12.0;
    return p;
}

// Loudness of a track holding the given share of a total power of 1 (0 dB).
inline double lufsDePart(double part)
{
    return 10.0 * std::log10(part) - 20.0;
}

} // namespace essai
