/*
 * Forwards the conductor's calls to the processor and the server. Measurements and reference come
 * back as copies, so the caller holds no lock while using them. The settings are separate atomic
 * reads, so two successive calls may straddle a change.
 */
#include "processeur/HoteChef.h"

#include "processeur/VirlondeProcessor.h"
#include "reseau/Chef.h"

#include <cmath>

MesuresPubliees HoteProcesseur::copierMesures() const
{
    // One publication is copied and all the fields come from it, so the whole-piece and live
    // measurements belong together.
    const auto publication = processeur.copierPublication();
    return { publication.morceauPublie, publication.directPublie, publication.enLecture, publication.dureeAnalysee,
             publication.finFenetreDirect };
}

ReferencePubliee HoteProcesseur::copierReference() const
{
    // This is the lock conclure holds while storing, so the state and the measurements agree.
    // Unless the state is prete, mesures keeps its default value.
    const juce::ScopedLock verrou(processeur.verrouReference);
    ReferencePubliee copie;
    copie.prete = processeur.etatReference == EtatReference::prete;
    if (copie.prete)
        copie.mesures = processeur.mesuresReference;
    return copie;
}

int HoteProcesseur::styleMix() const { return processeur.styleMix.load(); }
float HoteProcesseur::cibleLufs() const { return processeur.cibleLufs.load(); }
bool HoteProcesseur::modeVoix() const { return processeur.modeVoix.load(); }
double HoteProcesseur::positionFlux() const { return processeur.secondesEcrites(); }
std::optional<double> HoteProcesseur::positionMorceau() const
{
    // Loaded once, so the value tested is the value returned. NaN or an infinity gives an empty
    // optional, while 0.0 is a valid position.
    const double position = processeur.positionMorceau.load();
    return std::isfinite(position) ? std::optional<double>(position) : std::nullopt;
}
void HoteProcesseur::remettreAZero() { processeur.demanderRemiseAZero(); }
void HoteProcesseur::annulerGainSortie() { processeur.gainSortieDb.store(0.0f); }
const tirvane::Horloge& HoteProcesseur::horloge() const { return processeur.horloge; }

std::vector<tirvane::reseau::Instance> ReseauChef::instances() const { return serveur.instances(); }

std::optional<tirvane::reseau::Instance> ReseauChef::instance(int numero) const { return serveur.instance(numero); }

std::optional<tirvane::reseau::Instance> ReseauChef::premierDuRole(const juce::String& role) const
{
    return serveur.premierDuRole(role);
}

tirvane::reseau::FinConnexion ReseauChef::finConnexion(int numero) const { return serveur.finConnexion(numero); }

void ReseauChef::envoyer(int numero, const juce::var& message) { serveur.envoyer(numero, message); }

void ReseauChef::reglerBrut(int numero, const juce::String& parametre, float valeur)
{
    serveur.reglerBrut(numero, parametre, valeur);
}

bool ReseauChef::vider(double delaiMaxMs) { return serveur.viderSortie(delaiMaxMs); }
