/*
 * Renders the studio's mix: each track's source goes through its inserts, fader and pan into the
 * master or a bus's sum, then the buses play those sums, then the master chain runs over the
 * whole. A block is cut wherever the cycle loops, so each piece covers consecutive samples of the
 * song. One pair of scratch buffers serves all tracks in turn, which is why a track is mixed out
 * before the next one starts.
 */
#include "studio/Console.h"

#include <algorithm>
#include <cmath>

namespace studio
{

// The negated test also sends NaN to 0. For example −12 dB gives 1000 · 10^(−0.3) = 501.19, so
// 501, which dbDeValeur reads back as about −12.007 dB.
int valeurDeDb(double db)
{
    if (! (db > DB_SILENCE))
        return 0;
    return (int) std::lround(std::min((double) VALEUR_MAX, 1000.0 * std::pow(10.0, std::min(db, 12.0) / 40.0)));
}

// Positions past VALEUR_MAX read as VALEUR_MAX, just under +12 dB.
double dbDeValeur(int valeur)
{
    return valeur <= 0 ? DB_SILENCE : 40.0 * std::log10(std::min(valeur, VALEUR_MAX) / 1000.0);
}

// The powers of the two channels add up while samples are counted once per pair: a steady 0.5 on
// both sides gives 0.25 + 0.25, about −3 dB.
double PisteStudio::niveauSortieDb() const
{
    if (echantillonsSortie <= 0 || ! (energieSortie > 0.0))
        return -200.0;
    return 10.0 * std::log10(energieSortie / (double) echantillonsSortie);
}

void Console::remettreSorties()
{
    for (auto& p : pistes)
    {
        p.energieSortie = 0.0;
        p.echantillonsSortie = 0;
    }
}

PisteStudio* Console::piste(int id)
{
    for (auto& p : pistes)
        if (p.id == id)
            return &p;
    return nullptr;
}

bool Console::soloActif() const
{
    return std::any_of(pistes.begin(), pistes.end(), [](const PisteStudio& p) { return p.solo; });
}

void Console::lire(bool etat)
{
    // A start while already playing leaves the play head alone, and a stop keeps it where it is.
    if (etat && ! enLecture && cycle)
        position = debutCycle;
    enLecture = etat;
}

void Console::rendre(float* gauche, float* droite, int n)
{
    std::fill_n(gauche, n, 0.0f);
    std::fill_n(droite, n, 0.0f);
    if (! enLecture)
        return;
    int fait = 0;
    while (fait < n)
    {
        int k = n - fait;
        if (cycle && finCycle > debutCycle)
        {
            // A head outside the cycle, on either side, jumps to its start. With 100 samples left
            // before the end, a block of 480 is rendered as 100 and then 380.
            if (position >= finCycle || position < debutCycle)
                position = debutCycle;
            k = (int) std::min<std::int64_t>(k, finCycle - position);
        }
        rendreTroncon(gauche + fait, droite + fait, k);
        position += k;
        fait += k;
    }
}

void Console::rendreTroncon(float* gauche, float* droite, int n)
{
    const bool solo = soloActif();
    // Each sum holds the left channel in its first TAILLE_BLOC samples and the right in the rest,
    // even when n is smaller.
    for (const auto& p : pistes)
        if (p.bus)
            sommesBus[p.id].assign(2 * TAILLE_BLOC, 0.0f);
    for (auto& p : pistes)
    {
        if (p.bus)
            continue;
        std::fill_n(pisteG, n, 0.0f);
        // The source adds to what is there, hence the zeroing above. It is mono up to the inserts,
        // then copied to the right.
        p.source.ajouter(position, n, pisteG, p.gainSourceDb == 0.0 ? 1.0f : (float) std::pow(10.0, p.gainSourceDb / 20.0));
        std::copy_n(pisteG, n, pisteD);
        enChaine(p.inserts, pisteG, pisteD, n);
        // A destination that is unknown or not a bus falls back to the master.
        const PisteStudio* bus = p.sortie != 0 ? piste(p.sortie) : nullptr;
        if (bus != nullptr && bus->bus)
        {
            auto& somme = sommesBus[bus->id];
            versSortie(p, pisteG, pisteD, somme.data(), somme.data() + TAILLE_BLOC, n, ! solo || p.solo || bus->solo);
        }
        else
            versSortie(p, pisteG, pisteD, gauche, droite, n, ! solo || p.solo);
    }
    // Buses wait for a second pass because their sums are complete only once every track has
    // played. They go straight to the master, whatever their own `sortie`.
    for (auto& b : pistes)
    {
        if (! b.bus)
            continue;
        const auto& somme = sommesBus[b.id];
        std::copy_n(somme.data(), n, pisteG);
        std::copy_n(somme.data() + TAILLE_BLOC, n, pisteD);
        enChaine(b.inserts, pisteG, pisteD, n);
        // A soloed track keeps the way to the master open through its bus.
        const bool membreSeul = std::any_of(pistes.begin(), pistes.end(), [&b](const PisteStudio& p)
                                            { return p.sortie == b.id && p.solo; });
        versSortie(b, pisteG, pisteD, gauche, droite, n, ! solo || b.solo || membreSeul);
    }
    enChaine(master, gauche, droite, n);
}

void Console::versSortie(PisteStudio& p, const float* sonG, const float* sonD, float* gauche, float* droite, int n,
                         bool entendue)
{
    // Position 0 is a true zero, not −144 dB. Pan only lowers the far side: 0.5 leaves the right
    // at full gain and halves the left.
    const float gain = p.valeur <= 0 ? 0.0f : (float) std::pow(10.0, p.db() / 20.0);
    const float g = gain * std::min(1.0f, 1.0f - p.pan), d = gain * std::min(1.0f, 1.0f + p.pan);
    double carresG = 0.0, carresD = 0.0;
    for (int i = 0; i < n; ++i)
    {
        carresG += (double) sonG[i] * sonG[i];
        carresD += (double) sonD[i] * sonD[i];
    }
    p.energieSortie += (double) g * g * carresG + (double) d * d * carresD;
    p.echantillonsSortie += n;
    if (! entendue)
        return;
    for (int i = 0; i < n; ++i)
    {
        gauche[i] += g * sonG[i];
        droite[i] += d * sonD[i];
    }
}

void Console::enChaine(const std::vector<Frere*>& inserts, float* gauche, float* droite, int n)
{
    const Frere* amont = nullptr;
    for (auto* f : inserts)
    {
        // An insert with `contourne` set still runs, but the next one is told of the nearest
        // insert before it without that flag.
        f->traiter(gauche, droite, n, amont);
        if (! f->contourne)
            amont = f;
    }
}

} // namespace studio
