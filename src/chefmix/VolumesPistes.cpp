#include "chefmix/VolumesPistes.h"
#include "chefmix/Proposition.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double RELEVE_MS = 350.0;
// The sibling's volume range.
constexpr double VOLUME_MIN = -48.0, VOLUME_MAX = 12.0;
// Below this a track is taken as silent on the passage played.
constexpr double LUFS_AUDIBLE = -70.0;

ChefMix::Ligne& ligneDe(ChefMix& chef, int piste, int id, const juce::String& raison)
{
    auto& lignes = chef.etatAffiche.lignes;
    for (auto l = lignes.rbegin(); l != lignes.rend(); ++l)
        if (l->idNuvorel == id)
            return *l;

    const auto avant = std::find_if(lignes.begin(), lignes.end(), [](const ChefMix::Ligne& x) { return x.piste < 0; });
    return *lignes.insert(avant, ligneNuvorel(pisteDe(chef.pistesCompagnon, piste), id, chef.brut(id, "volume", 0.0f), raison));
}
} // namespace

namespace chefmix
{

bool releve(ChefMix& chef, double maintenant, double reposMs)
{
    if (maintenant - chef.dernierReleve < RELEVE_MS)
        return false;
    chef.dernierReleve = maintenant;
    return maintenant - chef.debutEtape >= reposMs;
}

std::optional<MesuresFrere> nouvelleMesure(const tirvane::reseau::Instance& instance, double secondes)
{
    auto m = dernieresMesures(instance);
    if (! m || ! m->lufs || ! (*m->lufs >= LUFS_AUDIBLE) || ! m->secondes || *m->secondes == secondes)
        return std::nullopt;
    return m;
}

ChefMix::Ligne* deplacerVolume(ChefMix& chef, int piste, int id, double ecart, const juce::String& raison)
{
    if (! chef.sauveAvant(id, "volume"))
        return nullptr;
    auto& l = ligneDe(chef, piste, id, raison);
    const double nouveau = std::clamp(l.apres + ecart, VOLUME_MIN, VOLUME_MAX);
    l.gain += nouveau - l.apres;
    l.apres = nouveau;
    chef.reglerApplication(id, "volume", (float) nouveau);
    return &l;
}

} // namespace chefmix
