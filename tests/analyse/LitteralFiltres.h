/*
 * Turns mean squares into decibels, changes sample rates by a ratio of whole numbers and runs
 * second-order filters. Reech needs preparer before traiter. Reech and Biquad carry past samples
 * between calls, so each channel needs its own.
 */
#pragma once

// Pieces of the word-for-word engine (see Litteral.h): loudness of a mean
// square, the resampler and one biquad, each as plainly as it is described.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace litteral
{
constexpr double PI = 3.14159265358979323846;

// The 1e-20 floor keeps silence finite: z = 0 gives -200 - 0.691 = -200.691, not minus infinity.
inline double sonie(double z)
{
    return 10.0 * std::log10(std::max(1e-20, z)) - 0.691;
}

inline double dB(double rapport)
{
    return 10.0 * std::log10(std::max(1e-20, rapport));
}
struct Reech
{
    int haut = 1, bas = 1;
    // Each input is written twice, 64 places apart, so the 64 samples from index on read oldest to
    // newest without wrapping.
    std::vector<float> coefs, hist = std::vector<float>(128, 0.0f);
    int index = 0;
    std::int64_t entrees = 0, sorties = 0;

    static double i0(double u)
    {
        double somme = 1, terme = 1;
        for (int i = 2; i <= 158; i += 2)
        {
            terme = terme * (u / i) * (u / i);
            somme += terme;
            if (terme < 1e-14 * somme)
                break;
        }
        return somme;
    }

    void preparer(int l, int m)
    {
        haut = l;
        bas = m;
        const double beta = 7.85726, fc = 0.5 * std::min(1.0, (double) l / m);
        std::vector<double> h((size_t) l * 64);
        for (int i = 0; i < l * 64; ++i)
        {
            const double d = i - 32.0 * l, x = d / l, r = d / (32.0 * l);
            const double s = std::fabs(x) < 1e-12 ? 2 * fc : std::sin(2 * PI * fc * x) / (PI * x);
            h[(size_t) i] = s * (std::fabs(r) <= 1 ? i0(beta * std::sqrt(1 - r * r)) / i0(beta) : 0.0);
        }
        coefs.assign((size_t) l * 64, 0.0f);
        for (int p = 0; p < l; ++p)
        {
            // Each phase is scaled to sum to 1, so a constant input keeps its level. Taps are
            // stored reversed to match a history read oldest first.
            double g = 0;
            for (int k = 0; k < 64; ++k)
                g += h[(size_t) (p + l * k)];
            for (int k = 0; k < 64; ++k)
                coefs[(size_t) (p * 64 + k)] = (float) (h[(size_t) (p + l * (63 - k))] / g);
        }
        vider();
    }

    void vider()
    {
        std::fill(hist.begin(), hist.end(), 0.0f);
        index = 0;
        entrees = sorties = 0;
    }

    void traiter(const float* x, int n, std::vector<float>& sortie)
    {
        for (int i = 0; i < n; ++i)
        {
            hist[(size_t) index] = hist[(size_t) index + 64] = x[i];
            index = (index + 1) % 64;
            const std::int64_t j = entrees++;
            // Output s sits at input s * bas / haut and waits for 32 samples more. With 160/147,
            // input 32 releases outputs 0 (phase 0) and 1 (phase 147), and input 33 releases
            // output 2 (294 = 160 + 134, phase 134).
            while (sorties * bas / haut + 32 <= j)
            {
                const int p = (int) (sorties * bas % haut);
                double y = 0;
                for (int k = 0; k < 64; ++k)
                    y += (double) hist[(size_t) (index + k)] * (double) coefs[(size_t) (p * 64 + k)];
                sortie.push_back((float) y);
                ++sorties;
            }
        }
    }
};

struct Biquad
{
    // Moteur::preparer fills b0 to a2 by position, so their order matters.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double filtrer(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};


} // namespace litteral
