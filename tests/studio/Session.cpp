/*
 * Turns fixed tables of tracks into calls on a Studio: one row gives one track or bus, then its
 * siblings, then the master chain. `monterSession` works from its own table, while the four
 * recorded sessions differ only in the rows and faders they hand to `monterEnregistree`. Rows are
 * read from top to bottom, so table order decides the order in which tracks and siblings are
 * added, and which drums a bus receives. The companion is connected last, before time advances,
 * once the whole session is in place.
 */
#include "studio/Session.h"

#include "reseau/Catalogue.h"

#include <algorithm>

namespace cat = tirvane::reseau::catalogue;

namespace studio
{
namespace
{
struct PisteSession
{
    const char* nom;
    Instrument instrument;
    double db;
    std::vector<const char*> freres; // besides the volume-and-EQ sibling every track has
};
} // namespace

void monterSession(Studio& s, ChaineMaster master, const PistesSession& variante)
{
    // An empty list does not mean a bare track: Hats, Keys, Perc and Sub still get NUVOREL in the
    // loop below.
    const PisteSession pistes[] = {
        { "Kick", Instrument::Kick, -4.0, { cat::THWAKOR } },
        { "Snare", Instrument::CaisseClaire, -6.0, { cat::GATREL, cat::RESQUIN } },
        { "Hats", Instrument::Charley, -12.0, {} },
        { "Bass", Instrument::Basse, -5.0, { cat::FULGRIN, cat::RESQUIN } },
        { "Lead Vocal", Instrument::Voix, -2.0,
          { cat::HUSHVEN, cat::GATREL, cat::LUMBREL, cat::SIBRAK, cat::PITROV, cat::RESQUIN } },
        { "Backing Vocals", Instrument::Voix, -9.0, { cat::PITROV } },
        { "Guitar L", Instrument::Guitare, -8.0, { cat::DROVANK, cat::RESQUIN } },
        { "Guitar R", Instrument::Guitare, -8.0, { cat::SHIVREL } },
        { "Pad", Instrument::Nappe, -10.0, { cat::WARMUND, cat::SPANVEL } },
        { "Keys", Instrument::Nappe, -11.0, {} },
        { "Perc", Instrument::Charley, -14.0, {} },
        { "Sub", Instrument::Basse, -12.0, {} },
    };
    for (const auto& p : pistes)
    {
        // Only the instrument is swapped, in the single CaisseClaire row. The track is still
        // called "Snare" and keeps its level and siblings, so a lookup by name gives the same
        // answer in both variants.
        const bool brillante = variante.caisseBrillante && p.instrument == Instrument::CaisseClaire;
        const int id = s.ajouterPiste(p.nom, brillante ? Instrument::CaisseClaireBrillante : p.instrument, p.db).id;
        // The name must match exactly, case included. Being listed skips NUVOREL alone; the row's
        // own siblings are added after this test either way.
        if (! variante.sansNuvorel.contains(p.nom))
            s.ajouterFrere(cat::NUVOREL, id);
        for (const char* produit : p.freres)
            s.ajouterFrere(produit, id);
    }
    // Id 0 addresses the master here. With `colle` false, GLORVIN is passed over and the other
    // four keep their order; with `freres` false, `colle` has no effect. The product is wrapped in
    // a juce::String so that the text is compared, not two pointers.
    if (master.freres)
        for (const char* produit : { cat::NUVOREL, cat::SPANVEL, cat::SPLINOR, cat::GLORVIN, cat::CRESTOK })
            if (master.colle || juce::String(produit) != cat::GLORVIN)
                s.ajouterFrere(produit, 0);
    s.brancherCompagnon();
    s.avancer(100.0);
}

namespace
{
// A track of a recorded session: to the master, a drum (sent to the drum bus
// when the session has one), or the drum bus itself.
enum class Envoi
{
    Master,
    // The track's id is also collected for a later bus row. Without such a row, the drum is added
    // like any other track.
    Batterie,
    BusBatterie,
};

// A bus row uses only `nom`, `db` and `envoi`; its instrument, pan and siblings are never read.
struct PisteEnregistree
{
    const char* nom;
    Instrument instrument;
    double db;
    // Negative is left, as the rows show: "OH L" is at -0.8 and "OH R" at 0.8.
    float pan;
    std::vector<const char*> freres; // besides the volume-and-EQ sibling
    Envoi envoi = Envoi::Master;
};

// The vocal chain of the lead, in the order the session places it.
const std::vector<const char*> CHAINE_VOIX = { cat::HUSHVEN, cat::GATREL, cat::LUMBREL,
                                               cat::SIBRAK,  cat::PITROV, cat::RESQUIN };

// Makes a single pass over the rows, gathering drum ids until a bus row takes them. A bus row must
// therefore come after every drum it is to carry.
void monterEnregistree(Studio& s, const std::vector<PisteEnregistree>& pistes, const OptionsEnregistrement& options)
{
    // Names absent from `noms` pass through unchanged, so a caller lists only the tracks it
    // renames.
    const auto nomDonne = [&options](const char* nom)
    {
        const auto renomme = options.noms.find(nom);
        return renomme != options.noms.end() ? renomme->second : juce::String(nom);
    };
    std::vector<int> batterie;
    for (const auto& p : pistes)
    {
        const juce::String nom = nomDonne(p.nom);
        if (p.envoi == Envoi::BusBatterie)
        {
            // Hands over the ids gathered so far, then skips the rest of the loop, so the bus gets
            // no NUVOREL and its own id is not collected.
            s.ajouterBus(nom, batterie, p.db);
            continue;
        }
        const int id = s.ajouterPiste(nom, p.instrument, p.db, p.pan).id;
        if (p.envoi == Envoi::Batterie)
            batterie.push_back(id);
        // Tested against the given name: if `noms` turns "Snare" into "SD", `sansNuvorel` must
        // hold "SD", as "Snare" no longer matches.
        if (! options.sansNuvorel.contains(nom))
            s.ajouterFrere(cat::NUVOREL, id);
        for (const char* produit : p.freres)
            s.ajouterFrere(produit, id);
    }
    if (options.master.freres)
        for (const char* produit : { cat::NUVOREL, cat::SPANVEL, cat::SPLINOR, cat::GLORVIN, cat::CRESTOK })
            if (options.master.colle || juce::String(produit) != cat::GLORVIN)
                s.ajouterFrere(produit, 0);
    s.brancherCompagnon();
    s.avancer(100.0);
}

// The twelve tracks, the kick's, the snare's and the hats' faders given.
std::vector<PisteEnregistree> douzePistes(double kick, double caisse, double charley)
{
    constexpr auto B = Envoi::Batterie;
    // Rows that stop after the siblings fall back to Envoi::Master. `monterSessionTroisCaisses`
    // finds the snare through CaisseFantomes, so keep that instrument in exactly one row.
    return {
        { "Kick", Instrument::KickDehors, kick, 0.0f, { cat::THWAKOR }, B },
        { "Snare", Instrument::CaisseFantomes, caisse, 0.0f, { cat::GATREL, cat::RESQUIN }, B },
        { "Hats", Instrument::Charley, charley, 0.0f, {}, B },
        { "Tom 1", Instrument::TomAigu, -4.0, 0.0f, { cat::GATREL }, B },
        { "Floor Tom", Instrument::TomBasse, -4.0, 0.0f, { cat::GATREL }, B },
        { "Bass", Instrument::BasseJouee, -6.0, 0.0f, { cat::FULGRIN, cat::RESQUIN } },
        { "Lead Vocal", Instrument::VoixPhrases, 2.0, 0.0f, CHAINE_VOIX },
        { "Backing Vocal", Instrument::Choeur, -4.0, 0.0f, { cat::PITROV } },
        { "Guitar", Instrument::GuitareSections, 0.0, 0.0f, { cat::DROVANK, cat::RESQUIN } },
        { "Guitar 2", Instrument::Guitare, -8.0, 0.0f, { cat::SHIVREL } },
        { "Pad", Instrument::Nappe, -9.0, 0.0f, { cat::WARMUND, cat::SPANVEL } },
        { "Perc", Instrument::Charley, -12.0, 0.0f, {} },
    };
}
} // namespace

void monterSessionEnregistree(Studio& s, const OptionsEnregistrement& options)
{
    // The hats' fader sits 6 dB under the kick's and 3 dB under the snare's.
    monterEnregistree(s, douzePistes(0.0, -3.0, -6.0), options);
}

void monterSessionTroisCaisses(Studio& s, const OptionsEnregistrement& options)
{
    auto pistes = douzePistes(0.0, -3.0, -6.0);
    // Searches by instrument rather than by name. The result is used without a check against
    // `end()`, so the row has to exist.
    const auto caisse = std::find_if(pistes.begin(), pistes.end(), [](const PisteEnregistree& p)
                                     { return p.instrument == Instrument::CaisseFantomes; });
    // Inserting right after the snare gives Kick, Snare, Snare Rim, Snare Bottom, Hats, and so on:
    // 14 rows. The insertion may reallocate the vector, so `caisse` must not be used afterwards.
    pistes.insert(caisse + 1, { { "Snare Rim", Instrument::CaisseRim, -6.0, 0.0f, {}, Envoi::Batterie },
                                { "Snare Bottom", Instrument::CaisseDessous, -8.0, 0.0f, {}, Envoi::Batterie } });
    monterEnregistree(s, pistes, options);
}

void monterSessionCharleyDevant(Studio& s, const OptionsEnregistrement& options)
{
    // 4 - (-8) = 12 dB; changing one of these faders alone breaks that gap.
    monterEnregistree(s, douzePistes(-8.0, -8.0, 4.0), options);
}

void monterSessionRock(Studio& s, const OptionsEnregistrement& options)
{
    // The eleven rows marked B all stand above "Drum Bus", as the single pass requires. "Perc"
    // plays Charley too but is unmarked, so it stays out of the bus. Both kick tracks strike from
    // the same motif, as do the snare's top and bottom, so each pair hits together like two
    // microphones on one drum.
    constexpr auto B = Envoi::Batterie;
    monterEnregistree(s,
                      {
                          { "Kick In", Instrument::KickDedans, -6.0, 0.0f, { cat::THWAKOR }, B },
                          { "Kick Out", Instrument::KickDehors, -4.0, 0.0f, {}, B },
                          { "Snare Top", Instrument::CaisseFantomes, -3.0, 0.0f, { cat::GATREL, cat::RESQUIN }, B },
                          { "Snare Bottom", Instrument::CaisseDessous, -11.0, 0.0f, {}, B },
                          { "Hats", Instrument::Charley, -10.0, -0.3f, {}, B },
                          { "Tom 1", Instrument::TomAigu, -5.0, -0.25f, { cat::GATREL }, B },
                          { "Tom 2", Instrument::TomMedium, -5.0, 0.1f, { cat::GATREL }, B },
                          { "Floor Tom", Instrument::TomBasse, -5.0, 0.35f, { cat::GATREL }, B },
                          { "OH L", Instrument::OverheadGauche, -9.0, -0.8f, {}, B },
                          { "OH R", Instrument::OverheadDroit, -9.0, 0.8f, {}, B },
                          { "Room", Instrument::Piece, -12.0, 0.0f, {}, B },
                          { "Drum Bus", Instrument::Kick, 0.0, 0.0f, {}, Envoi::BusBatterie }, // no source of its own
                          { "Bass DI", Instrument::BasseJouee, -6.0, 0.0f, { cat::FULGRIN } },
                          { "Bass Amp", Instrument::BasseAmpli, -4.0, 0.0f, { cat::RESQUIN } },
                          { "Gtr L", Instrument::GuitareSections, -5.0, -0.8f, { cat::DROVANK } },
                          { "Gtr R", Instrument::GuitareSections, -5.0, 0.8f, { cat::SHIVREL } },
                          { "Ac Gtr", Instrument::Guitare, -10.0, 0.3f, { cat::RESQUIN } },
                          { "Keys", Instrument::Nappe, -12.0, -0.3f, {} },
                          { "Pad", Instrument::Nappe, -12.0, 0.0f, { cat::WARMUND, cat::SPANVEL } },
                          { "Perc", Instrument::Charley, -15.0, 0.4f, {} },
                          { "Lead Vox", Instrument::VoixPhrases, -1.0, 0.0f, CHAINE_VOIX },
                          { "Vox Dbl", Instrument::VoixPhrases, -11.0, 0.0f, { cat::LUMBREL } },
                          { "BV 1", Instrument::Choeur, -7.0, -0.4f, { cat::PITROV } },
                          { "BV 2", Instrument::Choeur, -8.0, 0.4f, { cat::PITROV } },
                      },
                      options);
}

} // namespace studio
