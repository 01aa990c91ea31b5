#include "studio/Session.h"

#include "reseau/Catalogue.h"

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
        const bool brillante = variante.caisseBrillante && p.instrument == Instrument::CaisseClaire;
        const int id = s.ajouterPiste(p.nom, brillante ? Instrument::CaisseClaireBrillante : p.instrument, p.db).id;
        if (! variante.sansNuvorel.contains(p.nom))
            s.ajouterFrere(cat::NUVOREL, id);
        for (const char* produit : p.freres)
            s.ajouterFrere(produit, id);
    }
    if (master.freres)
        for (const char* produit : { cat::NUVOREL, cat::SPANVEL, cat::SPLINOR, cat::GLORVIN, cat::CRESTOK })
            if (master.colle || juce::String(produit) != cat::GLORVIN)
                s.ajouterFrere(produit, 0);
    s.brancherCompagnon();
    s.avancer(100.0);
}

} // namespace studio
