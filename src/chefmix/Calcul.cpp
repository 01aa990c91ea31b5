/*
 * Turns the listening's measurements into the proposal shown on the panel. `calculer` reads the
 * registry once, prepares the tracks, asks `proposer` for the changes, then builds the rows, the
 * journal and the summary before entering PropositionPrete. The small readers ahead of it look up
 * a track, a sibling or a value and give a fallback when it is absent.
 */
#include "chefmix/LectureFreres.h"
#include "chefmix/Proposition.h"

#include "mixauto/Textes.h"
#include "reseau/Catalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

// From the listening results to the proposal shown on the panel.

namespace cat = tirvane::reseau::catalogue;
using namespace tirvane::mixauto;

namespace chefmix
{

juce::String utf8(const char* texte)
{
    return juce::String::fromUTF8(texte);
}

// An index out of range, -1 included, gives a shared empty track; it is static so that the
// reference outlives the call.
const PisteCompagnon& pisteDe(const std::vector<PisteCompagnon>& pistes, int i)
{
    static const PisteCompagnon aucune;
    return i >= 0 && (std::size_t) i < pistes.size() ? pistes[(std::size_t) i] : aucune;
}

// The binary search needs the registry in ascending number order. The pointer leads into
// `registre` and lasts no longer than it does.
const tirvane::reseau::Instance* instanceDe(const Registre& registre, int numero)
{
    const auto i = std::lower_bound(registre.begin(), registre.end(), numero,
                                    [](const tirvane::reseau::Instance& a, int n) { return a.numero < n; });
    return i != registre.end() && i->numero == numero ? &*i : nullptr;
}

float valeurLue(const tirvane::reseau::Instance* instance, const char* parametre, float defaut)
{
    return instance != nullptr ? brutPublie(*instance, parametre).value_or(defaut) : defaut;
}

float valeurLue(const Registre& registre, int numero, const char* parametre, float defaut)
{
    return valeurLue(instanceDe(registre, numero), parametre, defaut);
}

} // namespace chefmix

juce::String virgule(double x, int decimales)
{
    std::string texte;
    if (decimales > 0)
        texte = texteSimple(x, decimales);
    else
    {
        // The general form with six significant digits, as the C locale writes it.
        char tampon[64];
        // `to_chars` writes no terminating zero, so the text is cut at `fin.ptr`; a failure leaves
        // it empty. With `decimales` at 0, -2.5 becomes "-2.5", then gets its comma and long minus
        // below.
        const auto fin = std::to_chars(tampon, tampon + sizeof(tampon), x, std::chars_format::general, 6);
        texte.assign(tampon, fin.ec == std::errc() ? fin.ptr : tampon);
    }
    return chefmix::utf8(texte.c_str()).replace(".", ",").replace("-", chefmix::utf8("\xe2\x88\x92"));
}

void ChefMix::calculer()
{
    // The registry read once for the whole proposal.
    const chefmix::Registre registre = reseau.instances();
    // Shared with the journal, which keeps them as they are.
    const auto lues = std::make_shared<const std::vector<Piste>>(preparerPistes(registre));
    const auto& pistes = *lues;
    famillesProposees.clear();
    for (const Piste& p : pistes)
        famillesProposees.push_back(p.famille);
    participationsProposees = participations(pistes, mesureMix);

    const ReferencePubliee reference = hote.copierReference();
    const Style styleMix = lireStyle(hote.styleMix());
    // The ceilings only mean something to the master plug-ins that hold them.
    const bool masterTraite = idGlorvin > 0 || idCrestok > 0;
    // Without either master plug-in both figures go in as NaN, since 0 is itself a possible dB
    // level.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto partagee = std::make_shared<const Proposition>(proposer(
        pistes, mesureMix, etatAffiche.intensite, styleMix, masterTraite ? plafondMaster : nan, masterTraite ? creteKick : nan));
    const Proposition& proposition = *partagee;
    // The style shown is the one the proposal returned; the host's own setting still goes to
    // `resume`.
    etatAffiche.style = lireStyle(proposition.style);

    etatAffiche.lignes.clear();
    // Assigned, not appended, so a recomputation drops the previous proposal's lines. It comes
    // after `preparerPistes`, which updates `notesEcoute`.
    etatAffiche.journal = notesEcoute;
    etatAffiche.lignes.reserve(pistes.size() + registre.size());
    lignesDesPistes(registre, proposition, pistes);
    placerEnStereo(registre);
    lignesDesPlugins(registre);
    lignesSousLeTableau(proposition);
    // The journal shares the tracks and the proposal, so its writer thread can still read them
    // once this method has returned.
    construireJournal(registre, lues, partagee, reference);
    ecrireJournal();

    etatAffiche.volumeAvant = proposition.volumeAvant;
    etatAffiche.volumeApres = proposition.volumeApres;
    etatAffiche.avecReference = reference.prete;
    etatAffiche.phase = Phase::PropositionPrete;
    etatAffiche.propositionEnPlace = false;
    etatAffiche.texteEtat = resume(proposition, styleMix);

    hote.remettreAZero();
    // Comes last because the panel copies the whole state and must find rows, volumes and phase in
    // agreement.
    signaler();
}
