#include "chefmix/ChefMix.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

// The start of a listening pass: the companion re-reads the tracks, the
// conductor picks the tracks to solo and the siblings of the master, forgets
// the last run and has the host play.

namespace cat = tirvane::reseau::catalogue;
using tirvane::reseau::objet;

namespace
{
using Instances = std::vector<tirvane::reseau::Instance>;

// The first of a product on the master; else the only one connected, when
// `seulSinon`; else 0.
int surLeMaster(const Instances& liste, const char* produit, bool nomRequis, bool seulSinon)
{
    int trouve = 0, nombre = 0, seul = 0;
    for (const auto& instance : liste)
    {
        if (instance.plugin != produit)
            continue;
        ++nombre;
        seul = instance.numero;
        if (trouve == 0 && (! nomRequis || instance.piste.isNotEmpty()) && estLeMaster(instance.piste))
            trouve = instance.numero;
    }
    if (trouve == 0 && seulSinon && nombre == 1)
        return seul;
    return trouve;
}

// A track is listened to unless its fader is all the way down or it is a
// bus, a group or the output.
bool aEcouter(const chefmix::PisteCompagnon& piste)
{
    return piste.audible() && ! tirvane::mixauto::horsMix(piste.nom.toStdString());
}
} // namespace

void ChefMix::demander(juce::var message, const char* requete, int reglages, Suite suite)
{
    const auto* r = cat::requete(requete);
    jassert(r != nullptr);
    envoyer(std::move(message), r->reponse, cat::delaiMs(*r, reglages) / 1000.0);
    if (etatAffiche.attenteReponse)
        suiteReponse = std::move(suite);
}

void ChefMix::lancer()
{
    if (etatAffiche.attenteReponse
        || (etatAffiche.phase != Phase::Repos && etatAffiche.phase != Phase::PropositionPrete))
        return;
    tentativesSolo = 0;
    // Counted over the whole run, the passes restarted after a refused solo
    // included.
    valeursPerdues.clear();
    if (compagnon() == 0)
    {
        echec(juce::String::fromUTF8(
            "Lance d'abord Tirvane Mix : c'est lui qui pilote les faders et les solos de ton logiciel."));
        return;
    }
    etatAffiche.echoue = false;
    etatAffiche.texteEtat =
        juce::String::fromUTF8("Je relis tes pistes (comme elles sont maintenant dans ta table de mixage)…");
    startTimer(50);
    demander(objet({ { cat::CLE_TYPE, cat::INVENTAIRE } }), cat::INVENTAIRE, 0, [this](const chefmix::ReponseCompagnon&) { demarrerEcoute(); });
    signaler();
}

void ChefMix::demarrerEcoute()
{
    const int numeroCompagnon = compagnon();
    if (numeroCompagnon == 0)
    {
        echec(juce::String::fromUTF8("Tirvane Mix n'est plus branché."));
        return;
    }
    chefmix::ListePistes lues;
    if (const auto c = reseau.instance(numeroCompagnon))
        lues = chefmix::lirePistes(c->dernierMessage.getProperty(cat::CLE_PISTES, {}));
    // Refused before anything is set: a request for one of two tracks with
    // the same id would move the other.
    if (lues.refus.isNotEmpty())
    {
        pistesCompagnon.clear();
        echec(lues.refus);
        return;
    }
    pistesCompagnon = std::move(lues.pistes);
    if (pistesCompagnon.empty())
    {
        echec(juce::String::fromUTF8("Tirvane Mix n'a pas encore lu tes pistes : attends quelques secondes."));
        return;
    }

    ordre.clear();
    mesuresPistes.assign(pistesCompagnon.size(), tirvane::Mesures {});
    lecturesSolo.clear();
    ecouteDuSolo = {};
    parcours.clear();
    for (std::size_t i = 0; i < pistesCompagnon.size(); ++i)
        if (aEcouter(pistesCompagnon[i]))
            ordre.push_back((int) i);
    if (ordre.empty())
    {
        echec(juce::String::fromUTF8("Aucune piste à écouter."));
        return;
    }

    // What an earlier run left on the tracks goes back first; what cannot,
    // this run will say.
    if (! originaux.empty())
    {
        renvoyer(originaux);
        originaux.clear();
        appliques.clear();
    }
    trouverMaster();

    notesEcoute = lues.notes;
    demandes.clear();
    resultatsEcoutes.clear();
    instrumentParId.clear();
    ecoutesAmont.clear();
    amontFinis.clear();
    enAttente.clear();
    avalDemandes.clear();
    instantaneAvant.clear();
    instantaneApres.clear();
    envoisApplication.clear();
    masterSauve.clear();
    journalProposition.reset();
    fadersBouges = false;
    mixOrigine = std::numeric_limits<double>::quiet_NaN();
    hote.annulerGainSortie();
    const auto intensite = etatAffiche.intensite;
    etatAffiche = Etat {};
    etatAffiche.intensite = intensite;
    etatAffiche.nbNuvorel = (int) associations.size();
    etatAffiche.aGlorvin = idGlorvin > 0;
    etatAffiche.aCrestok = idCrestok > 0;
    etatAffiche.aNuvorelMaster = idNuvorelMaster > 0;
    etatAffiche.aSpanvel = idSpanvel > 0;

    etatAffiche.phase = Phase::AttenteLecture;
    etatAffiche.texteEtat = juce::String::fromUTF8("Je lance la lecture…");
    curseur = 0;
    startTimer(50);
    demander(objet({ { cat::CLE_TYPE, cat::LECTURE }, { cat::CLE_ETAT, true } }), cat::LECTURE, 0,
             [this](const chefmix::ReponseCompagnon& reponse)
             {
                 if (! reponse.ok)
                 {
                     echec(juce::String::fromUTF8("Ton logiciel ne lance pas la lecture."));
                     return;
                 }
                 if (! reponse.cycle)
                     notesEcoute.add(juce::String::fromUTF8(
                         "Le cycle n'était pas allumé : chaque piste a été écoutée à un autre endroit du morceau. "
                         "Pour une proposition plus juste, mets le cycle sur ton refrain ou ton drop."));
                 etatAffiche.texteEtat = juce::String::fromUTF8("J'écoute ton mix tel qu'il est…");
                 etatAffiche.phase = Phase::AttenteLecture;
                 debutEtape = hote.horloge().maintenantMs();
             });
    signaler();
}

void ChefMix::trouverMaster()
{
    const auto liste = reseau.instances();
    idGlorvin = surLeMaster(liste, cat::GLORVIN, false, true);
    idCrestok = surLeMaster(liste, cat::CRESTOK, false, true);
    idNuvorelMaster = surLeMaster(liste, cat::NUVOREL, true, false);
    idSpanvel = surLeMaster(liste, cat::SPANVEL, true, false);
    associations = associer(cat::NUVOREL);
    resquinParPiste = associer(cat::RESQUIN);
    // Every track's volume-and-EQ sibling, matched by name or not yet.
    freresDuParcours.clear();
    for (const auto& instance : liste)
        if (instance.plugin == cat::NUVOREL && ! estLeMaster(instance.piste))
            freresDuParcours.push_back(instance.numero);

    // The multibands the conductor may set: the master's and the buses',
    // when still at their factory settings.
    idSplinorMaster = 0;
    splinorsARegler.clear();
    for (const auto& instance : liste)
    {
        if (instance.plugin != cat::SPLINOR || instance.role != cat::ROLE_PLUGIN || instance.piste.isEmpty())
            continue;
        if (estLeMaster(instance.piste))
        {
            if (idSplinorMaster == 0)
                idSplinorMaster = instance.numero;
        }
        else if (! tirvane::mixauto::horsMix(instance.piste.toStdString()))
            continue;
        if (! splinorDeLui(instance.numero))
            splinorsARegler.push_back(instance.numero);
    }
}
