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
};

constexpr double FREQUENCE = 48000.0;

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
    // the same audio again and again, at the cost of a read.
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
