/*
 * Works out filter coefficients, runs the filters on stereo blocks, and measures audio for the
 * studio. A meter gathers peaks, K-weighted energy, gain reduction and mid samples block by block,
 * and clore turns them into one reading and opens the next period. Filter memory lives in each
 * section's `z`, apart from the coefficients, so filters can be retuned while they run. Meters in
 * a chain share work: one whose filters stand exactly where its neighbour's stood takes over the
 * neighbour's figures for the block, which requires the neighbour to measure first.
 */
#include "studio/Dsp.h"

#include "analyse/Mesures.h"
#include "analyse/Vectoriel.h"
#include "studio/Sources.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace studio::dsp
{

namespace
{
constexpr double PI = 3.141592653589793;

// The angle per sample and its cosine and sine, shared by the designs below. The frequency is held
// between 10 Hz and 0.45 of the sample rate, so at 48 kHz a request for 30000 Hz is designed at
// 21600 Hz.
struct Rbj
{
    double w, cw, sw;
    explicit Rbj(double frequence)
    {
        w = 2.0 * PI * std::clamp(frequence, 10.0, FREQUENCE * 0.45) / FREQUENCE;
        cw = std::cos(w);
        sw = std::sin(w);
    }
};

// Divides everything by a0, so the running filter needs five coefficients and no division.
void normaliser(Biquad& f, double b0, double b1, double b2, double a0, double a1, double a2)
{
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
}

// Smoothing coefficient for a time constant in ms: 10 ms at 48 kHz gives exp(−1/480), about 0.998.
// Zero or less gives 0, which means no smoothing.
double fenetre(double temps) { return temps > 0.0 ? std::exp(-1.0 / (temps * 0.001 * FREQUENCE)) : 0.0; }
} // namespace

double versLineaire(double db) { return std::pow(10.0, db / 20.0); }
// The floor meets the curve, since 1e-10 is exactly −200 dB, and it keeps zero out of the
// logarithm.
double versDb(double lineaire) { return lineaire > 1e-10 ? 20.0 * std::log10(lineaire) : -200.0; }

void Biquad::cloche(double frequence, double q, double gainDb)
{
    const Rbj r(frequence);
    const double a = std::pow(10.0, gainDb / 40.0), alpha = r.sw / (2.0 * std::max(0.05, q));
    normaliser(*this, 1 + alpha * a, -2 * r.cw, 1 - alpha * a, 1 + alpha / a, -2 * r.cw, 1 - alpha / a);
}

// The gain at the bottom is a² and falls to 1 at the top. Dividing the sine by √2 amounts to a q
// of 0.707, a shelf without overshoot.
void Biquad::plateauBas(double frequence, double gainDb)
{
    const Rbj r(frequence);
    const double a = std::pow(10.0, gainDb / 40.0), alpha = r.sw / std::sqrt(2.0), s = 2 * std::sqrt(a) * alpha;
    normaliser(*this, a * ((a + 1) - (a - 1) * r.cw + s), 2 * a * ((a - 1) - (a + 1) * r.cw), a * ((a + 1) - (a - 1) * r.cw - s),
               (a + 1) + (a - 1) * r.cw + s, -2 * ((a - 1) + (a + 1) * r.cw), (a + 1) + (a - 1) * r.cw - s);
}

// The low shelf mirrored: the cosine terms change sign, so the top gets a² and the bottom stays at
// 1.
void Biquad::plateauHaut(double frequence, double gainDb)
{
    const Rbj r(frequence);
    const double a = std::pow(10.0, gainDb / 40.0), alpha = r.sw / std::sqrt(2.0), s = 2 * std::sqrt(a) * alpha;
    normaliser(*this, a * ((a + 1) + (a - 1) * r.cw + s), -2 * a * ((a - 1) + (a + 1) * r.cw), a * ((a + 1) + (a - 1) * r.cw - s),
               (a + 1) - (a - 1) * r.cw + s, 2 * ((a - 1) - (a + 1) * r.cw), (a + 1) - (a - 1) * r.cw - s);
}

// The numerator sums to zero, so a constant offset is removed entirely. Here q is divided by as
// given, so it must be above zero.
void Biquad::passeHaut(double frequence, double q)
{
    const Rbj r(frequence);
    const double alpha = r.sw / (2.0 * q);
    normaliser(*this, (1 + r.cw) / 2, -(1 + r.cw), (1 + r.cw) / 2, 1 + alpha, -2 * r.cw, 1 - alpha);
}

// Numerator and denominator both sum to 2 − 2cos(w), so the lowest frequencies pass at gain 1.
void Biquad::passeBas(double frequence, double q)
{
    const Rbj r(frequence);
    const double alpha = r.sw / (2.0 * q);
    normaliser(*this, (1 - r.cw) / 2, 1 - r.cw, (1 - r.cw) / 2, 1 + alpha, -2 * r.cw, 1 - alpha);
}

// First order, so b2 and a2 are zero. The tangent makes up for the frequency warping of the
// bilinear transform and puts the cutoff where asked.
void Biquad::passeBasPremierOrdre(double frequence)
{
    const double k = std::tan(0.5 * Rbj(frequence).w);
    normaliser(*this, k, k, 0.0, 1.0 + k, k - 1.0, 0.0);
}

// The centre frequency passes at gain 1 whatever q is; a higher q only narrows the band.
void Biquad::passeBande(double frequence, double q)
{
    const Rbj r(frequence);
    const double alpha = r.sw / (2.0 * q);
    normaliser(*this, alpha, 0.0, -alpha, 1 + alpha, -2 * r.cw, 1 - alpha);
}

// Leaves `z` alone: copying the whole filter would also replace its memory and cause a jump in
// running sound.
void Biquad::coefficients(const Biquad& autre)
{
    b0 = autre.b0;
    b1 = autre.b1;
    b2 = autre.b2;
    a1 = autre.a1;
    a2 = autre.a2;
}

namespace
{
// Two doubles handled as one value, left in lane 0 and right in lane 1.
typedef double Paire __attribute__((vector_size(16)));
typedef float PaireF __attribute__((vector_size(8)));

// One section for both channels, as Biquad::traiter: transposed direct
// form II, the output handed on as a float.
inline Paire section(const Biquad& q, Paire x, Paire& z0, Paire& z1)
{
    const Paire y = q.b0 * x + z0;
    z0 = q.b1 * x - q.a1 * y + z1;
    z1 = q.b2 * x - q.a2 * y;
    return __builtin_convertvector(__builtin_convertvector(y, PaireF), Paire);
}

// Works on local copies of the states and writes them back at the end. A section must therefore
// not appear twice in one group: both copies would start from the same state and the last one
// stored would win.
template <std::size_t N>
void cascadeDe(Biquad* const* q, float* gauche, float* droite, int n)
{
    Paire z0[N], z1[N];
    for (std::size_t s = 0; s < N; ++s)
    {
        z0[s] = Paire { q[s]->z[0][0], q[s]->z[1][0] };
        z1[s] = Paire { q[s]->z[0][1], q[s]->z[1][1] };
    }
    for (int i = 0; i < n; ++i)
    {
        Paire x { gauche[i], droite[i] };
        for (std::size_t s = 0; s < N; ++s)
            x = section(*q[s], x, z0[s], z1[s]);
        gauche[i] = (float) x[0];
        droite[i] = (float) x[1];
    }
    for (std::size_t s = 0; s < N; ++s)
    {
        q[s]->z[0][0] = z0[s][0], q[s]->z[1][0] = z0[s][1];
        q[s]->z[0][1] = z1[s][0], q[s]->z[1][1] = z1[s][1];
    }
}
} // namespace

// The order of the sections is kept: seven run as 3, 3 and 1, and zero leaves the sound untouched.
void Biquad::cascade(Biquad* const* sections, int nombre, float* gauche, float* droite, int n)
{
    // Three at a time: their states and coefficients fit the registers.
    for (; nombre >= 3; nombre -= 3, sections += 3)
        cascadeDe<3>(sections, gauche, droite, n);
    if (nombre == 2)
        cascadeDe<2>(sections, gauche, droite, n);
    else if (nombre == 1)
        cascadeDe<1>(sections, gauche, droite, n);
}

void LargeurMS::regler(const std::array<double, 3>& frequences, const std::array<double, 4>& gainsBandes)
{
    for (std::size_t c = 0; c < coupes.size(); ++c)
    {
        // Designed in a temporary and copied over, so the running split filters keep their memory
        // when the settings change.
        Biquad b;
        b.passeBasPremierOrdre(frequences[c]);
        coupes[c].coefficients(b);
    }
    gains = gainsBandes;
}

void LargeurMS::traiter(float* gauche, float* droite, int n)
{
    // Only the side signal is filtered. Each low-pass takes its band out of what remains and the
    // rest goes on to the next cut, so with all gains at 1 the bands add back up to the original
    // side, up to rounding. With left 0.8 and right 0.2 the middle is 0.5 and the side 0.3; gains
    // of 0 would give 0.5 on both sides.
    for (int i = 0; i < n; ++i)
    {
        const float milieu = 0.5f * (gauche[i] + droite[i]);
        float reste = 0.5f * (gauche[i] - droite[i]);
        double cote = 0.0;
        for (std::size_t c = 0; c < coupes.size(); ++c)
        {
            // The side is a single signal, so only channel 0 of each filter is used.
            const float bande = coupes[c].traiter(0, reste);
            cote += gains[c] * bande;
            reste -= bande;
        }
        cote += gains[3] * reste;
        gauche[i] = milieu + (float) cote;
        droite[i] = milieu - (float) cote;
    }
}

// Keeps the settings the coefficients were worked out from beside the coefficients themselves.
// `carreSeuil` is a power, hence the division by 10: a threshold of −20 dB gives 0.999 ·
// 10^(−2.3), about 0.0050.
void Compresseur::relire()
{
    attaqueVue = attaqueMs;
    relacheVue = relacheMs;
    seuilVu = seuilDb;
    lissage = fenetre(10.0); // RMS over about 10 ms
    coefAttaque = fenetre(attaqueMs);
    coefRelache = fenetre(relacheMs);
    // A little under the threshold: below it the level is surely under the
    // threshold and its logarithm need not be taken; near it, it is.
    carreSeuil = 0.999 * std::pow(10.0, (seuilDb - 3.0) / 10.0);
}

// These coefficients hold for one sample rate; at another rate the same numbers would describe a
// different curve.
PonderationK::PonderationK()
{
    // BS.1770-4 at 48 kHz.
    plateau.b0 = 1.53512485958697;
    plateau.b1 = -2.69169618940638;
    plateau.b2 = 1.19839281085285;
    plateau.a1 = -1.69065929318241;
    plateau.a2 = 0.73248077421585;
    passeHaut.b0 = 1.0;
    passeHaut.b1 = -2.0;
    passeHaut.b2 = 1.0;
    passeHaut.a1 = -1.99004745483398;
    passeHaut.a2 = 0.99007225036621;
}

namespace
{
// The largest magnitude of a stereo block (a loop the compiler vectorises).
float crete(const float* gauche, const float* droite, int n)
{
    float c = 0.0f;
    for (int i = 0; i < n; ++i)
        c = std::max(c, std::max(std::abs(gauche[i]), std::abs(droite[i])));
    return c;
}
} // namespace

// Adds the squares of both weighted channels to `somme` and returns the new total, not a mean. The
// filter states move on by n samples, so each block must pass through once and in order.
double PonderationK::energie(const float* gauche, const float* droite, int n, double somme)
{
    // Both channels side by side in one register pair: the same operations
    // as traiter(), half the instructions.
    const auto section = [](const Biquad& q, Paire x, Paire& z0, Paire& z1)
    {
        const Paire y = q.b0 * x + z0;
        z0 = q.b1 * x - q.a1 * y + z1;
        z1 = q.b2 * x - q.a2 * y;
        // traiter() hands on a float.
        return Paire { (double) (float) y[0], (double) (float) y[1] };
    };
    Paire a0 { plateau.z[0][0], plateau.z[1][0] }, a1 { plateau.z[0][1], plateau.z[1][1] };
    Paire b0 { passeHaut.z[0][0], passeHaut.z[1][0] }, b1 { passeHaut.z[0][1], passeHaut.z[1][1] };
    for (int i = 0; i < n; ++i)
    {
        const Paire k = section(passeHaut, section(plateau, Paire { gauche[i], droite[i] }, a0, a1), b0, b1);
        somme += k[0] * k[0] + k[1] * k[1];
    }
    plateau.z[0][0] = a0[0], plateau.z[1][0] = a0[1], plateau.z[0][1] = a1[0], plateau.z[1][1] = a1[1];
    passeHaut.z[0][0] = b0[0], passeHaut.z[1][0] = b0[1], passeHaut.z[0][1] = b1[0], passeHaut.z[1][1] = b1[1];
    return somme;
}

void Mesureur::entree(const float* gauche, const float* droite, int n)
{
    creteEntree = std::max(creteEntree, (double) crete(gauche, droite, n));
}

// This order has to match the setter below, since a snapshot taken from one meter is compared with
// another's and loaded into it.
PonderationK::Etat PonderationK::etat() const
{
    return { plateau.z[0][0], plateau.z[0][1], plateau.z[1][0], plateau.z[1][1],
             passeHaut.z[0][0], passeHaut.z[0][1], passeHaut.z[1][0], passeHaut.z[1][1] };
}

void PonderationK::etat(const Etat& e)
{
    plateau.z[0][0] = e[0], plateau.z[0][1] = e[1], plateau.z[1][0] = e[2], plateau.z[1][1] = e[3];
    passeHaut.z[0][0] = e[4], passeHaut.z[0][1] = e[5], passeHaut.z[1][0] = e[6], passeHaut.z[1][1] = e[7];
}

void Mesureur::entreeMesureePar(const Mesureur& amont)
{
    // Uses the peak of the neighbour's last output block, so the neighbour must already have
    // measured the block that enters here.
    creteEntree = std::max(creteEntree, (double) amont.dernier.crete);
}

void Mesureur::sortie(const float* gauche, const float* droite, int n)
{
    // Taken before the energy is computed, because that advances the filters; compter then records
    // the state after it.
    dernier.avant = k.etat();
    compter(gauche, droite, n, k.energie(gauche, droite, n, 0.0), crete(gauche, droite, n));
}

void Mesureur::sortieMesureePar(const Mesureur& amont)
{
    const auto& a = amont.dernier;
    // The same filters started from the same state on the same samples give the same energy and
    // end state, so the neighbour's results can stand in. If the states differ, the block is
    // measured in full through the kept pointers, so its buffers must still hold that sound.
    if (k.etat() != a.avant)
    {
        sortie(a.gauche, a.droite, a.n);
        return;
    }
    // Filled in as if measured here, so that the next meter in the chain can take over from this
    // one in turn.
    dernier.avant = a.avant;
    k.etat(a.apres);
    compter(a.gauche, a.droite, a.n, a.energie, a.crete);
}

// `dernier` describes the latest block only and is overwritten each time, while the peaks, energy
// and sample count build up until clore. The filters must already have passed the block, since
// their present state is stored as the one after it.
void Mesureur::compter(const float* gauche, const float* droite, int n, double energie, float creteBloc)
{
    dernier.gauche = gauche;
    dernier.droite = droite;
    dernier.n = n;
    dernier.apres = k.etat();
    dernier.energie = energie;
    dernier.crete = creteBloc;
    creteSortie = std::max(creteSortie, (double) creteBloc);
    puissanceK += energie;
    nombre += n;
    if (! avecSpectre)
        return;
    // One spectrum every PAS_SPECTRE samples, a prime: the windows fall on
    // every part of a bar in turn instead of the same beats again.
    for (int i = 0; i < n;)
    {
        // The block is cut where the next spectrum falls due, so the spacing stays exact whatever
        // the block size.
        const int m = std::min(n - i, PAS_SPECTRE - depuisSpectre);
        for (int fin = i + m; i < fin;)
        {
            // Up to the end of the ring at most, then from its start.
            const int bout = std::min(fin - i, TAILLE_FFT - ecriture);
            float* ecrit = milieux.data() + ecriture;
            for (int j = 0; j < bout; ++j)
                ecrit[j] = 0.5f * (gauche[i + j] + droite[i + j]);
            // The mask wraps only because TAILLE_FFT is a power of two. Afterwards `ecriture`
            // points at the oldest sample in the ring.
            ecriture = (ecriture + bout) & (TAILLE_FFT - 1);
            i += bout;
        }
        depuisSpectre += m;
        if (depuisSpectre >= PAS_SPECTRE)
        {
            depuisSpectre = 0;
            spectre();
        }
    }
}

// Reduction is counted as positive dB: the peak restarts from 0, so a negative value would lower
// the mean but never show in the peak.
void Mesureur::reduction(double db)
{
    sommeReduction += db;
    reductionCrete = std::max(reductionCrete, db);
    ++nombreReductions;
}

void Mesureur::spectre()
{
    // Hann-windowed transform of the last TAILLE_FFT mid samples, radix 2,
    // each stage through the engine's butterflies (wide registers when the
    // processor has them); stage h's twiddles sit at h − 1.
    constexpr int N = TAILLE_FFT;
    struct Tables
    {
        std::array<double, N> hann {};
        std::array<double, N> cos {}, sin {};
        std::array<int, N> inverse {};
    };
    // Built once, on the first call, then only read.
    static const auto t = []
    {
        auto v = std::make_unique<Tables>();
        for (int i = 0; i < N; ++i)
            v->hann[(std::size_t) i] = 0.5 - 0.5 * std::cos(2.0 * PI * i / N);
        // Stage h needs h twiddles, kept from h − 1 to 2h − 2, so all stages together fill N − 1
        // places. The negative sine makes it a forward transform.
        for (int h = 1; h < N; h *= 2)
            for (int m = 0; m < h; ++m)
            {
                v->cos[(std::size_t) (h - 1 + m)] = std::cos(PI * m / h);
                v->sin[(std::size_t) (h - 1 + m)] = -std::sin(PI * m / h);
            }
        // Counts j with the carry running from the top bit down, which yields the bit-reversed
        // indices: for N = 8 they are 0, 4, 2, 6, 1, 5, 3, 7.
        for (int i = 0, j = 0; i < N; ++i)
        {
            v->inverse[(std::size_t) i] = j;
            int bit = N >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
        }
        return v;
    }();
    // Each thread has its own work arrays, and they are filled afresh on every call, so nothing
    // carries over between meters.
    static thread_local std::array<double, N> re, im;
    // Read in bit-reversed order rather than written in it: scattered reads
    // cost far less than scattered writes.
    for (int j = 0; j < N; ++j)
    {
        const auto i = (std::size_t) t->inverse[(std::size_t) j];
        // Adding `ecriture` makes i = 0 the oldest sample, so the window lies over the sound in
        // time order even when the ring has wrapped.
        re[(std::size_t) j] = milieux[(i + (std::size_t) ecriture) & (N - 1)] * t->hann[i];
    }
    im.fill(0.0);
    // Each stage joins neighbouring transforms of length h into one of length 2h, so the stages
    // have to run from small to large.
    for (int h = 1; h < N; h *= 2)
        for (int debut = 0; debut < N; debut += 2 * h)
            tirvane::vectoriel::papillons(re.data() + debut, im.data() + debut, re.data() + debut + h, im.data() + debut + h,
                                          t->cos.data() + h - 1, t->sin.data() + h - 1, h);
    // Zone energies, forgetting with a 3 s time constant.
    const double oubli = std::exp(-(PAS_SPECTRE / FREQUENCE) / 3.0);
    std::array<double, 6> e {};
    // Both limits are inclusive, so a bin falling exactly on a limit shared by two zones counts in
    // both.
    for (std::size_t z = 0; z < 6; ++z)
        for (int bin = (int) std::ceil(tirvane::BANDES[z].min * N / FREQUENCE); bin * FREQUENCE / N <= tirvane::BANDES[z].max; ++bin)
            e[z] += re[(std::size_t) bin] * re[(std::size_t) bin] + im[(std::size_t) bin] * im[(std::size_t) bin];
    // The two weights add up to 1, so a steady sound settles at its own energy.
    for (std::size_t z = 0; z < 6; ++z)
        energies[z] = oubli * energies[z] + (1.0 - oubli) * e[z];
}

// Ends the current period and returns its reading. Loudness looks back over several periods and
// the zones over their fading average, while the peaks and the reduction cover this period alone.
Mesureur::Releve Mesureur::clore()
{
    Releve r;
    // Stored before the ring is read, so the period just closed is the first one counted below.
    puissances[(std::size_t) indice] = puissanceK;
    tailles[(std::size_t) indice] = nombre;
    // The last 3 s of audio, however long the periods were (the studio's
    // steps stretch them): a reading 3 s after a change holds only the new
    // level. A short-term meter takes their mean power; a gated one reads
    // them as the analyser's integrated loudness does (blocks of four
    // periods, about 400 ms, every period; absolute gate −70 LUFS, relative
    // gate −10 LU), sparse hits and phrases then reading as the analyser
    // reads a solo.
    std::array<double, PERIODES_LUFS> p {};
    std::array<std::int64_t, PERIODES_LUFS> t {};
    int periodes = 0;
    std::int64_t n = 0;
    // Walks back from the newest period until 3 s are covered or the ring is used up. Periods of
    // 0.1 s take 30; longer ones may overshoot, since a period is taken whole.
    for (; periodes < PERIODES_LUFS && (double) n < 3.0 * FREQUENCE; ++periodes)
    {
        const auto i = (std::size_t) ((indice - periodes + PERIODES_LUFS) % PERIODES_LUFS);
        p[(std::size_t) periodes] = puissances[i];
        t[(std::size_t) periodes] = tailles[i];
        n += tailles[i];
    }
    indice = (indice + 1) % PERIODES_LUFS;
    // The floor keeps silence out of the logarithm; a mean power of 1 reads −0.691.
    const auto sonie = [](double moyenne) { return -0.691 + 10.0 * std::log10(std::max(1e-20, moyenne)); };
    if (! sonieSeuillee)
    {
        double somme = 0.0;
        for (int j = 0; j < periodes; ++j)
            somme += p[(std::size_t) j];
        // Dividing the total energy by the total samples lets longer periods weigh more than short
        // ones.
        r.lufs = n > 0 && somme > 0.0 ? sonie(somme / (double) n) : -200.0;
    }
    else
    {
        constexpr int PERIODES_BLOC = 4;
        // Thirty periods give 27 overlapping blocks. With fewer than four there is one block made
        // of what is there.
        const int blocs = std::max(1, periodes - PERIODES_BLOC + 1);
        std::array<double, PERIODES_LUFS> moyennes {};
        for (int b = 0; b < blocs; ++b)
        {
            double somme = 0.0;
            std::int64_t taille = 0;
            for (int j = b; j < std::min(periodes, b + PERIODES_BLOC); ++j)
            {
                somme += p[(std::size_t) j];
                taille += t[(std::size_t) j];
            }
            moyennes[(std::size_t) b] = taille > 0 ? somme / (double) taille : 0.0;
        }
        // Averages the powers of the blocks above the gate, not their dB values. A mean power is
        // never negative, so −1 can mean that no block passed.
        const auto moyenneAuDessus = [&](double seuil) {
            double somme = 0.0;
            int gardes = 0;
            for (int b = 0; b < blocs; ++b)
                if (sonie(moyennes[(std::size_t) b]) > seuil)
                {
                    somme += moyennes[(std::size_t) b];
                    ++gardes;
                }
            return gardes > 0 ? somme / gardes : -1.0;
        };
        const double absolue = moyenneAuDessus(-70.0);
        // The second gate hangs on the result of the first: if the blocks above −70 average −20,
        // only those above −30 count in the reading.
        const double relative = absolue > 0.0 ? moyenneAuDessus(sonie(absolue) - 10.0) : -1.0;
        r.lufs = n > 0 && relative > 0.0 ? sonie(relative) : -200.0;
    }

    double total = 0.0;
    for (double e : energies)
        total += e;
    // Each zone as its share of the total, so overall loudness drops out: six equal zones read
    // about −7.8 dB each. In silence the small floors avoid dividing by zero and every zone reads
    // −40.
    for (std::size_t z = 0; z < 6; ++z)
        r.bandes[z] = std::max(-40.0, 10.0 * std::log10(std::max(1e-20, energies[z] / std::max(1e-30, total))));

    r.entree = versDb(creteEntree);
    r.crete = versDb(creteSortie);
    r.reduction = nombreReductions > 0 ? sommeReduction / (double) nombreReductions : 0.0;
    r.reductionCrete = reductionCrete;

    // Only the period's own sums restart. The filter states, the mid samples, the zone energies
    // and the ring of periods carry on, so the next reading continues without a gap.
    puissanceK = 0.0;
    nombre = nombreReductions = 0;
    creteEntree = creteSortie = sommeReduction = reductionCrete = 0.0;
    return r;
}

} // namespace studio::dsp
