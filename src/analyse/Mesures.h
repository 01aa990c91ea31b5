#pragma once

// The vocabulary the measurement side shares with the rest of the system:
// one complete set of measurements, the six zones, the two target profiles,
// the three mix controls, one diagnosis and the engine's number-to-text.
// Standard library only: no framework type may appear here.

#include <array>
#include <limits>
#include <string>

namespace tirvane
{

constexpr double MOINS_INFINI = -std::numeric_limits<double>::infinity();
constexpr double PAS_UN_NOMBRE = std::numeric_limits<double>::quiet_NaN();

// One complete set of measurements. A plain aggregate copied by value, also
// across threads under the processor's locks. A level never measured is -inf.
struct Mesures
{
    bool valide = false;
    double secondes = 0.0;
    bool stereo = false;
    double lufs = MOINS_INFINI;
    double courtTerme = MOINS_INFINI;
    double momentane = MOINS_INFINI;
    double crete = MOINS_INFINI;
    double facteurCrete = PAS_UN_NOMBRE;
    double lra = PAS_UN_NOMBRE;
    double largeur = MOINS_INFINI;
    double correlation = 1.0;
    bool bandesValides = false;
    double bandes[6] = { 0, 0, 0, 0, 0, 0 };
    bool spectreValide = false;
    double basseLaterale = -40.0;
    double basMedium = 0.0;
    double hautMedium = 0.0;
    bool lateralesValides = false;
    double bandesLaterales[6] = { 0, 0, 0, 0, 0, 0 };
};

struct Bande
{
    const char* nom;
    double min;
    double max;
};

constexpr int NB_BANDES = 6;

inline constexpr Bande BANDES[NB_BANDES] = {
    { "Sub", 20.0, 60.0 },
    { "Basses", 60.0, 150.0 },
    { "Bas-médium", 150.0, 400.0 },
    { "Médium", 400.0, 2000.0 },
    { "Présence", 2000.0, 6000.0 },
    { "Aigus", 6000.0, 14000.0 },
};

// Target range of one zone's share, in dB.
struct Zone
{
    double min;
    double max;
};

inline constexpr Zone PROFIL_VOIX[NB_BANDES] = {
    { -9.5, -2.6 }, { -7.9, -3.1 }, { -11.2, -7.6 }, { -15.1, -5.9 }, { -21.6, -15.0 }, { -21.6, -17.3 },
};

inline constexpr Zone PROFIL_INSTRU[NB_BANDES] = {
    { -6.4, -2.6 }, { -4.8, -3.1 }, { -11.2, -7.6 }, { -15.1, -8.1 }, { -21.6, -16.8 }, { -21.6, -17.3 },
};

struct Controle
{
    const char* cle;
    const char* nom;
    bool deuxCotes;
    double min;
    double max;
    const char* explication;
};

constexpr int NB_CONTROLES = 3;

extern const Controle CONTROLES[NB_CONTROLES];

// One diagnosis: niveau 0 good, 1 warning, 2 problem, 3 information.
struct Verdict
{
    int niveau = 3;
    std::string texte;
};

// x with `decimales` digits after the point, always a point as separator,
// and never "-0": a value that rounds to zero loses its minus sign.
std::string nombre(double x, int decimales);

} // namespace tirvane
