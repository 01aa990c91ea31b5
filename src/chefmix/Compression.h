#pragma once

// What the compression round follows, one record per compressor: the round
// reads each one's gain reduction until it is on target (Compression.cpp).

#include <cstddef>
#include <vector>

namespace chefmix
{

// A track's compressor: its volume-and-EQ sibling's stage.
struct SuiviComp
{
    std::size_t ligne = 0; // its row in the displayed rows
    int id = 0;
    std::vector<double> reductionsCrete, reductions;
    bool termine = false;
    double moyenneReduction = 0.0;
    double secondes = -1.0; // "secondes" of the last measurement taken
};

// A vocal compressor or de-esser.
struct SuiviLumbrel
{
    int id = 0;
    float seuil = 0.0f;
    std::vector<double> reductionsCrete, reductions;
    double compteur = 0.0; // the registry's dernierMessageA of the last message taken
    bool termine = false;
    double moyenneReduction = 0.0;
};

} // namespace chefmix
