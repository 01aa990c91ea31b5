#include "chefmix/ChefMix.h"
#include "chefmix/Identifiants.h"
#include "chefmix/JaugesMix.h"
#include "chefmix/LectureFreres.h"
#include "chefmix/Proposition.h"

#include "reseau/Catalogue.h"

#include <algorithm>
#include <cmath>

// The last round: the analyser's own gauges on the live mix, as the user
// will read them, and what is still adjustable on the master to bring them
// to green: the tracks' EQ, else the master EQ, the width sibling, the final
// clipper's ceiling and input. Every end of the round ends the application.

namespace cat = tirvane::reseau::catalogue;
using chefmix::utf8;

namespace
{
// A multiband whose input peaks this high hears the final level: it sits
// after the clipper.
constexpr double ENTREE_APRES_CLIPPER = -2.5;
// Unreadable rounds: the fifth ends the round (its `tour` is then 4).
constexpr int TOURS_ILLISIBLES = 4;
constexpr int TOURS_MAX = 8;

// Width: the correlation limits that start a move, and the steps.
constexpr double CORRELATION_TROP_MONO = 0.93;
constexpr double CORRELATION_TROP_LARGE = 0.32;
constexpr float PAS_LARGEUR = 15.0f;
constexpr float PAS_MONO_LARGE = 10.0f;
constexpr float MONO_GRAVE = 100.0f;

// Clipper.
constexpr double CRETE_A_BAISSER = -1.05; // dBTP
constexpr float PAS_PLAFOND = 0.2f;
constexpr float PLAFOND_MIN = -2.0f;
constexpr double CIBLE_MAX = -11.4;       // LUFS: louder than this the clipper would only crush
constexpr double MARGE_TROP_FORT = 0.3;
constexpr double LUFS_TROP_BAS = -17.8;
constexpr double MONTEE_MAX = 6.0;
constexpr double FACTEUR_A_OUVRIR = 9.2;  // dB of crest factor
constexpr double FACTEUR_VISE = 9.6;
constexpr double PART_ENTREE = 0.8;
constexpr double ECART_MIN = 0.3;
constexpr float PAS_ENTREE = 0.1f;

// What this round may set on the clipper; on the EQ and the width of the
// master, their bands (chefmix::ids::NUVOREL_MASTER, LARGEURS_SPANVEL).
constexpr const char* REGLES_CRESTOK[] = { "plafond", "entree" };

// "A", "A et B", "A, B et C".
juce::String enumerer(const juce::StringArray& noms)
{
    if (noms.size() < 2)
        return noms.joinIntoString({});
    juce::StringArray debut(noms);
    debut.removeRange(noms.size() - 1, 1);
    return debut.joinIntoString(", ") + " et " + noms[noms.size() - 1];
}

// What is left for the user once the round can set nothing more: the master
// siblings to place, those present whose values were never published (so
// never saved, so never moved), and the tracks.
juce::String resteAFaire(ChefMix& chef)
{
    juce::StringArray absents, nonPublies;
    const auto classer = [&](const char* produit, int numero, const auto& ids) {
        if (numero <= 0)
            absents.add(produit);
        else if (! std::all_of(std::begin(ids), std::end(ids),
                               [&](const char* id) { return chef.instantaneAvant.tient(numero, id); }))
            nonPublies.add(produit);
    };
    classer(cat::NUVOREL, chef.idNuvorelMaster, chefmix::ids::NUVOREL_MASTER);
    classer(cat::SPANVEL, chef.idSpanvel, chefmix::ids::LARGEURS_SPANVEL);
    classer(cat::CRESTOK, chef.idCrestok, REGLES_CRESTOK);

    juce::StringArray parties;
    if (! nonPublies.isEmpty())
        parties.add(enumerer(nonPublies)
                    + (nonPublies.size() == 1 ? " du master ne publie pas ses valeurs"
                                              : " du master ne publient pas leurs valeurs")
                    + utf8(", je n'ai pas pu les régler"));
    parties.add((absents.isEmpty() ? juce::String() : "pose un " + enumerer(absents) + " sur le master, ou ")
                + "corrige les pistes");
    return "(" + parties.joinIntoString(" ; ") + ")";
}

bool recoitLeVolumeFinal(const tirvane::reseau::Instance& instance)
{
    const auto m = chefmix::dernieresMesures(instance);
    return m && m->entree && *m->entree > ENTREE_APRES_CLIPPER;
}

juce::String liste(const chefmix::Jauges& j) { return j.rouges.joinIntoString(", "); }

// The width sibling toward a correlation in the green; true when a band moved.
bool reglerLargeurs(ChefMix& chef, const tirvane::Mesures& m, const chefmix::Jauges& j)
{
    bool change = false;
    if (! j.okBasseMono)
        change = chef.reglerLargeur(0, 0.0f, MONO_GRAVE);
    for (int b = 1; b <= 3; ++b)
    {
        const float e = chef.elargirSpanvel[(std::size_t) b];
        const float mono = chef.monoSpanvel[(std::size_t) b];
        // Too mono: less mono first, then wider. Too wide: narrower first,
        // then more mono.
        if (m.correlation > CORRELATION_TROP_MONO)
            change = (mono > 0.0f ? chef.reglerLargeur(b, e, mono - PAS_LARGEUR)
                                  : chef.reglerLargeur(b, e + PAS_LARGEUR, mono - PAS_LARGEUR))
                     || change;
        else if (m.correlation < CORRELATION_TROP_LARGE)
            change = (e > 0.0f ? chef.reglerLargeur(b, e - PAS_LARGEUR, mono)
                               : chef.reglerLargeur(b, e - PAS_LARGEUR, mono + PAS_MONO_LARGE))
                     || change;
    }
    return change;
}

// The final clipper: its ceiling below a peak too high, its input toward
// the loudness `cible` and an open crest factor; true when a value went out.
bool reglerCrestok(ChefMix& chef, const tirvane::Mesures& m, double cible)
{
    bool change = false;
    if (std::isfinite(m.crete) && m.crete > CRETE_A_BAISSER && chef.plafondCrestok > PLAFOND_MIN)
    {
        const float plafond = std::max(chef.plafondCrestok - PAS_PLAFOND, PLAFOND_MIN);
        if (chef.reglerApplication(chef.idCrestok, "plafond", plafond))
        {
            chef.plafondCrestok = plafond;
            change = true;
        }
    }

    double d = 0.0;
    if (std::isfinite(m.lufs))
    {
        if (m.lufs > cible + MARGE_TROP_FORT)
            d = cible - m.lufs;
        else if (m.lufs < LUFS_TROP_BAS)
            d = std::min(cible - m.lufs, MONTEE_MAX);
    }
    // Too little crest factor: the input comes down to open the peaks.
    if (std::isfinite(m.facteurCrete) && m.facteurCrete < FACTEUR_A_OUVRIR)
        d = std::min(d, m.facteurCrete - FACTEUR_VISE);
    if (std::abs(d) < ECART_MIN)
        return change;
    const float entree = chef.entreeCrestok;
    const float x = std::clamp((float) (std::round((entree + PART_ENTREE * d) * 10.0) / 10.0), 0.0f,
                               std::max(0.0f, chef.entreeMaxCrestok));
    // Both sides are on the 0.1 dB grid: the margin only absorbs the float
    // rounding of their difference.
    if (std::abs(x - entree) >= PAS_ENTREE - 1e-4f && chef.reglerApplication(chef.idCrestok, "entree", x))
    {
        chef.entreeCrestok = x;
        change = true;
    }
    return change;
}
} // namespace

void ChefMix::demarrerVerification()
{
    // A multiband after the clipper would squeeze the final level again: it
    // is put back to neutral, and the neutral value is recorded in the row
    // and the after side even when its proposal never set "mix".
    for (auto& l : etatAffiche.lignes)
    {
        if (idCrestok <= 0 || idSplinorMaster <= 0 || l.plugin != cat::SPLINOR || l.idPlugin != idSplinorMaster
            || l.reglages.empty())
            continue;
        const auto instance = reseau.instance(l.idPlugin);
        if (! instance || ! recoitLeVolumeFinal(*instance))
            continue;
        sauver(instantaneAvant, l.idPlugin, { "mix" });
        if (! reglerApplication(l.idPlugin, "mix", 0.0f))
            continue;
        bool tenu = false;
        for (auto& [id, valeur] : l.reglages)
            if (id == "mix")
            {
                valeur = 0.0f;
                tenu = true;
            }
        if (! tenu)
            l.reglages.emplace_back("mix", 0.0f);
        l.raison = utf8("remis au neutre : il est placé APRÈS Crestok (il reçoit le volume final) — mets-le avant "
                        "Glorvin, puis relance");
        etatAffiche.journal.add(utf8("Splinor est après Crestok sur ton master (il reçoit déjà le volume final) : "
                                     "remis au neutre. Place-le avant Glorvin et relance le mix auto."));
    }

    arretLecture = 0.0;
    tour = 0;
    debutEtape = hote.horloge().maintenantMs();
    etatAffiche.phase = Phase::Verification;
    etatAffiche.texteEtat = utf8("Je vérifie les jauges de Quendril…");
    signaler();
}

void ChefMix::pasVerification(double maintenant)
{
    if (maintenant - debutEtape < dureeTourDirect * 1000.0)
        return;
    const auto lue = releverDirect(maintenant);
    if (! lue)
        return;
    const tirvane::Mesures& m = *lue;
    if (! m.valide || ! m.bandesValides)
    {
        if (tour++ >= TOURS_ILLISIBLES)
            finirVerification(utf8("Je n'ai pas pu relire les jauges de Quendril (pas de son ?)."));
        return;
    }

    const auto j = chefmix::jauger(m, chefmix::zonesAffichees(hote), hote.modeVoix());
    if (j.rouges.isEmpty())
    {
        finirVerification(utf8("Toutes les jauges de Quendril sont au vert : ") + virgule(m.lufs, 1) + " LUFS, "
                          + utf8("crête ") + virgule(m.crete, 1) + utf8(" dB, facteur de crête ")
                          + virgule(m.facteurCrete, 1) + " dB, les 6 bandes dans leur zone.");
        return;
    }
    if (tour >= TOURS_MAX)
    {
        finirVerification(utf8("Encore hors du vert après 8 réglages : ") + liste(j)
                          + utf8(". Il faudrait corriger les pistes elles-mêmes (le son de départ), le master ne peut "
                                 "pas tout rattraper."));
        return;
    }

    bool change = corrigerCouleurPistes(m, true) || corrigerCouleur(m, true);

    if (idSpanvel > 0 && m.stereo)
        change = reglerLargeurs(*this, m, j) || change;
    if (idCrestok > 0)
        change = reglerCrestok(*this, m, std::min((double) hote.cibleLufs(), CIBLE_MAX)) || change;

    ++tour;
    if (change)
    {
        etatAffiche.texteEtat = utf8("Je règle ce que Quendril ne montre pas au vert (") + liste(j) + utf8(") — tour ")
                                + juce::String(tour) + utf8("…");
        signaler();
        return;
    }
    finirVerification(utf8("Pas encore au vert : ") + liste(j)
                      + utf8(" — et je n'ai plus rien à régler sur le master pour ça ") + resteAFaire(*this) + ".");
}
