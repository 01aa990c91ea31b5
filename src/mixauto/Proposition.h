#pragma once

// The mix proposal engine: from the solo measurements of every track and the
// measurement of the whole mix, a per-track gain, EQ and compressor, one
// common gain and the French texts that explain them. A pure function of its
// arguments: no state, no framework type, safe from any thread.

#include "analyse/Mesures.h"
#include "mixauto/Familles.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tirvane::mixauto
{

// The style a mix is balanced toward. Auto asks the engine to detect one
// (RapTrap..Rock); Appris is the balance learned from professional mixes,
// which the engine reads but never proposes as a style. The numbering is
// the settings' and the tables'.
enum class Style : int
{
    Auto = 0,
    RapTrap = 1,
    Electro = 2,
    Orchestral = 3,
    PopVariete = 4,
    Rock = 5,
    Appris = 6,
};

// How far the proposal moves things.
enum class Intensite : int
{
    Leger = 0,
    Normal = 1,
    Fort = 2,
};

// EQ of a track's volume-and-EQ plug-in: low cut (Hz, 0 = off), bell near
// 300 Hz, bell near 3.5 kHz and a 10 kHz shelf (dB).
struct EqPiste
{
    float coupeBas = 0.0f;
    float boue = 0.0f;
    float presence = 0.0f;
    float air = 0.0f;
};

struct Piste
{
    std::string nom;
    std::string nomComplet;
    double fader = 0.0; // the host's fader, dB (0 when its level could not be read)
    Mesures mesures;    // the track soloed, heard at the master: after the fader
    Famille famille = Famille::Autre;
    bool nuvorel = false;
    EqPiste eqActuel;
    double plageBas = -24.0;
    double plageHaut = 12.0;
    double volume = 0.0;
    bool compActif = false;
    bool instrumentForce = false;
};

struct Reglage
{
    int piste = 0;
    double gain = 0.0;
    std::string raison;
    bool eqModifiee = false;
    EqPiste eq;
    bool compActive = false;
    float compSeuil = -18.0f;
    float compRatio = 4.0f;
    float compAttaque = 10.0f;
    float compRelache = 120.0f;
    float reductionVisee = 0.0f;
};

struct Proposition
{
    std::vector<Reglage> reglagesPistes;
    double volumeAvant = 0.0;
    double volumeApres = 0.0;
    std::vector<std::string> remarques;
    int pisteSortie = -1;
    int style = (int) Style::PopVariete; // the style used, RapTrap..Rock, as its number
    std::string ancre;
    double decalage = 0.0;
};

// Names of the styles RapTrap..Rock, in that order.
constexpr int NB_STYLES = 5;
extern const char* const NOMS_STYLES[NB_STYLES];

// Name of a style in texts: NOMS_STYLES for RapTrap..Rock, « tes références »
// for the learned balance, « auto » otherwise.
const char* nomStyle(Style style);

// A style as the settings hold it (0..5); any other number is automatic.
Style lireStyle(int styleMix);
// An intensity as the panel holds it: 0 or less light, 1 normal, above strong.
Intensite lireIntensite(int intensite);

// K-weighting gain of each zone, in dB.
inline constexpr double PONDERATION_K[NB_BANDES] = { -4.0, -0.5, 0.0, 0.5, 3.5, 4.0 };

// Learned distances to the kick in dB, one per group of families, in this
// order: snare (1, 10), hats (2), bass (3, 4), voices (5, 6), music (7, 8, 9, 11).
constexpr int NB_GROUPES_EQUILIBRE = 5;
inline constexpr double CIBLES_EQUILIBRE[NB_GROUPES_EQUILIBRE] = { -10.1, -15.8, -0.3, -6.8, -9.2 };

// The balance is judged on six channels: the kick's low end (0), then one
// per group in CIBLES_EQUILIBRE order (group g on channel g + 1).
constexpr int NB_CANAUX_EQUILIBRE = 1 + NB_GROUPES_EQUILIBRE;
using CanauxEquilibre = std::array<double, NB_CANAUX_EQUILIBRE>;
// The group of a family: -1 for the kick (never moved), else its index in
// CIBLES_EQUILIBRE; -2 for the output family, which belongs to none.
int groupeEquilibre(Famille f);
// What a track of family `f` brings to each channel, from its power (linear)
// and its six zone shares as powers (10^(share/10), in any common unit): a
// drum track's low end (Sub and Basses) counts as kick, its middle zones as
// snare and its top (Aigus) as hats, so a bright snare's top sits in the
// hats' channel whatever the hats do; any other track fills its group's.
// The proposal's solver and the conductor's balance round both split so.
CanauxEquilibre canauxEquilibre(Famille f, double puissance, const double (&zones)[NB_BANDES]);
// The lever of a cut: a group's tracks are never cut by more than 3 dB for
// each dB the cut removes from the group's channel. `part` is the share of
// the channel its own tracks carry before the cut (0..1); the result is the
// deepest cut that keeps the bound (dB, at most 0): none when they carry a
// third or less, deeper as they carry more, without limit when they carry it
// all. It moves smoothly with `part`: no threshold makes it jump.
double coupeMaxLevier(double part);

// Learned values: zone profiles of the voices (5..10), the music (11..16) and
// the bass (17..22), and three width targets (30..32). Other slots are unused.
constexpr int NB_EQUILIBRE_APPRIS = 33;
extern const double EQUILIBRE_APPRIS[NB_EQUILIBRE_APPRIS];

// Usual level of a family relative to the kick for a style; Auto reads the
// RapTrap row, Appris the learned one.
double ecartAuKick(Famille f, Style style);
// The same by row number 0..6; a number outside reads the nearest row.
double ecartAuKick(Famille f, int ligne);

// Unweighted RMS level of a measurement, dB; -200 when its loudness is missing.
double niveauRms(const Mesures& m);

// Nearest multiple of 0.5, halves away from zero.
double arrondiDemi(double x);

// Mean power response of an EQ over each of the six zones, dB.
std::array<double, NB_BANDES> reponseZones(const EqPiste& eq);

// styleMix: Auto or a chosen style. plafondMaster and creteKick are NaN
// without master plug-ins.
Proposition proposer(const std::vector<Piste>& pistes, const Mesures& mix, Intensite intensite, Style styleMix,
                     double plafondMaster, double creteKick);
// The same from the numbers the settings hold (lireIntensite, lireStyle).
Proposition proposer(const std::vector<Piste>& pistes, const Mesures& mix, int intensite, int styleMix,
                     double plafondMaster, double creteKick);

// How a proposal treats each track: its family gain, EQ and compressor go
// to the active tracks; the silent ones only follow the common gain; a track
// that sounds like the whole mix (a bus, a stack) and the output track are
// left alone. Whoever moves the tracks after the proposal moves the same.
enum class Participation : std::uint8_t
{
    Active,
    Muette,
    CommeLeMix,
    Hors, // the output family or the output track
};
std::vector<Participation> participations(const std::vector<Piste>& pistes, const Mesures& mix);

} // namespace tirvane::mixauto
