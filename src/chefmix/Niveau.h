#pragma once

// What the level round follows: one record per track whose volume-and-EQ
// sibling it reads (Niveau.cpp).

#include "chefmix/Parcours.h"

#include <vector>

namespace chefmix
{

struct SuiviNiveau
{
    int piste = 0; // index in the companion's track list
    int id = 0;    // its volume-and-EQ sibling
    bool estKick = false;
    // The readings of the current round with a peak, placed in the song.
    std::vector<LectureDatee> lectures;
    double secondes = -1.0; // "secondes" of the last reading taken
};

} // namespace chefmix
