#include "chefmix/Proposition.h"

#include "mixauto/Proposition.h"
#include "reseau/Catalogue.h"

#include <algorithm>
#include <cmath>

// The colour and width round: the whole mix as the analyser hears it, in
// rounds of a few seconds. The master's width sibling brings the side level
// of its four bands toward what finished mixes show; the tracks' EQ bands
// bring the tonal zones toward their targets (CouleurPistes.cpp). The master
// EQ is set flat here and only moved by the verification round.

namespace cat = tirvane::reseau::catalogue;
using chefmix::utf8;

namespace
{

// Each width band listens to the zones it spans, weighted.
constexpr double POIDS_LARGEUR[4][tirvane::NB_BANDES] = {
    { 1, 1, 0, 0, 0, 0 },
    { 0, 0, 1, 0.3, 0, 0 },
    { 0, 0, 0, 0.7, 1, 0 },
    { 0, 0, 0, 0, 0, 1 },
};

// Side-to-mid level (dB) of each width band in finished mixes: the low band
// nearly mono, the others as learned.
double cibleLargeur(int bande)
{
    using tirvane::mixauto::EQUILIBRE_APPRIS;
    using tirvane::mixauto::NB_EQUILIBRE_APPRIS;
    return bande == 0 ? -28.5 : EQUILIBRE_APPRIS[NB_EQUILIBRE_APPRIS - 4 + bande];
}

const char* const ELARGIR[4] = { "elargir1", "elargir2", "elargir3", "elargir4" };
const char* const MONO[4] = { "mono1", "mono2", "mono3", "mono4" };
const char* const NOMS_BANDES_LARGEUR[4] = { "grave", "bas-médium", "médium", "aigu" };

// The mono amount a band may take: the low band all the way, the others a little.
float monoMax(int bande) { return bande == 0 ? 100.0f : 30.0f; }

// A measured side level further than this from its target is corrected.
constexpr double ECART_LARGEUR_DB = 1.5;
// Only this share of the gap is closed per round: the side level answers
// the width setting slowly and the zones overlap.
constexpr double PART_LARGEUR = 0.7;
// Width moves smaller than this (points) are not worth a message.
constexpr float PAS_LARGEUR_MIN = 3.0f;

constexpr int TOURS_COULEUR_MAX = 5;
constexpr int TOURS_ILLISIBLES_MAX = 3;

// The master EQ's bands set flat, in the order they are sent.
constexpr std::pair<const char*, float> EQ_MASTER_A_PLAT[] = {
    { "graveFreq", 55.0f },    { "graveGain", 0.0f },   { "cloche3Freq", 100.0f }, { "cloche3Q", 1.0f },
    { "cloche3Gain", 0.0f },   { "cloche1Freq", 300.0f }, { "cloche1Q", 0.8f },    { "cloche1Gain", 0.0f },
    { "cloche2Freq", 3500.0f }, { "cloche2Q", 0.8f },   { "cloche2Gain", 0.0f },   { "aiguFreq", 8000.0f },
    { "aiguGain", 0.0f },
};

constexpr std::pair<const char*, float> COUPES_LARGEUR[] = { { "coupe1", 120.0f }, { "coupe2", 800.0f }, { "coupe3", 5000.0f } };

// What the width sibling does to one band, in the words of the journal.
juce::String etatBande(float elargir, float mono)
{
    if (mono > 0.0f)
        return "mono " + juce::String((int) mono) + " %";
    if (elargir > 0.0f)
        return "+" + juce::String((int) elargir) + " %";
    return "intact";
}

juce::String gainSigne(float g) { return (g > 0.04f ? "+" : "") + virgule(g, 1); }

} // namespace

void ChefMix::demarrerCouleur()
{
    arretLecture = 0.0;
    gainsEqMaster.fill(0.0f);
    correctionsPistes = 0;
    if (idNuvorelMaster > 0)
        for (const auto& [id, valeur] : EQ_MASTER_A_PLAT)
            reglerApplication(idNuvorelMaster, id, valeur);
    if (idSpanvel > 0)
    {
        for (const auto& [id, valeur] : COUPES_LARGEUR)
            reglerApplication(idSpanvel, id, valeur);
        for (int b = 0; b < 4; ++b)
        {
            elargirSpanvel[(std::size_t) b] = brut(idSpanvel, ELARGIR[b], 0.0f);
            monoSpanvel[(std::size_t) b] = brut(idSpanvel, MONO[b], 0.0f);
        }
    }
    etatAffiche.phase = Phase::Couleur;
    etatAffiche.texteEtat = utf8("J'écoute la couleur et la largeur du mix entier…");
    tour = 0;
    debutEtape = hote.horloge().maintenantMs();
    signaler();
}

bool ChefMix::reglerLargeur(int bande, float elargir, float mono)
{
    if (bande < 0 || bande > 3)
        return false;
    const auto b = (std::size_t) bande;
    elargir = juce::jlimit(0.0f, 100.0f, elargir);
    mono = juce::jlimit(0.0f, monoMax(bande), mono);
    if (std::abs(elargir - elargirSpanvel[b]) < 1.0f && std::abs(mono - monoSpanvel[b]) < 1.0f)
        return false;
    // The band's state follows only what went out: an amount that could not
    // be sent stays as it was read.
    bool bouge = false;
    const auto regler = [&](const char* id, float valeur, float& tenu) {
        if (! reglerApplication(idSpanvel, id, valeur))
            return;
        bouge = bouge || std::abs(valeur - tenu) >= 1.0f;
        tenu = valeur;
    };
    regler(ELARGIR[bande], elargir, elargirSpanvel[b]);
    regler(MONO[bande], mono, monoSpanvel[b]);
    return bouge;
}

bool ChefMix::largeurReglable(int bande) const
{
    return bande >= 0 && bande < 4
           && (tient(instantaneAvant, idSpanvel, ELARGIR[bande]) || tient(instantaneAvant, idSpanvel, MONO[bande]));
}

namespace
{
// The widening and mono amount that bring a band's side level `x` dB closer
// (a part of the way), from its present ones; whole points.
std::pair<float, float> largeurVisee(int bande, double x, float elargir, float mono)
{
    const double w = (1.0 + elargir / 100.0) * (1.0 - mono / 100.0);
    const double visee = w * std::pow(10.0, PART_LARGEUR * x / 20.0);
    double e = 0.0, m = 0.0;
    // The low band is never widened: too narrow there only loses its mono.
    if (visee < 1.0)
        m = std::min((double) monoMax(bande), (1.0 - visee) * 100.0);
    else if (bande > 0)
        e = std::min(100.0, (visee - 1.0) * 100.0);
    return { (float) std::round(e), (float) std::round(m) };
}
} // namespace

void ChefMix::pasCouleur(double maintenant)
{
    if (maintenant - debutEtape < dureeTourDirect * 1000.0)
        return;
    const auto lue = releverDirect(maintenant);
    if (! lue)
        return;
    const tirvane::Mesures& m = *lue;
    if (! m.valide || ! m.bandesValides)
    {
        if (tour++ >= TOURS_ILLISIBLES_MAX)
            apresCouleur();
        return;
    }

    bool change = false;
    if (idSpanvel > 0 && m.lateralesValides)
        for (int b = 0; b < 4; ++b)
        {
            double den = 0.0, num = 0.0;
            for (int i = 0; i < tirvane::NB_BANDES; ++i)
            {
                const double p = std::pow(10.0, m.bandes[i] / 10.0) * POIDS_LARGEUR[b][i];
                den += p;
                num += p * std::pow(10.0, m.bandesLaterales[i] / 10.0);
            }
            if (den <= 0.0)
                continue;
            const double x = cibleLargeur(b) - 10.0 * std::log10(std::max(1e-30, num) / den);
            if (std::abs(x) < ECART_LARGEUR_DB)
                continue;
            const auto i = (std::size_t) b;
            const auto [e, mono] = largeurVisee(b, x, elargirSpanvel[i], monoSpanvel[i]);
            if (std::abs(e - elargirSpanvel[i]) < PAS_LARGEUR_MIN && std::abs(mono - monoSpanvel[i]) < PAS_LARGEUR_MIN)
                continue;
            change = reglerLargeur(b, e, mono) || change;
        }
    change = corrigerCouleurPistes(m, false) || change;

    const int fait = tour++;
    if (change && fait < TOURS_COULEUR_MAX)
    {
        etatAffiche.texteEtat =
            utf8("Je règle la couleur et la largeur du mix entier (tour ") + juce::String(tour + 1) + utf8(")…");
        signaler();
        return;
    }

    if (correctionsPistes > 0)
        etatAffiche.journal.add(utf8("La couleur du mix (les bandes de Quendril) réglée sur les pistes : ")
                                + juce::String(correctionsPistes)
                                + utf8(" corrections d'EQ dans leurs Nuvorel, sur les pistes qui font chaque bande."));
    if (idSpanvel > 0)
    {
        juce::StringArray bandes;
        for (std::size_t b = 0; b < 4; ++b)
            bandes.add(utf8(NOMS_BANDES_LARGEUR[b]) + " "
                       + (largeurReglable((int) b) ? etatBande(elargirSpanvel[b], monoSpanvel[b])
                                                   : utf8("non réglé (valeur non publiée)")));
        const juce::String w = bandes.joinIntoString(", ");
        etatAffiche.journal.add(utf8("Spanvel du master (la largeur des mix pros) : ") + w + ".");
        for (auto& l : etatAffiche.lignes)
            if (l.piste < 0 && l.nom == cat::SPANVEL)
                l.raison = utf8("la largeur stéréo du mix, rapprochée des mix pros : ") + w + utf8(" (mesuré)");
    }
    for (auto& l : etatAffiche.lignes)
        if (l.piste < 0 && l.nom == "Master EQ")
            l.raison = utf8("la couleur du mix entier, dans les zones de Quendril : sub ") + gainSigne(gainsEqMaster[0])
                       + ", basses " + gainSigne(gainsEqMaster[1]) + ", 300 Hz " + gainSigne(gainsEqMaster[2])
                       + utf8(", présence ") + gainSigne(gainsEqMaster[3]) + ", aigus " + gainSigne(gainsEqMaster[4])
                       + utf8(" dB (mesuré)");
    apresCouleur();
}
