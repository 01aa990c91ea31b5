#pragma once

// What a track's siblings read while the listening pass heard the track
// alone: the balance and level rounds measure a track against the others on
// the analyser's scale, from its solo and what its reading moved since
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

    // Whether its loudness can be compared: readings with zones were taken.
    bool sonieUtilisable() const { return nombre > 0 && puissance > 0.0; }
    // Whether its peak can be compared.
    bool creteUtilisable() const { return nombreCretes > 0; }

    // The mean unweighted power of the readings, linear.
    double puissanceMoyenne() const { return nombre > 0 ? puissance / nombre : 0.0; }
    // The mean power of each zone share (linear, 10^(share/10)).
    std::array<double, 6> zonesMoyennes() const;
    // The highest peak (dBFS).
    double creteMax() const { return crete; }

    double secondes = -1.0; // of the last reading taken
    // What the vocal compressors after the volume-and-EQ sibling took from
    // the track during the solo (dB, 0 or below when they reduced it): their
    // loudness and their peak, each against the sibling's own.
    double ecartAval = 0.0, ecartCreteAval = 0.0;

private:
    double puissance = 0.0;
    std::array<double, 6> zones {};
    int nombre = 0;
    double crete = -std::numeric_limits<double>::infinity();
    int nombreCretes = 0;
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
