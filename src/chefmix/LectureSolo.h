#pragma once

// What a track's siblings read while the listening pass heard the track
// alone. The analyser and the siblings heard the same audio then, which is
// how a sibling's readings are brought to the analyser's scale
// (VolumesPistes.h says how).

#include "chefmix/LectureFreres.h"

#include <array>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace chefmix
{

// A reading of the sibling after the volume-and-EQ one on the same track,
// with the zones of the volume-and-EQ sibling's reading taken at the same
// time (the zones are only its to send).
MesuresFrere lectureEnFinDeChaine(const MesuresFrere& nuvorel, const MesuresFrere& aval);

struct LectureSolo
{
    // Takes one reading; one already taken (the same "secondes") and one of
    // a silent track (no loudness, or under −70 LUFS) are left.
    void prendre(const MesuresFrere& m);
    // One of the analyser's short-term windows closed, 3 s of the track
    // alone (LUFS): set against the sibling's latest reading, the same 3 s.
    void apparier(double courtTerme);
    // The analyser hears the track after the compressors that follow the
    // sibling: the reading at the end of that chain (`fin`) stands for the
    // sibling's when it is set against the analyser.
    void mesurerApres(const LectureSolo& fin);

    // Whether zones were read with sound.
    bool zonesUtilisables() const { return poidsZones > 0.0; }
    // Whether its peak can be compared.
    bool creteUtilisable() const { return nombreCretes > 0; }
    // The zone shares of the readings, each weighed by its power (linear).
    std::array<double, 6> zonesMoyennes() const;
    // The highest peak (dBFS).
    double creteMax() const { return crete; }
    // What takes a loudness on the sibling's meter to the analyser's (dB):
    // the meter itself, the pan and the fader between; none when no window
    // had sound on both sides.
    std::optional<double> versLeMix() const;

    double secondes = -1.0; // of the last reading taken
    // What the vocal compressors after the volume-and-EQ sibling took from
    // the track's peak during the solo (dB, 0 or below when they reduced it).
    double ecartCreteAval = 0.0;

private:
    double dernierLufs = -std::numeric_limits<double>::infinity();
    std::array<double, 6> zones {};
    double poidsZones = 0.0;
    double crete = -std::numeric_limits<double>::infinity();
    int nombreCretes = 0;
    double sommeMix = 0.0, sommeFrere = 0.0;
};

// What a track's siblings read during its solo, while it lasts.
struct EcouteDuSolo
{
    // By volume-and-EQ sibling, then by the sibling read after it (0: none).
    std::map<std::pair<int, int>, LectureSolo> lectures;
    // The highest input and output peaks each sibling reported (dBFS).
    struct Cretes
    {
        double entree = -std::numeric_limits<double>::infinity();
        double sortie = -std::numeric_limits<double>::infinity();
    };
    std::map<int, Cretes> cretes;
    // The vocal compressors on the track, looked up once at the solo's first
    // reading (by number).
    std::optional<std::vector<int>> compresseurs;
    // Where the stream stood when the measurement restarted (s): a window
    // of the analyser that began before holds other sound.
    double fluxRemise = std::numeric_limits<double>::infinity();
    // The end of the last window set against the siblings (stream, s).
    double finApparie = -std::numeric_limits<double>::infinity();
    // The analyser's short-term windows of the track alone, as powers
    // (10^(LUFS/10)), in order.
    std::vector<double> fenetres;

    void noterCretes(int numero, const MesuresFrere& m);
    // The last of `candidats` in the chain that follows the volume-and-EQ
    // sibling `nuvorel`, 0 when none surely does. Inserts in a row hear each
    // other's output: over the solo, the highest peak at one's input is the
    // highest at the output of the one before. A candidate whose output
    // peak also matches the volume-and-EQ sibling's input might stand
    // before it, and is left.
    int finDeChaine(int nuvorel, const std::vector<int>& candidats) const;
};

} // namespace chefmix
