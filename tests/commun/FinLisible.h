#pragma once

// A test failure names how a connection ended, not the enum's bytes.

#include "reseau/Instance.h"

#include <ostream>

namespace tirvane::reseau
{

inline void PrintTo(FinConnexion fin, std::ostream* sortie)
{
    *sortie << (fin == FinConnexion::aucune ? "aucune" : fin == FinConnexion::tropGrande ? "tropGrande" : "autre");
}

} // namespace tirvane::reseau
