#pragma once

// The one place where what the companion sends becomes the conductor's
// records. The companion is another program: everything it writes is read
// here, once, by the rules below, and the conductor works on the records
// only. Nothing of a companion message is converted anywhere else.
//
// Track list ("pistes"), one record per track that takes part in the run:
// - `piste`, the host's id of the track: a JSON integer, kept whole on 64
//   bits and echoed back exactly in "solo", "faders" and "placer". Missing,
//   negative (the rows keep negative numbers for plug-in rows) or anything
//   but an integer (a text such as "T1", null, 2.0, true): the track takes
//   no part in the run, and a note says so.
// - Two tracks with the same id: the list is refused whole (`refus`), and
//   the run does not start: a request for one would move the other.
// - `db`, the fader level: a finite number is the level; missing is 0 dB;
//   minus infinity (the number, which a literal such as -1e999 reads as, or
//   one of the texts "-inf", "-infinity", "−inf", "−infinity", in any case)
//   is a fader fully down, held as DB_TOUT_EN_BAS (so is a number below
//   it); a number above DB_FADER_MAX is no fader's level; that and anything
//   else (NaN, "nan", plus infinity, null, another text, an object) leaves
//   that track's fader out of the run, with a note. The track is still
//   listened to.
// - `valeur`, the host's raw fader position: kept exactly as given, an
//   integer on 64 bits or a finite number; anything else is no position.
//
// Answers: `n` is an integer read exactly (also from a text of whole
// digits); one outside the int range, or any other text, matches no request (`memeNumero`, shared with the siblings'
// "ecouteChef"). `ok` and `cycle` are true or false, or a number (non-zero
// is true); a missing one, a text or anything else reads as the default
// (false for `ok`: nothing is taken as done on a word it did not say).
// "faders-faits" `resultats`: an element counts only with an integer
// `piste`; its `valeur` by the position rule; its `db` only when it is a
// level by the same rule as the track list's, else the level proposed
// stays.
//
// Nothing here depends on the conductor: the records are the framework's
// strings and numbers only.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace chefmix
{

// The level a fader fully down is held as, and written as when it must go
// out: the lowest a host shows. Never an infinity: JSON has none.
constexpr double DB_TOUT_EN_BAS = -144.0;
// No host's fader goes this high: a level above it is not read as one.
constexpr double DB_FADER_MAX = 24.0;
// A fader at or below this was pulled down by the user: the run leaves it.
constexpr double DB_LAISSE_BAISSE = -60.0;

// A raw host fader position, as the host gave it: a whole number kept on 64
// bits, a finite number, or none.
class Position
{
public:
    Position() = default;
    Position(juce::int64 entier); // implicit: a whole position is a position
    static Position reelle(double valeur);
    static Position lue(const juce::var& v);

    bool presente() const { return sorte != Sorte::Aucune; }
    // The position as JSON: the integer or the number exactly; void when none.
    juce::var enJson() const;

    friend bool operator==(const Position& a, const Position& b);
    friend bool operator!=(const Position& a, const Position& b) { return ! (a == b); }
    friend std::ostream& operator<<(std::ostream& os, const Position& p);

private:
    enum class Sorte : std::uint8_t
    {
        Aucune,
        Entier,
        Reel,
    };
    Sorte sorte = Sorte::Aucune;
    juce::int64 entier = 0;
    double reel = 0.0;
};

// One of the companion's tracks.
struct PisteCompagnon
{
    enum class Fader : std::uint8_t
    {
        Niveau,    // `db` is the level (0 when the companion gave none)
        ToutEnBas, // fully down: `db` is DB_TOUT_EN_BAS
        Illisible, // no level could be read: `db` is 0 and the fader stays out
    };

    juce::int64 piste = 0;
    juce::String nom;
    double db = 0.0; // always finite
    Fader fader = Fader::Niveau;
    Position valeur;

    // The run may set this track's fader: its level was read and the user
    // did not pull it down.
    bool faderReglable() const { return fader == Fader::Niveau && db > DB_LAISSE_BAISSE; }
    // Listened to unless its fader is all the way down.
    bool audible() const { return fader == Fader::Illisible || db > -100.0; }
};

struct ListePistes
{
    std::vector<PisteCompagnon> pistes; // in the companion's order
    juce::StringArray notes;            // one per track left out or fader left alone
    juce::String refus;                 // not empty: the list cannot be used
};

// The "pistes" array of a companion message (anything else reads as an
// empty list).
ListePistes lirePistes(const juce::var& pistes);

// One element of "faders-faits".
struct ResultatFader
{
    juce::int64 piste = 0;
    Position valeur;
    std::optional<double> db; // finite
};

// An answer of the companion, once its type and `n` matched.
struct ReponseCompagnon
{
    juce::String type;
    bool ok = false;
    bool cycle = true;
    std::vector<ResultatFader> resultats;
    // The answer carried a `resultats` array (possibly empty): only then does
    // it say where each fader is.
    bool resultatsPresents = false;
    // The message as it came, for a test to look at; the conductor reads
    // the fields above only.
    juce::var message;
};

ReponseCompagnon lireReponse(const juce::var& message);

// A peer's `n` against the number of a request: an integer read exactly (a
// text of whole digits too), a number in the int range read as an int;
// anything else matches nothing.
bool memeNumero(const juce::var& lu, int n);

// A level as it goes out to the companion: the level, or DB_TOUT_EN_BAS for
// one below it or not finite. JSON never carries a non-finite number.
double dbAEnvoyer(double db);

} // namespace chefmix
