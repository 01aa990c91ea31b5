#pragma once

// Instrument families of the automatic mix, and the pure name tests that
// guess them. A track reaches the mix with nothing but its host name, so
// these tables carry the whole guess. Standard library only.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>

namespace tirvane::mixauto
{

// The numbering is fixed: every family table of the engine and of the
// conductor is indexed by it.
enum class Famille : int
{
    Kick = 0,
    CaisseClaire = 1,
    Charley = 2,
    Basse = 3,
    Sub = 4,
    Voix = 5,
    Choeurs = 6,
    Solo = 7,
    Accords = 8,
    Effets = 9,
    Batterie = 10,
    Autre = 11,
    BusSortie = 12,
};

constexpr int NB_FAMILLES = 13;

// Position of a family in the tables indexed by family.
constexpr std::size_t rang(Famille f)
{
    return static_cast<std::size_t>(f);
}

// Every family in table order, the output family last.
inline constexpr Famille FAMILLES[NB_FAMILLES] = {
    Famille::Kick,  Famille::CaisseClaire, Famille::Charley, Famille::Basse,    Famille::Sub,
    Famille::Voix,  Famille::Choeurs,      Famille::Solo,    Famille::Accords,  Famille::Effets,
    Famille::Batterie, Famille::Autre,     Famille::BusSortie,
};

// One value per family, read by family. The positional index stays for
// code that walks the table as a whole.
template <typename T>
struct ParFamille : std::array<T, NB_FAMILLES>
{
    using std::array<T, NB_FAMILLES>::operator[];
    constexpr T& operator[](Famille f) { return std::array<T, NB_FAMILLES>::operator[](rang(f)); }
    constexpr const T& operator[](Famille f) const { return std::array<T, NB_FAMILLES>::operator[](rang(f)); }
};

extern const char* const NOMS_FAMILLES[NB_FAMILLES];
extern const char* const NOMS_FAMILLES_TEXTE[NB_FAMILLES];
// BusSortie is never an anchor: its entry is empty.
extern const char* const NOMS_ANCRE[NB_FAMILLES];

// Labels read through these functions fall back to "autre" for a value
// outside the enumeration.
const char* nomFamille(Famille f);
const char* nomFamilleTexte(Famille f);

// Keyword lists, lower case, tried in order.
struct ListeMots
{
    const char* const* mots;
    std::size_t nombre;

    const char* const* begin() const { return mots; }
    const char* const* end() const { return mots + nombre; }
};

extern const ListeMots MOTS_HORS_MIX;
extern const ListeMots PREFIXES_HORS_MIX;
extern const ListeMots MOTS_BATTERIE;
extern const ListeMots MOTS_CHARLEY;
extern const ListeMots MOTS_CYMBALES; // the first eight of MOTS_CHARLEY
extern const ListeMots MOTS_CHOEURS;
extern const ListeMots MOTS_VOIX;
extern const ListeMots MOTS_EFFETS;
extern const ListeMots MOTS_ACCORDS;
extern const ListeMots MOTS_SOLO;

// ASCII-only lowercasing: every byte of a multi-byte UTF-8 character is kept.
std::string minusculeAscii(const std::string& texte);
// True when any word occurs in texte as a byte substring.
bool contient(const std::string& texte, const ListeMots& mots);
bool contient(const std::string& texte, std::initializer_list<const char*> mots);

bool horsMix(const std::string& nom);
Famille familleDuNom(const std::string& nom);
bool estUnTom(const std::string& nom);

// The family a user picks in the "instrument" menu of a track's
// volume-and-EQ plug-in: entries 1..12, the value rounded with halves away
// from zero. Any other value, NaN included, picks none; "autre" is not offered.
std::optional<Famille> familleDuMenu(double menu);

} // namespace tirvane::mixauto
