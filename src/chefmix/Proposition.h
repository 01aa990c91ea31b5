#pragma once

// What the conductor's proposal files share: reading the companion's track
// list and the siblings' values, and the steps that need nothing but their
// arguments (family check, stacks, stereo placement), which the tests reach
// directly.

#include "chefmix/ChefMix.h"

#include <vector>

namespace chefmix
{

juce::String utf8(const char* texte);

// Track i of the companion's list; an empty record (id 0, no name) when
// there is none.
const PisteCompagnon& pisteDe(const std::vector<PisteCompagnon>& pistes, int i);

// One copy of the registry, read many times: a proposal reads a dozen
// values of every sibling, and each copy costs the whole registry.
using Registre = std::vector<tirvane::reseau::Instance>;

// The listed peer with this number in one copy of the registry (listed by
// ascending number: a binary search), null when it is not there.
const tirvane::reseau::Instance* instanceDe(const Registre& registre, int numero);

// A sibling's raw value as it last reported it (read as ChefMix::brut
// reads it); `defaut` when it never did or when no float holds it.
float valeurLue(const Registre& registre, int numero, const char* parametre, float defaut);
// ChefMix::eqLue on one copy of the registry.
tirvane::mixauto::EqPiste eqLue(const Registre& registre, int numero);
// The same on the sibling's entry itself; none reads as every default.
tirvane::mixauto::EqPiste eqLue(const tirvane::reseau::Instance* instance);
// One raw value of the sibling's entry, or `defaut`; none reads `defaut`.
float valeurLue(const tirvane::reseau::Instance* instance, const char* parametre, float defaut);

// A new row for the volume-and-EQ sibling `numero` of companion track
// `entree`, its volume `volume` before and after, with `raison`.
ChefMix::Ligne ligneNuvorel(const PisteCompagnon& entree, int numero, double volume, const juce::String& raison);

// Where the run may leave a host fader (dB): the bottom of a useful travel,
// and the top of most hosts' faders.
constexpr double FADER_BAS = -90.0, FADER_HAUT = 6.0;

// A new row for the fader of companion track `entree`, at the level and
// position the companion gave for it, with `raison`.
ChefMix::Ligne ligneFader(const PisteCompagnon& entree, const juce::String& raison);

// The family a track's solo confirms or corrects: a bass or sub with no low
// end and every "autre" are placed again by their zones; a drum (kick,
// snare, hats, kit) is never moved. Nothing changes for the output family
// or a solo without zones.
tirvane::mixauto::Famille familleSelonSpectre(tirvane::mixauto::Famille devinee, const tirvane::Mesures& solo);

// Stacks: a bus track followed by the tracks it sums, set once. Changes the
// families of the tracks involved and returns one note per stack, in track
// order.
std::vector<juce::String> reconnaitrePiles(std::vector<tirvane::mixauto::Piste>& pistes);

// A track that may be spread in the stereo field.
struct Candidat
{
    int piste = 0;        // track index
    double niveau = -200; // solo loudness, -200 when unknown
    tirvane::mixauto::Famille famille = tirvane::mixauto::Famille::Autre;
};

struct Pan
{
    int piste = 0;
    float pan = 0.0f; // positive: right
};

// The pans of the candidates, in the order they are placed: by group
// (percussion, music, choirs, effects), the loudest first in each, equal
// levels in candidate order. Tracks of no group and the loudest music track
// get none.
std::vector<Pan> pansProposes(const std::vector<Candidat>& candidats);

// " · pan L35" / " · pan R20": the side and amount the row's reason shows.
juce::String suffixePan(float pan);

} // namespace chefmix
