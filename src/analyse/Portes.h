#pragma once

// The two gates of the whole-piece record, kept up to date as values arrive
// so that a publication costs the same after four hours as after four
// minutes. Both give exactly what a walk over every value gives: the same
// kept set, and means that differ only in the order of the additions.

#include <cstdint>
#include <vector>

namespace tirvane
{

// Loudness of a mean square, floored so the logarithm never sees 0.
double sonie(double carre);

// Integrated loudness of the 400 ms blocks: absolute gate −70 LUFS, then a
// gate relative to the mean of what passed the first one.
class PorteIntegree
{
public:
    void reserver(std::size_t valeurs);
    void vider();
    void ajouter(double carre);
    // Gated loudness in LUFS; −inf when nothing passes −70.
    double sonieIntegree(double relatif) const;

private:
    // Loudness cases of 0.02 LU above −70; the top one is open.
    static constexpr double LARGEUR_CASE = 0.02;
    static constexpr int NB_CASES = 5000;

    static int caseDe(double l);

    double sommeAbsolue = 0;
    std::int64_t nbAbsolu = 0;
    // Cases are also summed by groups of CASES_PAR_GROUPE, so that adding up
    // everything above the threshold visits a few hundred sums, not thousands.
    static constexpr int CASES_PAR_GROUPE = 64;
    static constexpr int NB_GROUPES = (NB_CASES + CASES_PAR_GROUPE - 1) / CASES_PAR_GROUPE;

    std::vector<double> sommeCase = std::vector<double>(NB_CASES, 0.0);
    std::vector<std::int64_t> nbCase = std::vector<std::int64_t>(NB_CASES, 0);
    std::vector<double> sommeGroupe = std::vector<double>(NB_GROUPES, 0.0);
    std::vector<std::int64_t> nbGroupe = std::vector<std::int64_t>(NB_GROUPES, 0);
    std::vector<std::int32_t> teteCase = std::vector<std::int32_t>(NB_CASES, -1);
    // Values that passed −70, with their loudness and the next one of the same case.
    std::vector<double> carres;
    std::vector<double> sonies;
    std::vector<std::int32_t> suivant;
};

// Loudness range of the 3 s windows: the loudnesses that pass −70 kept
// sorted as they arrive, so the relative gate is one binary search.
class PorteEtendue
{
public:
    void reserver(std::size_t valeurs);
    void vider();
    void ajouter(double carre);
    // p(0.95) − p(0.10) of the kept loudnesses; NaN with four or fewer.
    double etendue(double relatif) const;

private:
    double sommeAbsolue = 0;
    std::int64_t nbAbsolu = 0;
    std::vector<double> triees;
};

// p(q) over ascending values, interpolated between neighbours.
double percentile(const double* triees, std::size_t n, double q);

} // namespace tirvane
