#include "chefmix/ChefMix.h"
#include "chefmix/Retours.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

// The listening pass on the tick: the host starts, the mix is heard as it
// is, then with the master neutral and the siblings in their roles, then
// each track alone; the solos are released, the master put back, and the
// siblings' own listenings waited for.

namespace cat = tirvane::reseau::catalogue;
using tirvane::reseau::objet;

namespace
{
// The host has this long to start playing once the companion said it did.
constexpr double DEMARRAGE_MAX_MS = 5000.0;

juce::String texteSilence()
{
    return juce::String::fromUTF8("Le mix est silencieux à cet endroit : place le cycle sur un passage qui joue.");
}

} // namespace

void ChefMix::pasAttenteLecture(double maintenant)
{
    if (hote.copierMesures().enLecture)
    {
        etatAffiche.phase = Phase::EcouteMixTelQuel;
        debutEtape = maintenant;
        remiseFaite = false;
        return;
    }
    if (maintenant - debutEtape > DEMARRAGE_MAX_MS)
        echec(juce::String::fromUTF8("La lecture ne démarre pas (Quendril ne reçoit pas de son)."));
}

void ChefMix::pasEcouteMinutee(double maintenant)
{
    // The measurement restarts once the sound has settled, then runs its
    // whole length before it is read.
    if (! remiseFaite)
    {
        if (maintenant - debutEtape >= attenteAvantMesure * 1000.0)
        {
            hote.remettreAZero();
            remiseFaite = true;
            debutEtape = maintenant;
            ecouteDuSolo.fluxRemise = hote.positionFlux();
        }
        return;
    }
    // A track alone is heard until its siblings' readings are set against
    // the analyser's, or its level settles when it has none.
    if (etatAffiche.phase == Phase::EcoutePiste && curseur < ordre.size())
    {
        lireFreresDuSolo(ordre[curseur]);
        apparierSolo();
        if (! soloEntendu(maintenant - debutEtape))
            return;
    }
    else if (maintenant - debutEtape < dureeMesure * 1000.0)
        return;
    const auto publiees = hote.copierMesures();
    if (! publiees.enLecture)
    {
        echec(juce::String::fromUTF8("La lecture s'est arrêtée pendant l'écoute."));
        return;
    }
    const auto& m = publiees.morceau;
    const float total = (float) ordre.size();

    switch (etatAffiche.phase)
    {
        case Phase::EcouteMixTelQuel:
            if (! m.valide)
            {
                echec(texteSilence());
                return;
            }
            mixOrigine = m.lufs;
            masterAuRepos();
            reglerResquin();
            reglerRoles();
            etatAffiche.phase = Phase::EcouteMixEntier;
            etatAffiche.texteEtat = juce::String::fromUTF8("J'écoute le mix entier…");
            debutEtape = maintenant;
            remiseFaite = false;
            signaler();
            return;
        case Phase::EcouteMixEntier:
            mesureMix = m;
            etatAffiche.progression = (float) curseur / total;
            if (! m.valide)
            {
                echec(texteSilence());
                return;
            }
            break;
        case Phase::EcoutePiste:
        {
            // A silent track is kept too: its invalid measurement says so.
            const int piste = ordre[curseur++];
            mesuresPistes[(std::size_t) piste] = m;
            associerParLecoute(piste);
            finirLectureSolo(piste);
            etatAffiche.progression = (float) curseur / total;
            break;
        }
        case Phase::Repos:
        case Phase::AttenteLecture:
        case Phase::AttenteSolo:
        case Phase::AttenteSolosOff:
        case Phase::AttenteEcoutesPlugins:
        case Phase::PropositionPrete:
        case Phase::EcouteApres:
        case Phase::Compression:
        case Phase::Equilibre:
        case Phase::Couleur:
        case Phase::Niveau:
        case Phase::Multibande:
        case Phase::Colle:
        case Phase::Volume:
        case Phase::Verification:
        case Phase::Fini:
        default: return;
    }
    soloSuivant();
}

void ChefMix::soloSuivant()
{
    if (curseur < ordre.size())
    {
        const auto& piste = pistesCompagnon[(std::size_t) ordre[curseur]];
        const auto nom = piste.nom;
        etatAffiche.phase = Phase::AttenteSolo;
        etatAffiche.texteEtat = juce::String::fromUTF8("J'écoute « ") + nom + juce::String::fromUTF8("» seule (")
                                + juce::String((int) curseur + 1) + " / " + juce::String((int) ordre.size()) + ")";
        demander(objet({ { cat::CLE_TYPE, cat::SOLO },
                         { cat::CLE_PISTE, piste.piste },
                         { cat::CLE_ETAT, true },
                         { cat::CLE_SEUL, true } }),
                 cat::SOLO, 0, [this, nom](const chefmix::ReponseCompagnon& reponse) { surSolo(reponse, nom); });
        signaler();
        return;
    }
    etatAffiche.phase = Phase::AttenteSolosOff;
    etatAffiche.texteEtat = juce::String::fromUTF8("J'ai tout écouté : je calcule…");
    demander(objet({ { cat::CLE_TYPE, cat::SOLOS_OFF } }), cat::SOLOS_OFF, 0,
             [this](const chefmix::ReponseCompagnon& reponse) { surSolosOff(reponse); });
    signaler();
}

void ChefMix::surSolo(const chefmix::ReponseCompagnon& reponse, const juce::String& nom)
{
    if (reponse.ok)
    {
        etatAffiche.phase = Phase::EcoutePiste;
        debutEtape = hote.horloge().maintenantMs();
        remiseFaite = false;
        return;
    }
    if (tentativesSolo > 1)
    {
        echec(juce::String::fromUTF8("Tirvane Mix n'a pas pu mettre « ") + nom
              + juce::String::fromUTF8(" » en solo, même après avoir relu tes pistes : écoute arrêtée, tes solos ont "
                                       "été rendus. N'ouvre pas et ne ferme pas de pile de pistes pendant l'écoute."));
        return;
    }
    // The host's track list changed under the companion (a folder opened or
    // closed): everything goes back and the pass starts again from the list.
    ++tentativesSolo;
    echec(juce::String::fromUTF8("…"));
    etatAffiche.echoue = false;
    etatAffiche.texteEtat = juce::String::fromUTF8("Ta table de mixage a changé pendant l'écoute (une pile de pistes "
                                                   "ouverte ou fermée ?) : je relis tes pistes et je recommence…");
    startTimer(50);
    demander(objet({ { cat::CLE_TYPE, cat::INVENTAIRE } }), cat::INVENTAIRE, 0, [this](const chefmix::ReponseCompagnon&) { demarrerEcoute(); });
    signaler();
}

void ChefMix::surSolosOff(const chefmix::ReponseCompagnon& reponse)
{
    if (! reponse.ok)
        notesEcoute.add(juce::String::fromUTF8(
            "Attention : un solo n'a peut-être pas été relâché, vérifie les boutons S de ton logiciel."));
    renvoyer(masterSauve);
    masterSauve.clear();
    suivreEcoutesAmont();
    if (ecoutesEnCours())
    {
        etatAffiche.phase = Phase::AttenteEcoutesPlugins;
        etatAffiche.texteEtat = juce::String::fromUTF8("Pitrov, Hushven et Gatrel finissent d'écouter tes pistes…");
        signaler();
        return;
    }
    finirEcoute();
}

void ChefMix::pasAttenteEcoutesPlugins(double)
{
    suivreEcoutesAmont();
    if (! ecoutesEnCours())
        finirEcoute();
}

bool ChefMix::ecoutesEnCours()
{
    // Copied first: asking may file a finished answer.
    std::vector<int> numeros;
    for (const auto& entree : demandes)
        numeros.push_back(entree.first);
    for (const int numero : numeros)
        if (etatEcoute(numero) == EcouteEnCours)
            return true;
    return ! enAttente.empty();
}

void ChefMix::finirEcoute()
{
    mesurerAuLongCours();
    if (valeursNonSauvees() > 0)
        notesEcoute.add(chefmix::nonSauvesEcoute(valeursNonSauvees()));
    calculer();
}
