/*
 * Reads and moves the EQ bands of `BANDES_EQ` on a track's sibling. A band number is an index in
 * that table, and the two switches over row fields must keep its order. A band's gain comes from
 * the sibling's row when that holds a finite one, otherwise from what the sibling reports. Moves
 * go out through `reglerApplication`, so `bandeReglable` must be asked before `deplacerBande`.
 */
#include "chefmix/BandesEq.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using chefmix::BANDES_EQ;
using chefmix::BandeEq;

// The row field that holds a band's gain; NaN while the row holds none.
float gainDeLigne(const ChefMix::Ligne& l, int bande)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    switch (bande)
    {
        case 0: return l.graveGain;
        case 1: return l.cloche3Gain;
        case 2: return l.eqPresent ? l.eq.boue : nan;
        case 3: return l.eqPresent ? l.eq.presence : nan;
        default: return l.eqPresent ? l.eq.air : nan;
    }
}

// Hands back the `eq` fields without looking at `eqPresent`, so `eq` must be filled first, or a
// value nobody read would pass for the band's gain.
float& champDeLigne(ChefMix::Ligne& l, int bande)
{
    switch (bande)
    {
        case 0: return l.graveGain;
        case 1: return l.cloche3Gain;
        case 2: return l.eq.boue;
        case 3: return l.eq.presence;
        default: return l.eq.air;
    }
}

// The band's gain as the sibling reports it, when the band sits where the
// rounds put it; else 0.
float gainRapporte(const chefmix::Registre& registre, int numero, const BandeEq& b)
{
    // A frequency never published falls back on `f0`: the band then counts as in place.
    const float f = chefmix::valeurLue(registre, numero, b.frequence, b.f0);
    return std::abs(f - b.f0) <= b.tolerance ? chefmix::valeurLue(registre, numero, b.gain, 0.0f) : 0.0f;
}

// Nearest half dB, half-way away from zero.
float demiDb(double x) { return (float) (std::round(x * 2.0) / 2.0); }
} // namespace

namespace chefmix
{

int bandeDeZone(int zone)
{
    for (int j = 0; j < (int) BANDES_EQ.size(); ++j)
        if (BANDES_EQ[(std::size_t) j].zone == zone)
            return j;
    return -1;
}

bool bandeAutreParLUtilisateur(const Registre& registre, int id, int bande)
{
    const auto& b = BANDES_EQ[(std::size_t) bande];
    // Here the fallback is 0, so an unpublished frequency is not taken for a user's move. Band 1
    // (100 Hz, tolerance 15) is the user's at 120 but not at 110.
    const float f = valeurLue(registre, id, b.frequence, 0.0f);
    return std::abs(f) > 0.05f && std::abs(f - b.f0) > b.tolerance;
}

float gainActuel(const ChefMix& chef, const Registre& registre, int id, int bande)
{
    const auto& lignes = chef.etatAffiche.lignes;
    const auto derniere =
        std::find_if(lignes.rbegin(), lignes.rend(), [id](const ChefMix::Ligne& l) { return l.idNuvorel == id; });
    const float h = derniere != lignes.rend() ? gainDeLigne(*derniere, bande) : std::numeric_limits<float>::quiet_NaN();
    return std::isfinite(h) ? h : gainRapporte(registre, id, BANDES_EQ[(std::size_t) bande]);
}

bool bandeSauvee(ChefMix& chef, int id, int bande)
{
    const auto& b = BANDES_EQ[(std::size_t) bande];
    for (const char* parametre : { b.frequence, b.q, b.gain })
        if (parametre != nullptr && ! chef.instantaneAvant.tient(id, parametre))
            return false;
    return true;
}

bool bandeReglable(ChefMix& chef, int id, int bande)
{
    const auto& b = BANDES_EQ[(std::size_t) bande];
    return chef.sauvesAvant(id, { b.frequence, b.q, b.gain });
}

bool deplacerBande(ChefMix& chef, const Registre& registre, ChefMix::Ligne& ligne, int bande, double ecart)
{
    const auto& b = BANDES_EQ[(std::size_t) bande];
    const int id = ligne.idNuvorel;
    if (! ligne.eqPresent)
    {
        // All of `eq` is read, not just this band, because `eqPresent` makes its three gains count
        // at once.
        ligne.eq = eqLue(registre, id);
        ligne.eqPresent = true;
    }
    float& champ = champDeLigne(ligne, bande);
    const float actuel = std::isfinite(champ) ? champ : gainRapporte(registre, id, b);
    // Band 2 at 1.5 dB moved by 0.8 gives 2.3, rounds to 2.5 and is held at 2.0; asked again, it
    // stays at 2.0 and the method returns false.
    const float nouveau = std::clamp(demiDb(actuel + ecart), b.gainBas, b.gainHaut);
    if (std::abs(nouveau - actuel) < BUTEE)
        return false;
    chef.reglerApplication(id, b.frequence, b.f0);
    if (b.q != nullptr)
        chef.reglerApplication(id, b.q, b.facteurQ);
    if (! chef.reglerApplication(id, b.gain, nouveau))
        return false;
    // Written only after the gain went out, so the next reading starts from what was sent.
    champ = nouveau;
    return true;
}

} // namespace chefmix
