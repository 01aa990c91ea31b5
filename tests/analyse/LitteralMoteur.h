/*
 * Measures a mono or stereo stream: weighted mean squares over blocks and windows, interpolated
 * peaks, stereo sums and power spectra. preparer must come first, since it sets the rate, filters
 * and ring sizes and then clears the state. ajouter resamples when needed and hands the samples to
 * ajouterInterne, which updates the rings one sample at a time and calls carreMoyen and
 * pasSpectral when the sample count c says one is due. Results pile up in the public fields until
 * remettreAZero, which keeps the settings.
 */
#pragma once

// The engine read word for word: one sample at a time, every sum walked in
// full, mid and side through transforms of their own, no shortcut of any
// kind. Slow, and only here to check the engine against, field by field;
// its two records are in Litteral.h.

#include "LitteralFiltres.h"

#include <numeric>
#include <utility>

namespace litteral
{
struct Moteur
{
    // The rate at which everything is measured, so the resampler's output rate when reech is true.
    double fs = 48000;
    bool reech = false;
    Reech reechG, reechD;
    int canaux = 2;
    // The first stage of channels 0 and 1 is in k[0] and k[1], the second in k[2] and k[3].
    Biquad k[4];
    std::int64_t lBloc = 0, pBloc = 0, lFen = 0, pFen = 0;
    std::vector<float> anneauK[2];
    std::int64_t iK = 0;
    std::vector<double> blocs, courts;
    float histCrete[2][4] = {};
    double creteVraie = 0, creteCourante = 0;
    std::vector<double> recentes;
    std::int64_t iRecentes = 0;
    // All three arrays share one order: mid squared, side squared, left times right, left squared,
    // right squared. sommes runs since the reset, pas since the last spectral step, and lissees is
    // the decaying sum.
    double sommes[5] = {}, lissees[5] = {}, pas[5] = {};
    int N = 4096;
    std::vector<float> fenetre, anneauM, anneauS;
    std::int64_t iFFT = 0;
    std::vector<double> cosinus, sinus, spM, spS, lisM, lisS;
    std::int64_t nbSpectres = 0, nbLisses = 0, c = 0;
    double alpha = 0;

    void preparer(double f, int nb)
    {
        const double fsEntree = f > 0 ? f : 48000;
        canaux = nb < 2 ? 1 : 2;
        // The nearest octave of 48 kHz, from 12 to 192 kHz. 44100 goes to 48000; 8000 rounds to -3
        // octaves, is held at -2 and goes to 12000.
        const double cible = 48000 * std::pow(2.0, std::clamp((int) std::lround(std::log2(fsEntree / 48000)), -2, 2));
        fs = fsEntree;
        reech = false;
        // A rate within 0.5 Hz of the target is measured as it is, and so is a fractional one,
        // because the ratio below needs whole numbers.
        if (std::fabs(fsEntree - cible) > 0.5 && std::fabs(fsEntree - (double) std::llround(fsEntree)) <= 1e-6)
        {
            const long long g = std::gcd(std::llround(cible), std::llround(fsEntree));
            const long long h = std::llround(cible) / g, b = std::llround(fsEntree) / g;
            // Bounds the coefficient table to 1024 phases of 64 taps. 44100 reduces to 160/147 and
            // passes; 44101 shares no factor with 48000, so it stays at its own rate.
            if (h <= 1024 && b <= 1024)
            {
                reechG.preparer((int) h, (int) b);
                reechD.preparer((int) h, (int) b);
                reech = true;
                fs = cible;
            }
        }
        Biquad e1, e2;
        if (std::fabs(fs - 48000) < 0.5)
        {
            e1 = { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
            e2 = { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
        }
        else
        {
            double K = std::tan(PI * 1681.974450955533 / fs), Q = 0.7071752369554196;
            const double vh = 1.5848647011308556, vb = 1.2587209302325617;
            double a0 = 1 + K / Q + K * K;
            e1 = { (vh + vb * K / Q + K * K) / a0, 2 * (K * K - vh) / a0, (vh - vb * K / Q + K * K) / a0,
                   2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0 };
            K = std::tan(PI * 38.13547087602444 / fs);
            Q = 0.5003270373238773;
            a0 = 1 + K / Q + K * K;
            // The numerator stays 1, -2, 1, undivided by a0, as in the 48 kHz set above; dividing
            // it would shift the level between rates.
            e2 = { 1, -2, 1, 2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0 };
        }
        k[0] = k[1] = e1;
        k[2] = k[3] = e2;
        // At 48 kHz a block is 19200 samples, one every 4800, and a window 144000 samples, one
        // every 48960.
        lBloc = (std::int64_t) std::floor(0.4 * fs + 0.5);
        pBloc = (std::int64_t) std::floor(0.25 * (double) lBloc + 0.5);
        lFen = (std::int64_t) std::floor(3 * fs + 0.5);
        pFen = (std::int64_t) std::floor(0.34 * (double) lFen + 0.5);
        // Keeps the transform near 85 ms: 1024 points at 12 kHz, 4096 at 48 kHz, 16384 at 192 kHz.
        // N must stay a power of two for puissance.
        N = (int) (4096 * std::pow(2.0, std::clamp((int) std::lround(std::log2(fs / 48000)), -2, 3)));
        fenetre.resize((size_t) N);
        cosinus.assign((size_t) N, 0);
        sinus.assign((size_t) N, 0);
        for (int i = 0; i < N; ++i)
            fenetre[(size_t) i] = (float) (0.5 - 0.5 * std::cos(2 * PI * i / (N - 1)));
        // The stage of half-size h keeps its h factors from place h - 1 on, so the stages lie end
        // to end; puissance uses the same indexing.
        for (int h = 1; h < N; h *= 2)
            for (int j = 0; j < h; ++j)
            {
                cosinus[(size_t) (h - 1 + j)] = std::cos(-PI * j / h);
                sinus[(size_t) (h - 1 + j)] = std::sin(-PI * j / h);
            }
        // Decay over one hop of N / 2 samples, with a time constant of 3 s: exp(-2048 / 48000 /
        // 3), about 0.986 at 48 kHz.
        alpha = std::exp(-(N / 2) / fs / 3);
        // One peak per hop, enough to cover 3 s: 144000 / 2048 = 70.3, so 71 places at 48 kHz.
        recentes.assign((size_t) std::max(1.0, std::ceil(3 * fs / (N / 2))), 0);
        remettreAZero();
    }

    // Clears the signal state but keeps the coefficients and tables. The rings are sized from lFen
    // and N, so preparer has to set those first.
    void remettreAZero()
    {
        if (reech)
        {
            reechG.vider();
            reechD.vider();
        }
        for (auto& f : k)
            f.x1 = f.x2 = f.y1 = f.y2 = 0;
        for (auto& a : anneauK)
            a.assign((size_t) lFen, 0.0f);
        iK = 0;
        blocs.clear();
        courts.clear();
        for (auto& h : histCrete)
            std::fill(h, h + 4, 0.0f);
        creteVraie = creteCourante = 0;
        std::fill(recentes.begin(), recentes.end(), 0.0);
        iRecentes = 0;
        for (int i = 0; i < 5; ++i)
            sommes[i] = lissees[i] = pas[i] = 0;
        anneauM.assign((size_t) N, 0.0f);
        anneauS.assign((size_t) N, 0.0f);
        iFFT = 0;
        for (auto* v : { &spM, &spS, &lisM, &lisS })
            v->assign((size_t) N / 2, 0.0);
        nbSpectres = nbLisses = c = 0;
    }

    void ajouter(const float* g, const float* d, int n)
    {
        if (! reech)
            return ajouterInterne(g, d, n);
        // The two outputs have equal length only if both resamplers took in the same number of
        // samples since the reset, so d stays null or non-null throughout a stream.
        const bool deux = d != nullptr && canaux == 2;
        std::vector<float> sg, sd;
        reechG.traiter(g, n, sg);
        if (deux)
            reechD.traiter(d, n, sd);
        ajouterInterne(sg.data(), deux ? sd.data() : nullptr, (int) sg.size());
    }

    // Power spectrum of one ring, oldest sample first, by the plain radix-2 walk.
    std::vector<double> puissance(const std::vector<float>& anneau) const
    {
        std::vector<double> re((size_t) N), im((size_t) N, 0.0);
        // iFFT has already moved past the newest sample, so it points at the oldest one.
        for (int q = 0; q < N; ++q)
            re[(size_t) q] = (double) fenetre[(size_t) q] * (double) anneau[(size_t) ((iFFT + q) % N)];
        // Puts the samples in bit-reversed order: j counts with its carry running downwards from
        // the top bit. The i < j test swaps each pair once. The loop must stop before i = N - 1,
        // where j has all its bits set and b would fall to 0 without ending the inner loop.
        for (int i = 0, j = 0; i < N - 1; ++i)
        {
            if (i < j)
            {
                std::swap(re[(size_t) i], re[(size_t) j]);
                std::swap(im[(size_t) i], im[(size_t) j]);
            }
            int b = N / 2;
            while (j >= b)
            {
                j -= b;
                b /= 2;
            }
            j += b;
        }
        for (int h = 1; h < N; h *= 2)
            for (int j = 0; j < h; ++j)
                for (int i = j; i < N; i += 2 * h)
                {
                    const double wr = cosinus[(size_t) (h - 1 + j)], wi = sinus[(size_t) (h - 1 + j)];
                    const double tr = re[(size_t) (i + h)] * wr - im[(size_t) (i + h)] * wi;
                    const double ti = re[(size_t) (i + h)] * wi + im[(size_t) (i + h)] * wr;
                    re[(size_t) (i + h)] = re[(size_t) i] - tr;
                    im[(size_t) (i + h)] = im[(size_t) i] - ti;
                    re[(size_t) i] += tr;
                    im[(size_t) i] += ti;
                }
        std::vector<double> p((size_t) N / 2);
        for (int q = 0; q < N / 2; ++q)
            p[(size_t) q] = re[(size_t) q] * re[(size_t) q] + im[(size_t) q] * im[(size_t) q];
        return p;
    }

    // Walks back from the newest sample, so longueur must lie between 1 and lFen. Channel means
    // are added, not averaged: the same signal on two channels reads twice the power of one.
    double carreMoyen(std::int64_t longueur) const
    {
        double total = 0;
        for (int ch = 0; ch < canaux; ++ch)
        {
            double s = 0;
            for (std::int64_t u = 1; u <= longueur; ++u)
            {
                const double w = anneauK[ch][(size_t) ((iK - u + lFen) % lFen)];
                s += w * w;
            }
            total += s / (double) longueur;
        }
        return total;
    }

    void ajouterInterne(const float* g, const float* d, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            // Without a right channel the left stands in for it, so mid equals left and side is
            // zero.
            const double x[2] = { g[i], canaux == 2 && d != nullptr ? d[i] : g[i] };
            const double m = (x[0] + x[1]) / 2, s = (x[0] - x[1]) / 2;
            const double v[5] = { m * m, s * s, x[0] * x[1], x[0] * x[0], x[1] * x[1] };
            for (int q = 0; q < 5; ++q)
            {
                sommes[q] += v[q];
                pas[q] += v[q];
            }
            // The signal is rounded to float after each stage; staying in double would change the
            // last digits of every mean square.
            for (int ch = 0; ch < canaux; ++ch)
                anneauK[ch][(size_t) iK] = (float) k[2 + ch].filtrer((float) k[ch].filtrer(x[ch]));
            iK = (iK + 1) % lFen;
            for (int ch = 0; ch < canaux; ++ch)
            {
                float* h = histCrete[ch];
                std::copy(h + 1, h + 4, h);
                h[3] = (float) x[ch];
                // c counts the samples before this one, so the curve waits until four real samples
                // are in h.
                if (c < 3)
                    continue;
                const double p0 = h[0], p1 = h[1], p2 = h[2], p3 = h[3];
                // Takes p1 and three points of the cubic between p1 and p2; p2 gets its turn at
                // the next sample. For -0.7071, 0.7071, 0.7071, -0.7071 the middle point is
                // 0.8839.
                double candidat = std::fabs(p1);
                for (double t : { 0.25, 0.5, 0.75 })
                    candidat = std::max(candidat, std::fabs(0.5 * (2 * p1 + (p2 - p0) * t
                                                                   + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t
                                                                   + (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t)));
                creteVraie = std::max(creteVraie, candidat);
                creteCourante = std::max(creteCourante, candidat);
            }
            anneauM[(size_t) iFFT] = (float) m;
            anneauS[(size_t) iFFT] = (float) s;
            iFFT = (iFFT + 1) % N;
            ++c;
            // These tests need c and the rings already advanced, so that the sample just read is
            // included. At 48 kHz blocks end at samples 19200, 24000, 28800 and so on.
            if (c >= lBloc && (c - lBloc) % pBloc == 0)
                blocs.push_back(carreMoyen(lBloc));
            if (c >= lFen && (c - lFen) % pFen == 0)
                courts.push_back(carreMoyen(lFen));
            if (c >= N && (c - N) % (N / 2) == 0)
                pasSpectral();
        }
    }

    void pasSpectral()
    {
        const auto pm = puissance(anneauM);
        for (int q = 0; q < N / 2; ++q)
        {
            spM[(size_t) q] += pm[(size_t) q];
            // A decaying sum, not an average: a constant spectrum tends to 1 / (1 - alpha) times
            // itself, about 70.8 at 48 kHz.
            lisM[(size_t) q] = alpha * lisM[(size_t) q] + pm[(size_t) q];
        }
        if (canaux == 2)
        {
            const auto ps = puissance(anneauS);
            for (int q = 0; q < N / 2; ++q)
            {
                spS[(size_t) q] += ps[(size_t) q];
                lisS[(size_t) q] = alpha * lisS[(size_t) q] + ps[(size_t) q];
            }
        }
        ++nbSpectres;
        ++nbLisses;
        // The stereo sums decay at the same moments as the spectra, so both cover the same stretch
        // of signal.
        for (int q = 0; q < 5; ++q)
        {
            lissees[q] = alpha * lissees[q] + pas[q];
            pas[q] = 0;
        }
        // The ring overwrites its oldest hop, so a peak drops out after about 3 s, while
        // creteVraie keeps it until the reset.
        recentes[(size_t) iRecentes] = creteCourante;
        iRecentes = (iRecentes + 1) % (std::int64_t) recentes.size();
        creteCourante = 0;
    }
};

} // namespace litteral
