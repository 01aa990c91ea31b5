#pragma once

// A finished mix that every gauge of the vocal profile reads in the middle
// of its green: the starting point the gauge and verification tests move
// one reading away from.

#include "analyse/Mesures.h"

namespace essai
{

inline double milieu(const tirvane::Zone& z) { return (z.min + z.max) / 2.0; }

inline tirvane::Mesures mixAuVert()
{
    tirvane::Mesures m;
    m.valide = true;
    m.stereo = true;
    m.correlation = 0.6;
    m.lufs = -12.0;
    m.crete = -1.5;
    m.facteurCrete = 10.0;
    m.bandesValides = true;
    for (int i = 0; i < tirvane::NB_BANDES; ++i)
        m.bandes[i] = milieu(tirvane::PROFIL_VOIX[i]);
    m.spectreValide = true;
    m.basseLaterale = -20.0;
    m.basMedium = -8.3;
    m.hautMedium = -16.5;
    return m;
}

} // namespace essai
