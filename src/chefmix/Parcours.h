#pragma once

// What a track plays over the time it was heard.
//
// Real tracks change within a bar and between sections: a backbeat has two
// or three hits in a few seconds, a voice sings a phrase then rests, a tom
// plays one fill in four bars, a part plays softly for two bars and loudly
// for the next two. A window of a few seconds holds whatever played then, so
// no level is judged from one. A track's volume-and-EQ sibling hears it the
// whole listening pass, soloed or not: its readings, each placed where the
// host's play head stood when it came in, make the track's course along the
// song (`Parcours`). Its mean over the song is the track's level; a looped
// section plays the same places again, so a later reading is set against
// what the same music sounded like during the pass (`ecartAuParcours`), and
// the music's own movement cancels out of what a round measures.
//
// Levels here are on the sibling's own meter; VolumesPistes.h says how the
// conductor brings them to the analyser's scale.

#include "chefmix/LectureFreres.h"

#include <array>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace chefmix
{

// One reading of a sibling, placed in the song.
struct LectureDatee
{
    // Where the host's play head stood when it came in (s); NaN when the
    // host gives no position.
    double position = std::numeric_limits<double>::quiet_NaN();
    // Unweighted power, linear; 0 for a reading of silence.
    double puissance = 0.0;
    // Each zone's share as a power (10^(share/10)), read only when the
    // reading carries zones and has sound.
    std::array<double, 6> zones {};
    bool avecZones = false;
    // The peak of its period (dBFS); minus infinity when it gave none.
    double crete = -std::numeric_limits<double>::infinity();
};
// A sibling's "mesures" as a placed reading; none without a loudness. A
// loudness under −70 LUFS is silence: it counts, as nothing played there.
std::optional<LectureDatee> dater(const MesuresFrere& m, std::optional<double> position);

// What a sibling heard along the song: its readings gathered by place (a
// slot of 100 ms of the song), each place the mean of every turn of the
// loop that played it.
class Parcours
{
public:
    // Takes a reading not yet taken (its "secondes" differs from the last
    // one's); false when it was taken already or has no loudness.
    bool prendre(const MesuresFrere& m, std::optional<double> position);
    void ajouter(const LectureDatee& l);

    // Whether some reading had sound.
    bool entendu() const { return tout.puissance > 0.0; }
    // The mean power over the song (linear): each place weighs the same,
    // however many turns of the loop played it; silence counts as nothing.
    double puissance() const;
    // The zone shares over the song, each weighed by the power heard (linear
    // shares); all 0 when nothing with zones was heard.
    std::array<double, 6> zones() const;
    bool avecZones() const { return tout.puissanceZones > 0.0; }
    // The highest peak heard (dBFS).
    double crete() const { return tout.crete; }
    // What it heard at `position`: the means of the two places around it,
    // each weighed by how near it stands (the one heard when the other was
    // not); none when it heard neither.
    std::optional<LectureDatee> a(double position) const;

private:
    struct Cumul
    {
        double puissance = 0.0;
        // Each zone's share times the power of its reading, summed, and the
        // power of the readings that carried zones.
        std::array<double, 6> zones {};
        double puissanceZones = 0.0;
        double crete = -std::numeric_limits<double>::infinity();
        int nombre = 0;

        void ajouter(const LectureDatee& l);
        LectureDatee moyenne() const;
    };
    std::map<long, Cumul> places;
    Cumul tout;
    double secondes = -1.0;
    // A song heard without a loop has as many places as readings: past this
    // many, places stop being kept, and the means are over time.
    bool tropDePlaces = false;
};

// How a round's readings stand against what the pass heard of the same
// music (dB): readings at places the pass heard are set against those
// places; when none is (the host gives no position, or plays elsewhere),
// their mean against the pass's. Unknown where both sides were silent: a
// tom between its fills says nothing of its level.
struct Ecart
{
    std::optional<double> puissance;
    // Each zone's share, moved (dB); all 0 when unknown.
    std::array<double, 6> zones {};
    // The peak: the highest of the readings against the highest the pass
    // heard at the same places.
    std::optional<double> crete;
};
Ecart ecartAuParcours(const Parcours& passage, const std::vector<LectureDatee>& lectures);

} // namespace chefmix
