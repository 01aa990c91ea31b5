#pragma once

// The host of the studio: its tracks (a source, the siblings inserted on
// it, a fader, a pan, a solo), the master chain, and the transport. Inserts
// always process their track's audio; solo only decides which tracks reach
// the master bus, as in a host.

#include "studio/Frere.h"
#include "studio/Sources.h"

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace studio
{

// The host's fader law: an integer position `valeur` (1000 is 0 dB, 0 is
// silence) and its level, valeur = round(1000 · 10^(dB / 40)), from silence
// up to +12 dB. Every position maps to one level; a level maps to the
// nearest position, so a level set through "faders" comes back rounded.
constexpr int VALEUR_MAX = 1995;
constexpr double DB_SILENCE = -144.0;
int valeurDeDb(double db);
double dbDeValeur(int valeur);

struct PisteStudio
{
    int id = 0; // the companion's `piste`
    juce::String nom;
    Source source;
    int valeur = 1000;
    float pan = 0.0f; // the host's pan, −1 left .. 1 right
    bool solo = false;
    std::vector<Frere*> inserts; // in signal order
    // The source's own level (dB): a track played hotter into a lower fader
    // sounds the same at the master, and only its inserts hear the difference.
    double gainSourceDb = 0.0;

    // A bus: no source of its own, it plays the sum of the tracks sent to it
    // (each after its own fader and pan) through its inserts, fader and pan
    // into the master bus.
    bool bus = false;
    // Where the track goes: 0 the master bus, else the id of a bus track.
    int sortie = 0;

    // What the track sends to the master bus, or to its bus (after its fader
    // and pan, soloed or not), summed since `Console::remettreSorties`: the
    // level a listener hears of it in the mix (through its bus, when the bus
    // is at 0 dB and holds no insert), read from outside the conductor.
    double energieSortie = 0.0;
    std::int64_t echantillonsSortie = 0;

    double db() const { return dbDeValeur(valeur); }
    // The mean power of both channels in dB since the last reset; −200 when
    // nothing was rendered or all was silence.
    double niveauSortieDb() const;
};

class Console
{
public:
    std::deque<PisteStudio> pistes; // references stay valid as tracks are added
    std::vector<Frere*> master; // in signal order, before the analyser
    // The end of the master chain placed after the analyser, in order.
    std::vector<Frere*> apresAnalyseur;

    // Transport: the play head in samples from the start of the song; with
    // the cycle on, playback loops over [debutCycle, finCycle).
    bool enLecture = false;
    bool cycle = true;
    std::int64_t debutCycle = 0;
    std::int64_t finCycle = (std::int64_t) (8.0 * FREQUENCE);
    std::int64_t position = 0;

    PisteStudio* piste(int id);
    bool soloActif() const;
    // Starts or stops playback; a start with the cycle on begins at its start.
    void lire(bool etat);

    // The master bus for the next `n` samples (at most TAILLE_BLOC), the
    // play head moving on. Stopped: silence, and no insert hears anything.
    void rendre(float* gauche, float* droite, int n);
    static constexpr int TAILLE_BLOC = 480;

    // Starts every track's output sums again.
    void remettreSorties();

private:
    float pisteG[TAILLE_BLOC], pisteD[TAILLE_BLOC];
    // The sums the buses hear over one block, by the bus's id.
    std::map<int, std::vector<float>> sommesBus;
    void rendreTroncon(float* gauche, float* droite, int n);
    // The track's sound (sonG, sonD) through its fader and pan into (gauche,
    // droite), counted in its output sums; added only when `entendue` (the
    // solos let it through).
    static void versSortie(PisteStudio& p, const float* sonG, const float* sonD, float* gauche, float* droite, int n,
                           bool entendue);
    // A chain of inserts over one block, each told which one came before.
    static void enChaine(const std::vector<Frere*>& inserts, float* gauche, float* droite, int n);
};

} // namespace studio
