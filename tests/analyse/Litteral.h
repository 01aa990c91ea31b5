/*
 * Builds the same tirvane::Mesures record in two ways from a Moteur that it only reads. morceau
 * gates all the blocks heard and averages the accumulated spectra; direct takes the latest blocks,
 * the recent peaks and the smoothed sums. Both go through stereo and spectre, which differ between
 * the two only in the sums and the divisor they are given.
 */
#pragma once

// The two records of the word-for-word engine (LitteralMoteur.h): gates,
// range, peaks, stereo and spectral fields computed from its lists and sums
// exactly as described, with full walks and no kept state.

#include "LitteralMoteur.h"
#include "analyse/Mesures.h"

namespace litteral
{

// Returns the loudness and the indices of the blocks that count. Averages are taken on the raw
// values and converted afterwards, never on loudness figures. On a ten-times-log10 scale with
// relatif at -10, blocks at -20, -20 and -50 average about -21.8, so the second gate lies at
// -31.8, the -50 block drops out and the result is -20.
inline std::pair<double, std::vector<int>> gating(const std::vector<double>& v, double relatif)
{
    std::vector<int> absolus, relatifs;
    double sa = 0, sr = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (sonie(v[i]) > -70)
        {
            absolus.push_back((int) i);
            sa += v[i];
        }
    if (absolus.empty())
        return { -INFINITY, {} };
    const double gamma = sonie(sa / (double) absolus.size());
    for (int i : absolus)
        if (sonie(v[(size_t) i]) > gamma + relatif)
        {
            relatifs.push_back(i);
            sr += v[(size_t) i];
        }
    if (relatifs.empty())
        return { gamma, absolus };
    return { sonie(sr / (double) relatifs.size()), relatifs };
}

inline void spectre(const Moteur& e, tirvane::Mesures& r, const std::vector<double>& mi,
                    const std::vector<double>& co, double div)
{
    const int N = e.N, J = N / 2 - 1;
    std::vector<double> M((size_t) N / 2), S((size_t) N / 2);
    for (int q = 0; q < N / 2; ++q)
    {
        M[(size_t) q] = mi[(size_t) q] / div;
        S[(size_t) q] = co[(size_t) q] / div;
    }
    // Rounds to the nearest bin: with N = 4096 at 48000 Hz, 60 Hz falls on 5.12 and gives bin 5.
    auto bin = [&](double f) { return (int) std::floor(f * N / e.fs + 0.5); };
    // Both ends are included, so the bin at a shared edge counts in both neighbouring zones. Bin 0
    // is left out, and the top stops at J, the last bin held.
    auto somme = [&](const std::vector<double>& X, double lo, double hi) {
        double t = 0;
        for (int q = std::max(1, bin(lo)); q <= std::min(J, bin(hi)); ++q)
            t += X[(size_t) q];
        return t;
    };
    const double zones[6][2] = { { 20, 60 }, { 60, 150 }, { 150, 400 }, { 400, 2000 }, { 2000, 6000 }, { 6000, 14000 } };
    // U is the sum of the six zones and not of the whole spectrum, so content above 14 kHz does
    // not shift the balance.
    double E[6], U = 0;
    for (int z = 0; z < 6; ++z)
        U += E[z] = somme(M, zones[z][0], zones[z][1]);
    for (int z = 0; z < 6; ++z)
        r.bandes[z] = U > 0 ? std::max(-40.0, dB(E[z] / U)) : -40.0;
    r.bandesValides = U > 0;
    const bool deux = e.canaux == 2;
    r.basseLaterale = deux ? dB(somme(S, 20, 150) / std::max(1e-20, somme(M, 20, 150))) : -40.0;
    // For a single channel the lateral bands and their flag keep the record's defaults.
    if (deux)
    {
        for (int z = 0; z < 6; ++z)
            r.bandesLaterales[z] = std::max(-60.0, dB(somme(S, zones[z][0], zones[z][1]) / std::max(1e-30, E[z])));
        r.lateralesValides = U > 0;
    }
    // Unlike U, this total covers every bin from 0 up and adds the side when there are two
    // channels.
    double H = 0;
    for (int q = 0; q <= J; ++q)
        H += M[(size_t) q] + (deux ? S[(size_t) q] : 0.0);
    auto part = [&](double lo, double hi) {
        return H > 0 ? dB((somme(M, lo, hi) + (deux ? somme(S, lo, hi) : 0.0)) / H) : NAN;
    };
    r.basMedium = part(200, 500);
    r.hautMedium = part(2000, 5000);
    r.spectreValide = H > 0;
}

// The live record also wants some mid before it calls anything stereo.
inline void stereo(const Moteur& e, tirvane::Mesures& r, const double* s, bool direct)
{
    // Below a ratio of 1e-7 the stereo flag and the width keep their defaults. The floors avoid
    // dividing by zero: two silent channels give a correlation of 0 / 1e-10 = 0.
    const double rapport = s[1] / std::max(1e-20, s[0]);
    if (e.canaux == 2 && rapport >= 1e-7)
    {
        r.stereo = ! direct || s[0] > 0;
        r.largeur = r.stereo ? dB(rapport) : -INFINITY;
    }
    r.correlation = e.canaux == 2 ? s[2] / std::sqrt(std::max(1e-20, s[3] * s[4])) : 1.0;
}

inline tirvane::Mesures morceau(const Moteur& e)
{
    tirvane::Mesures r;
    r.secondes = (double) e.c / e.fs;
    stereo(e, r, e.sommes, false);
    r.lufs = gating(e.blocs, -10).first;
    std::vector<double> v;
    for (int i : gating(e.courts, -20).second)
        v.push_back(sonie(e.courts[(size_t) i]));
    // Fewer than five values leave the range at its default. Percentiles interpolate between
    // neighbours: for -30, -28, -26, -24, -20 the 95th sits at 3.8 and gives -20.8, the 10th at
    // 0.4 gives -29.2, so the range is 8.4.
    if (v.size() > 4)
    {
        std::sort(v.begin(), v.end());
        auto p = [&](double q) {
            const double pos = q * (double) (v.size() - 1), bas = std::floor(pos), haut = std::ceil(pos);
            return v[(size_t) bas] + (pos - bas) * (v[(size_t) haut] - v[(size_t) bas]);
        };
        r.lra = p(0.95) - p(0.10);
    }
    r.courtTerme = e.courts.empty() ? -INFINITY : sonie(e.courts.back());
    r.momentane = e.blocs.empty() ? -INFINITY : sonie(e.blocs.back());
    r.crete = 20 * std::log10(std::max(1e-20, e.creteVraie));
    r.facteurCrete = r.crete - r.lufs;
    if (e.nbSpectres > 0)
        spectre(e, r, e.spM, e.spS, (double) e.nbSpectres);
    // When every block is gated out the loudness is minus infinity, and the record is not valid.
    r.valide = ! e.blocs.empty() && std::isfinite(r.lufs);
    return r;
}

inline tirvane::Mesures direct(const Moteur& e)
{
    tirvane::Mesures r;
    r.secondes = (double) e.c / e.fs;
    r.courtTerme = e.courts.empty() ? -INFINITY : sonie(e.courts.back());
    r.momentane = e.blocs.empty() ? -INFINITY : sonie(e.blocs.back());
    // Until the first short-term value exists, the momentary one stands in.
    r.lufs = std::isfinite(r.courtTerme) ? r.courtTerme : r.momentane;
    r.valide = ! e.blocs.empty() && std::isfinite(r.lufs);
    // The peak still being gathered is compared with the kept ones, so a new maximum shows at
    // once.
    double recente = e.creteCourante;
    for (double x : e.recentes)
        recente = std::max(recente, x);
    r.crete = 20 * std::log10(std::max(1e-20, recente));
    r.facteurCrete = r.crete - r.lufs;
    stereo(e, r, e.lissees, true);
    // The smoothed spectra are already levels and not sums, hence the divisor of 1.
    if (e.nbLisses > 0)
        spectre(e, r, e.lisM, e.lisS, 1.0);
    return r;
}

} // namespace litteral
