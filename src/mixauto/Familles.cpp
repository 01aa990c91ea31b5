#include "mixauto/Familles.h"

#include <cmath>
#include <cstring>

namespace tirvane::mixauto
{

const char* const NOMS_FAMILLES[NB_FAMILLES] = {
    "kick", "caisse claire / batterie", "charleston / percussions", "basse", "sub", "voix", "chœurs",
    "instrument solo", "accords / nappes", "effets", "batterie complète", "autre", "bus / sortie",
};

const char* const NOMS_FAMILLES_TEXTE[NB_FAMILLES] = {
    "kick", "caisse claire / batterie", "charleston / percussions", "basse", "sub", "voix", "chœurs",
    "instrument solo", "accords / nappes", "effets", "batterie complète", "autres instruments", "bus / sortie",
};

const char* const NOMS_ANCRE[NB_FAMILLES] = {
    "le kick", "caisse claire / batterie", "charleston / percussions", "basse", "sub", "voix", "chœurs",
    "instrument solo", "accords / nappes", "effets", "batterie complète", "autre", "",
};

namespace
{

bool dansLaTable(Famille f)
{
    return rang(f) < (std::size_t) NB_FAMILLES;
}

// Word boundaries are judged on ASCII letters only, so a name's accents never
// depend on the locale the host happens to run in.
bool estUneLettre(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool commencePar(const std::string& s, const char* debut)
{
    return s.compare(0, std::strlen(debut), debut) == 0 && s.size() >= std::strlen(debut);
}

template <typename Mots>
bool contientUnDe(const std::string& texte, const Mots& mots)
{
    for (const char* mot : mots)
        if (texte.find(mot) != std::string::npos)
            return true;
    return false;
}

const char* const HORS_MIX[] = { "st out", "stereo out", "master", "/", "bus", "aux", "somme", "sum", "stack", "group" };
const char* const PREFIXES[] = { "out ", "out1", "output", "grp", "fx bus" };
const char* const BATTERIE[] = { "kit", "drum", "drm", "batterie", "loop", "break" };
const char* const CHARLEY[] = { "hh",  "h-h",  "hat",  "cym",   "ride",  "crash", "shak",
                                "shk", "tamb", "perc", "conga", "bongo", "toms" };
const char* const CHOEURS[] = { "choir", "choeur", "chœur", "bvox", "bgv", "back", "adlib", "ad lib", "harmo" };
const char* const VOIX[] = { "vox", "voc", "voix", "vocal", "chant", "rap" };
const char* const EFFETS[] = { "fx", "riser", "sweep", "impact", "noise", "uplift", "downlift", "whoosh", "atmo", "amb" };
const char* const ACCORDS[] = { "pad",   "string", "str",  "violin", "viol", "cello", "chord", "piano", "pno",
                                "keys",  "organ",  "orgue", "harp",  "glsp", "glock", "bell",  "orch",  "rhodes" };
const char* const SOLO[] = { "lead", "trmpt", "trump", "trp", "sax", "flute", "flsolo",   "solo", "gtr",
                             "guit", "pluck", "brass", "brs", "horn", "tbn", "trombone", "melo", "arp" };

template <std::size_t N>
constexpr ListeMots liste(const char* const (&mots)[N])
{
    return { mots, N };
}

// Overhead microphones, read as whole words: "OH L", "OHs", "Overheads".
const char* const DESSUS[] = { "oh", "ohl", "ohr", "ovhd", "overhead" };
// Backing or background, in short: backing vocals when the name also holds
// a voice word ("Bkg Vox", "BG Vocals"), anything else otherwise ("Bkg Pad").
const char* const FOND[] = { "bg", "bgd", "bkg", "bkgd", "bck", "bckg" };
// A room named with one of these is a reverb send, not a microphone.
const char* const REVERBES[] = { "verb", "rvb", "rev" };

bool lettreEn(const std::string& s, std::size_t i)
{
    return i < s.size() && estUneLettre(s[i]);
}

// Whether mot occurs in s where a word starts; with entier, where it also
// ends: before the end, a byte that is not a letter, or a plural 's' that
// ends the word. "tom" is then in "Tom 2", "tom2", "Toms" and "Floor Tom",
// not in "Tomate", "Bottom" or "Tomsk".
bool motTrouve(const std::string& s, const char* mot, bool entier)
{
    const std::size_t longueur = std::strlen(mot);
    for (auto p = s.find(mot); p != std::string::npos; p = s.find(mot, p + 1))
    {
        if (p > 0 && estUneLettre(s[p - 1]))
            continue;
        const std::size_t apres = p + longueur;
        if (! entier || ! lettreEn(s, apres) || (s[apres] == 's' && ! lettreEn(s, apres + 1)))
            return true;
    }
    return false;
}

bool enDebutDeMot(const std::string& s, const char* mot)
{
    return motTrouve(s, mot, false);
}

bool motEntier(const std::string& s, const char* mot)
{
    return motTrouve(s, mot, true);
}

template <typename Mots>
bool unMotEntier(const std::string& s, const Mots& mots)
{
    for (const char* mot : mots)
        if (motEntier(s, mot))
            return true;
    return false;
}

// Backing vocals the choir words miss: "BV", "BV 2", "BVs", "Bkg Vox".
bool choeursEnAbrege(const std::string& s)
{
    return motEntier(s, "bv") || (unMotEntier(s, FOND) && contientUnDe(s, VOIX));
}

bool chante(const std::string& s)
{
    return contientUnDe(s, CHOEURS) || contientUnDe(s, VOIX) || choeursEnAbrege(s);
}

// Toms and overheads are the kit, unless a voice is named with them: "Tom
// Vox" is a singer's track.
bool microDuKit(const std::string& s)
{
    return (motEntier(s, "tom") || unMotEntier(s, DESSUS)) && ! chante(s);
}

} // namespace

const ListeMots MOTS_HORS_MIX = liste(HORS_MIX);
const ListeMots PREFIXES_HORS_MIX = liste(PREFIXES);
const ListeMots MOTS_BATTERIE = liste(BATTERIE);
const ListeMots MOTS_CHARLEY = liste(CHARLEY);
const ListeMots MOTS_CYMBALES = { CHARLEY, 8 };
const ListeMots MOTS_CHOEURS = liste(CHOEURS);
const ListeMots MOTS_VOIX = liste(VOIX);
const ListeMots MOTS_EFFETS = liste(EFFETS);
const ListeMots MOTS_ACCORDS = liste(ACCORDS);
const ListeMots MOTS_SOLO = liste(SOLO);

const char* nomFamille(Famille f)
{
    return dansLaTable(f) ? NOMS_FAMILLES[rang(f)] : "autre";
}

const char* nomFamilleTexte(Famille f)
{
    return dansLaTable(f) ? NOMS_FAMILLES_TEXTE[rang(f)] : "autre";
}

std::string minusculeAscii(const std::string& texte)
{
    std::string s = texte;
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return s;
}

bool contient(const std::string& texte, const ListeMots& mots)
{
    return contientUnDe(texte, mots);
}

bool contient(const std::string& texte, std::initializer_list<const char*> mots)
{
    return contientUnDe(texte, mots);
}

bool horsMix(const std::string& nom)
{
    const std::string s = minusculeAscii(nom);
    if (contient(s, MOTS_HORS_MIX))
        return true;
    for (const char* prefixe : PREFIXES_HORS_MIX)
        if (commencePar(s, prefixe))
            return true;
    return false;
}

Famille familleDuNom(const std::string& nom)
{
    if (horsMix(nom))
        return Famille::BusSortie;
    const std::string s = minusculeAscii(nom);
    if (contient(s, { "kick", "kck", "kic" }) || commencePar(s, "bd"))
        return Famille::Kick;
    // "rim" counts only where a word starts: "Rim Shot" is a snare, "Prim" is not.
    if (contient(s, { "snare", "snr", "clap", "clp", "snap" }) || enDebutDeMot(s, "rim") || commencePar(s, "sn"))
        return Famille::CaisseClaire;
    if (contient(s, MOTS_BATTERIE) || microDuKit(s))
        return Famille::Batterie;
    if (contient(s, MOTS_CHARLEY))
        return Famille::Charley;
    if (contient(s, { "sub", "808" }))
        return Famille::Sub;
    if (contient(s, { "bass", "bss" }))
        return Famille::Basse;
    if (contient(s, MOTS_CHOEURS) || choeursEnAbrege(s))
        return Famille::Choeurs;
    if (contient(s, MOTS_VOIX))
        return Famille::Voix;
    if (contient(s, MOTS_EFFETS))
        return Famille::Effets;
    if (contient(s, MOTS_ACCORDS))
        return Famille::Accords;
    if (contient(s, MOTS_SOLO))
        return Famille::Solo;
    // A room microphone belongs to the instrument named with it ("Gtr Room",
    // "Vox Room"), so it is tried last: alone, it is the kit's; a room
    // reverb is no microphone, and stays what its name made it.
    if (motEntier(s, "room") && ! contientUnDe(s, REVERBES))
        return Famille::Batterie;
    return Famille::Autre;
}

std::optional<Famille> familleDuMenu(double menu)
{
    static constexpr Famille PAR_ENTREE[12] = {
        Famille::Kick, Famille::CaisseClaire, Famille::Charley, Famille::Batterie, Famille::Basse,  Famille::Sub,
        Famille::Voix, Famille::Choeurs,      Famille::Solo,    Famille::Accords,  Famille::Effets, Famille::BusSortie,
    };
    // Tested before rounding, so no huge value reaches an integer conversion.
    if (! (menu >= 0.5 && menu < 12.5))
        return std::nullopt;
    return PAR_ENTREE[(int) std::round(menu) - 1];
}

bool estUnTom(const std::string& nom)
{
    return motEntier(minusculeAscii(nom), "tom");
}

} // namespace tirvane::mixauto
