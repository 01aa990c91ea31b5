#pragma once

// What the balance round follows and weighs (Equilibre.cpp): one record per
// track whose volume-and-EQ sibling it reads, and what each track brings to
// the balance channels now. The colour round weighs the drum channels the
// same way, so that the two agree on them.

#include "chefmix/Parcours.h"
#include "mixauto/Familles.h"
#include "mixauto/Proposition.h"

#include <array>
#include <limits>
#include <vector>

class ChefMix;

namespace chefmix
{

struct SuiviEquilibre
{
    int piste = 0; // index in the companion's track list
    int id = 0;    // its volume-and-EQ sibling
    int classe = 0;
    int famille = 0;
    // The readings of the current round, placed in the song.
    std::vector<LectureDatee> lectures;
    double secondes = -1.0; // "secondes" of the last reading taken
};

// The balance class of a family: 0 the kick, 1 the snare group, 2 the hats
// group, 3 bass and sub, 4 the voices, 5 the other instruments; -1 for the
// output family, which takes no part.
int classeEquilibre(tirvane::mixauto::Famille f);

// The tracks the balance follows through their volume-and-EQ siblings, with
// no reading yet.
std::vector<SuiviEquilibre> suivisDeLEquilibre(const ChefMix& chef);

// What one track brings to the balance now, at its level in the mix on the
// analyser's scale: its power (linear, unweighted) and its zone shares (dB).
struct Apport
{
    int piste = 0;
    int id = 0; // its volume-and-EQ sibling; 0: its fader is all it has
    tirvane::mixauto::Famille famille = tirvane::mixauto::Famille::Autre;
    int classe = 0;
    double puissance = 0.0;
    std::array<double, 6> bandes {};
    // Its peak in the mix (dBFS); minus infinity when none was read.
    double crete = -std::numeric_limits<double>::infinity();
};
// Its part of each balance channel (linear power), split as the proposal
// splits it: a drum track's low end in the kick's, its middle in the
// snare's, its top in the hats'.
tirvane::mixauto::CanauxEquilibre canauxDe(const Apport& a);
// The same for the zones `zones` of it only.
double partDesZones(const Apport& a, int canal, std::initializer_list<int> zones);

// Every track the balance weighs now: each one followed through `suivis`
// from its readings (one the listening followed counts even when it was
// silent this round, as a tom between its fills), and each one whose fader
// is all it has, from its level and what its fader moved.
std::vector<Apport> apportsDuMix(const ChefMix& chef, const std::vector<SuiviEquilibre>& suivis);

// The zones of each drum channel that an EQ band reaches: the snare's middle
// through the bands at 300 Hz and 3.5 kHz, the hats' top through the air
// band; none for the kick's.
std::vector<int> zonesDuCanal(int canal);

} // namespace chefmix
