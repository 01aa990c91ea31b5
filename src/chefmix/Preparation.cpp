#include "chefmix/Proposition.h"

#include "reseau/Catalogue.h"

#include <algorithm>
#include <cmath>

// The tracks as the proposal engine takes them: names, fader, solo, the
// family checked against the solo or chosen by the user, and what the
// track's volume-and-EQ sibling reports.

namespace cat = tirvane::reseau::catalogue;
using namespace tirvane::mixauto;

namespace
{

// A solo quieter than this was not heard.
constexpr double LUFS_SOLO_MIN = -60.0;
// Gain range without a sibling: down to silence, up to the fader's top
// (chefmix::FADER_HAUT).
constexpr double FADER_PLANCHER = -60.0, FADER_BAS_MAX = -40.0;
// The sibling's volume range.
constexpr double VOLUME_BAS = -48.0, VOLUME_HAUT = 12.0;

// Where the engine's EQ model puts each band, and how far off a band may
// sit and still be read as that band.
constexpr float COUPE_BAS_ACTIVE = 20.5f;
constexpr float BOUE_HZ = 300.0f, BOUE_ECART = 60.0f;
constexpr float PRESENCE_HZ = 3500.0f, PRESENCE_ECART = 700.0f;
constexpr float AIR_HZ = 10000.0f, AIR_ECART = 2000.0f;

// The stacks line among the listening notes; a recompute replaces it.
constexpr const char* DEBUT_PILES = "Piles de pistes reconnues, réglées une seule fois (sinon double correction) : ";

// The kit's families: the balance reads them on the kick, snare and hats
// channels, so a tom heavy in the lows or a room with little top is still
// balanced as the drums it is.
bool duKit(Famille f)
{
    return f == Famille::Kick || f == Famille::CaisseClaire || f == Famille::Charley || f == Famille::Batterie;
}

} // namespace

namespace chefmix
{

// A drum is never moved by its solo; a bass or sub with no low end and every
// "autre" are placed again by their zones.
Famille familleSelonSpectre(Famille devinee, const tirvane::Mesures& solo)
{
    if (devinee == Famille::BusSortie || duKit(devinee) || ! solo.valide || ! solo.bandesValides)
        return devinee;
    const double* z = solo.bandes;
    const double bas = std::max(z[0], z[1]);
    const bool grave = devinee == Famille::Basse || devinee == Famille::Sub;
    const bool douteuse = (grave && bas < -12.0) || devinee == Famille::Autre;
    if (! douteuse)
        return devinee;
    if (z[0] > -3.0)
        return Famille::Sub;
    if (bas > -4.0)
        return Famille::Basse;
    if (z[4] > -5.0 || z[5] > -8.0)
        return Famille::Charley;
    return Famille::Autre;
}

EqPiste eqLue(const Registre& registre, int numero)
{
    return eqLue(instanceDe(registre, numero));
}

EqPiste eqLue(const tirvane::reseau::Instance* instance)
{
    const auto lue = [instance](const char* id, float defaut) { return valeurLue(instance, id, defaut); };
    // A band elsewhere than where the model puts it is not that band: it reads 0, its gain unread.
    const auto bande = [&lue](const char* frequence, float defaut, float centre, float ecart, const char* gain) {
        return std::fabs(lue(frequence, defaut) - centre) < ecart ? lue(gain, 0.0f) : 0.0f;
    };
    EqPiste eq;
    const float coupe = lue("coupeBas", 20.0f);
    eq.coupeBas = coupe > COUPE_BAS_ACTIVE ? coupe : 0.0f;
    eq.boue = bande("cloche1Freq", 250.0f, BOUE_HZ, BOUE_ECART, "cloche1Gain");
    eq.presence = bande("cloche2Freq", 1000.0f, PRESENCE_HZ, PRESENCE_ECART, "cloche2Gain");
    eq.air = bande("aiguFreq", 8000.0f, AIR_HZ, AIR_ECART, "aiguGain");
    return eq;
}

} // namespace chefmix

EqPiste ChefMix::eqLue(int numero) const
{
    return chefmix::eqLue(reseau.instances(), numero);
}

std::vector<Piste> ChefMix::preparerPistes()
{
    return preparerPistes(reseau.instances());
}

std::vector<Piste> ChefMix::preparerPistes(const chefmix::Registre& registre)
{
    std::vector<Piste> pistes;
    pistes.reserve(pistesCompagnon.size());
    for (int i = 0; i < (int) pistesCompagnon.size(); ++i)
    {
        const auto& entree = pistesCompagnon[(std::size_t) i];
        Piste p;
        p.nom = entree.nom.toStdString();
        p.nomComplet = nomComplet(registre, i).toStdString();
        p.fader = entree.db;
        if ((std::size_t) i < mesuresPistes.size())
            p.mesures = mesuresPistes[(std::size_t) i];
        if (p.mesures.lufs < LUFS_SOLO_MIN)
            p.mesures.valide = false;

        p.famille = chefmix::familleSelonSpectre(familleDuNom(p.nomComplet.empty() ? p.nom : p.nomComplet), p.mesures);
        p.plageBas = std::max(FADER_PLANCHER - p.fader, FADER_BAS_MAX);
        p.plageHaut = chefmix::FADER_HAUT - p.fader;

        if (const auto it = associations.find(i); it != associations.end())
        {
            const auto* frere = chefmix::instanceDe(registre, it->second);
            p.nuvorel = true;
            p.eqActuel = chefmix::eqLue(frere);
            p.volume = chefmix::valeurLue(frere, "volume", 0.0f);
            p.compActif = chefmix::valeurLue(frere, "compActif", 0.0f) > 0.5f;
            p.plageBas = VOLUME_BAS - p.volume;
            p.plageHaut = VOLUME_HAUT - p.volume;
            // The user's choice in the menu outweighs the name and the spectrum.
            if (const auto choisie = familleDuMenu(chefmix::valeurLue(frere, cat::CLE_INSTRUMENT, 0.0f)))
            {
                p.famille = *choisie;
                p.instrumentForce = true;
            }
        }
        // A track the user pulled down stays where it is, and so does one
        // whose fader level could not be read when the fader is all it has.
        if (entree.fader == chefmix::PisteCompagnon::Fader::Illisible ? ! p.nuvorel : ! entree.faderReglable())
            p.plageBas = p.plageHaut = 0.0;
        pistes.push_back(std::move(p));
    }

    famillesPistes.clear();
    for (const Piste& p : pistes)
        famillesPistes.push_back(p.famille);
    noterPiles(chefmix::reconnaitrePiles(pistes));
    return pistes;
}

void ChefMix::noterPiles(const std::vector<juce::String>& piles)
{
    const juce::String debut = chefmix::utf8(DEBUT_PILES);
    int ancienne = -1;
    for (int k = 0; k < notesEcoute.size() && ancienne < 0; ++k)
        if (notesEcoute[k].startsWith(debut))
            ancienne = k;
    if (piles.empty())
    {
        notesEcoute.remove(ancienne);
        return;
    }
    juce::StringArray liste;
    for (const auto& note : piles)
        liste.add(note);
    const juce::String ligne = debut + liste.joinIntoString(", ") + ".";
    // Replaced where it stands: recomputing the proposal shows it once.
    if (ancienne >= 0)
        notesEcoute.set(ancienne, ligne);
    else
        notesEcoute.add(ligne);
}
