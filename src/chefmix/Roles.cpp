#include "chefmix/Identifiants.h"
#include "chefmix/Freres.h"
#include "chefmix/Proposition.h"
#include "reseau/Catalogue.h"
#include "reseau/Message.h"

// Before the solos, the siblings are put where the listening needs them: the
// master chain neutral, the resonance siblings by family, every other track
// sibling in its listening role. Nothing is set whose value before could not
// be saved, so a cancel or a failure puts every one of them back.

using tirvane::mixauto::Famille;
namespace catalogue = tirvane::reseau::catalogue;

namespace
{

using chefmix::estVoix;

juce::StringArray idsDe(const std::vector<std::pair<juce::String, float>>& reglages)
{
    juce::StringArray ids;
    for (const auto& r : reglages)
        ids.add(r.first);
    return ids;
}

juce::String note(const juce::String& produit, const juce::String& piste)
{
    return chefmix::surLaPiste(produit, piste) + chefmix::utf8(" : déjà réglé par toi, pas touché.");
}

} // namespace

juce::String ChefMix::pisteSignalee(const std::vector<tirvane::reseau::Instance>& liste, int numero)
{
    for (const auto& instance : liste)
        if (instance.numero == numero)
            return instance.piste;
    return {};
}

void ChefMix::masterAuRepos()
{
    oublierNonSauvees();
    masterSauve.clear();
    sauver(masterSauve, idGlorvin, chefmix::ids::liste(chefmix::ids::GLORVIN));
    sauver(masterSauve, idCrestok, chefmix::ids::liste(chefmix::ids::CRESTOK));
    sauver(masterSauve, idSplinorMaster, { "mix" });
    sauver(masterSauve, idSpanvel, chefmix::ids::liste(chefmix::ids::LARGEURS_SPANVEL));
    sauver(masterSauve, idNuvorelMaster, chefmix::ids::liste(chefmix::ids::GAINS_NUVOREL_MASTER));

    // Not recorded in `appliques`: the master gets its own values back when
    // the solos end. A value that could not be saved stays as it is.
    std::vector<std::pair<int, const char*>> neutres = {
        { idGlorvin, "mix" }, { idCrestok, "entree" }, { idCrestok, "delta" }, { idSplinorMaster, "mix" }
    };
    // The width and the EQ of the master too: a track's solo is then what
    // its siblings hear before the master, as the correction rounds read them.
    for (const char* id : chefmix::ids::LARGEURS_SPANVEL)
        neutres.emplace_back(idSpanvel, id);
    for (const char* id : chefmix::ids::GAINS_NUVOREL_MASTER)
        neutres.emplace_back(idNuvorelMaster, id);
    for (const auto& [numero, id] : neutres)
    {
        if (numero <= 0)
            continue;
        if (tient(masterSauve, numero, id))
            reseau.reglerBrut(numero, id, 0.0f);
        else
            noterNonSauvee(numero, id);
    }
}

void ChefMix::reglerSauve(int numero, const juce::String& parametre, float valeur)
{
    if (numero <= 0 || !std::isfinite(valeur))
        return;
    if (!tient(originaux, numero, parametre))
    {
        noterNonSauvee(numero, parametre);
        return;
    }
    reseau.reglerBrut(numero, parametre, valeur);
    appliques.push_back({ numero, parametre, valeur });
}

void ChefMix::reglerResquin()
{
    appliques.clear();
    const auto liste = reseau.instances();
    const auto menus = menusDesPistes(liste);

    for (const auto& [piste, numero] : resquinParPiste)
    {
        sauver(originaux, numero, chefmix::ids::liste(chefmix::ids::RESQUIN));
        if (!tient(originaux, numero))
            continue;
        auto nom = nomComplet(liste, piste);
        if (nom.isEmpty())
            nom = chefmix::pisteDe(pistesCompagnon, piste).nom;
        const auto famille = familleChoisie(menus, pisteSignalee(liste, numero), tirvane::mixauto::familleDuNom(nom.toStdString()));
        for (const auto& [id, valeur] : roleResquin(famille).reglages)
            reglerSauve(numero, id, valeur);
    }

    int regles = 0;
    for (const auto& entree : resquinParPiste)
        regles += tient(appliques, entree.second) ? 1 : 0;
    etatAffiche.nbResquin = regles;
}

void ChefMix::reglerRoles()
{
    lumbrelsVoix.clear();
    sibraksVoix.clear();
    const auto liste = reseau.instances();
    const auto menus = menusDesPistes(liste);
    const auto familleDe = [&menus](const juce::String& piste) {
        return familleChoisie(menus, piste, tirvane::mixauto::familleDuNom(piste.toStdString()));
    };
    const auto surUnePiste = [](const tirvane::reseau::Instance& instance) {
        return instance.role == catalogue::ROLE_PLUGIN && instance.piste.isNotEmpty() && !estLeMaster(instance.piste)
               && !tirvane::mixauto::horsMix(instance.piste.toStdString());
    };
    const auto instrument = [](const juce::String& texte) {
        return tirvane::reseau::objet({ { catalogue::CLE_INSTRUMENT, texte } });
    };

    // The denoisers of the voices listen first: the other listeners of their
    // track wait for the cleaned signal.
    std::map<juce::String, int> debruiteurs;
    for (const auto& instance : liste)
        if (instance.plugin == catalogue::HUSHVEN && surUnePiste(instance) && estVoix(familleDe(instance.piste))
            && !debruiteurDeLui(instance.numero))
            debruiteurs[instance.piste] = instance.numero;

    int compte = 0;
    for (const auto& instance : liste)
    {
        const int n = instance.numero;
        const auto& produit = instance.plugin;
        if (n == idGlorvin || n == idCrestok || n == idSpanvel || !surUnePiste(instance))
            continue;
        if (std::any_of(std::begin(catalogue::EFFETS_CREATIFS), std::end(catalogue::EFFETS_CREATIFS),
                        [&](const char* effet) { return produit == effet; }))
            continue;
        const auto famille = familleDe(instance.piste);
        if (famille == Famille::BusSortie)
            continue;

        if (produit == catalogue::PITROV)
        {
            if (estVoix(famille))
                demanderEcoute(n, instrument(catalogue::INSTRUMENT_VOIX));
            continue;
        }
        if ((produit == catalogue::GATREL && gatrelDeLui(n)) || (produit == catalogue::HUSHVEN && debruiteurDeLui(n))
            || (produit == catalogue::SPLINOR && splinorDeLui(n)))
        {
            notesEcoute.add(note(produit, instance.piste));
            continue;
        }
        if (estVoix(famille) && produit == catalogue::LUMBREL)
            lumbrelsVoix.push_back(n);
        if (estVoix(famille) && produit == catalogue::SIBRAK)
            sibraksVoix.push_back(n);

        const auto role = roleDEcoute(produit, famille, etatAffiche.intensite,
                                      tirvane::mixauto::estUnTom(instance.piste.toStdString()));
        if (role.reglages.empty())
            continue;

        // Every value of the preset must be saved, or none is set.
        bool sauvable = true;
        for (const auto& r : role.reglages)
            sauvable = sauvable
                       && (tient(originaux, n, r.first) || std::isfinite(brut(n, r.first, std::numeric_limits<float>::quiet_NaN())));
        if (!sauvable)
            continue;
        sauver(originaux, n, idsDe(role.reglages));
        for (const auto& [id, valeur] : role.reglages)
            reglerSauve(n, id, valeur);

        if (role.instrument.isNotEmpty())
        {
            instrumentParId[n] = role.instrument;
            const auto d = debruiteurs.find(instance.piste);
            if (d != debruiteurs.end())
                enAttente[n] = d->second;
            else
                demanderEcoute(n, instrument(role.instrument));
        }
        ++compte;
        const auto d = debruiteurs.find(instance.piste);
        if (produit == catalogue::HUSHVEN && d != debruiteurs.end() && d->second == n)
        {
            demanderEcoute(n, instrument(catalogue::INSTRUMENT_VOIX));
            ecoutesAmont.push_back(n);
        }
    }

    // A denoiser that was not set does not listen: nobody waits for it.
    for (auto it = enAttente.begin(); it != enAttente.end();)
    {
        if (std::find(ecoutesAmont.begin(), ecoutesAmont.end(), it->second) != ecoutesAmont.end())
        {
            ++it;
            continue;
        }
        demanderEcoute(it->first, instrument(instrumentParId[it->first]));
        it = enAttente.erase(it);
    }
    etatAffiche.nbRoles = compte;
}
