#pragma once

// The studio's instruments: each sample is a pure function of the play
// head's position and a seed, so a loop plays back exactly the same audio,
// two studios with the same seeds render the same bytes, and the render
// costs no state. 120 beats per minute, bars of four beats, 48 kHz.

#include <cstdint>
#include <memory>
#include <vector>

namespace studio
{

enum class Instrument
{
    Kick,
    CaisseClaire,
    Charley,
    Basse,
    Voix,
    Guitare,
    Nappe,
    VoixSifflante, // the voice with an "s" at every note
    // The snare with bright wires (white noise): its top alone holds more
    // than the hats' share of a drum kit's highs.
    CaisseClaireBrillante,

    // Parts that change over four bars, as recorded tracks do (a fill, a
    // rest, a louder chorus): each plays one turn of 4 bars, 8 s, and again,
    // every sample a function of its place in the turn (TOUR) and the seed.
    // Keep them last: `joueUnTour` counts on it.
    KickDedans,      // inside the kick: the beater's click, a short body
    KickDehors,      // outside the kick: a longer, lower boom
    CaisseFantomes,  // backbeats of varied force, ghost notes, a flam in bar 4
    CaisseDessous,   // the same snare from below: its wires, bright, little body
    CaisseRim,       // its backbeats as rim shots: a short bright crack
    TomAigu,         // the fill's first beat (bar 4, beat 3)
    TomMedium,       // two sixteenths at the end of bar 2
    TomBasse,        // the fill's last beat (bar 4, beat 4)
    OverheadGauche,  // the kit from above: crash and hats on this side
    OverheadDroit,   // the kit from above: the ride on this side
    Piece,           // the whole kit from the room: darker, with its tail
    BasseJouee,      // the bass straight in: a sparse verse, a driving chorus
    BasseAmpli,      // the same bass through its amp: more mids
    GuitareSections, // picked notes over the verse, strummed chords over the chorus
    VoixPhrases,     // two phrases, a breath between, a bar's rest
    Choeur,          // an "oo" in two parts over the chorus only
};

constexpr double FREQUENCE = 48000.0;
// One turn of the parts that change: 4 bars at 120 bpm.
constexpr std::int64_t TOUR = (std::int64_t) (8.0 * FREQUENCE);
// Whether the instrument is one of them, every TOUR samples the same.
bool joueUnTour(Instrument instrument);

class Source
{
public:
    Source(Instrument i = Instrument::Kick, std::uint32_t g = 1) : instrument(i), graine(g) {}

    // The mono samples at positions debut, debut + 1, … (samples from the
    // start of the song), added to `sortie` times `gain`.
    void ajouter(std::int64_t debut, int n, float* sortie, float gain = 1.0f) const;
    float echantillon(std::int64_t k) const;

    Instrument instrument;
    std::uint32_t graine;

    // Samples up to this position are computed once and kept: a loop plays
    // the same audio again and again, at the cost of a read. A source that
    // plays a turn keeps that one turn instead, read at every position.
    static constexpr std::int64_t MEMOIRE_MAX = (std::int64_t) (30.0 * FREQUENCE);

private:
    // What was computed, NaN where nothing yet, for this instrument and
    // seed; shared by copies (the studio runs on one thread).
    struct Memoire
    {
        Instrument instrument;
        std::uint32_t graine;
        std::vector<float> valeurs;
    };
    mutable std::shared_ptr<Memoire> memoire;
};

} // namespace studio
