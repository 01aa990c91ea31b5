#include "chefmix/ChefMix.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The final-volume round: the master's clipper gets its ceiling and
// character, then its input gain rises until the live loudness reaches the
// target, within an input ceiling drawn from the live true peak and the
// intensity. Every early stop puts the input back to 0.

namespace
{
constexpr double CIBLE_LA_PLUS_FORTE = -11.4;
constexpr int TOURS_ILLISIBLES_MAX = 4;
constexpr int TOURS_MAX = 6;
constexpr float ENTREE_MAX = 24.0f;
constexpr float PLAFOND = -1.2f;

// How many dB of peaks the clipper may shave, by intensity.
double ecrasement(tirvane::mixauto::Intensite intensite)
{
    const int i = (int) intensite;
    return i <= 0 ? 4.0 : i == 1 ? 8.0 : 11.0;
}

juce::String utf8(const char* texte) { return juce::String::fromUTF8(texte); }
} // namespace

void ChefMix::demarrerVolume()
{
    tour = 0;
    debutEtape = hote.horloge().maintenantMs();
    etatAffiche.phase = Phase::Volume;
    mouvementsEntree = 0;
    if (idCrestok < 1)
        etatAffiche.texteEtat = utf8("Je mesure le résultat…");
    else
    {
        // The ceiling as the clipper holds it: the one sent, else its own.
        plafondCrestok = reglerApplication(idCrestok, "plafond", PLAFOND) ? PLAFOND : brut(idCrestok, "plafond", PLAFOND);
        const std::pair<const char*, float> caractere[] = { { "caractere", 50.0f }, { "douceur", 30.0f }, { "delta", 0.0f } };
        for (const auto& [id, valeur] : caractere)
            reglerApplication(idCrestok, id, valeur);
        // The round moves nothing but the input: one that could not be put
        // back is not moved, and the round says so at once.
        if (! sauveAvant(idCrestok, "entree"))
        {
            etatAffiche.journal.add(utf8("Crestok ne publie pas son Input : je ne pourrais pas le remettre, le volume final "
                                         "n'a pas été réglé."));
            demarrerVerification();
            return;
        }
        entreeCrestok = 0.0f;
        entreeMaxCrestok = ENTREE_MAX;
        reglerApplication(idCrestok, "entree", 0.0f);
        etatAffiche.texteEtat = utf8("Je pousse Crestok jusqu'au volume final (")
                                + virgule(std::min((double) hote.cibleLufs(), CIBLE_LA_PLUS_FORTE), 1) + utf8(" LUFS)…");
        lufsTourPrecedent = std::numeric_limits<double>::quiet_NaN();
    }
    signaler();
}

void ChefMix::pasVolume(double maintenant)
{
    if (maintenant - debutEtape < dureeTourDirect * 1000.0)
        return;
    if (idCrestok < 1)
    {
        demarrerVerification();
        return;
    }
    const auto direct = releverDirect(maintenant);
    if (! direct)
        return;
    const double L = direct->lufs, P = direct->crete;
    // An early stop leaves the clipper's input where the user had nothing to undo.
    const auto abandonner = [this](const juce::String& ligne)
    {
        if (ligne.isNotEmpty())
            etatAffiche.journal.add(ligne);
        entreeCrestok = 0.0f;
        reglerApplication(idCrestok, "entree", 0.0f);
        finirApplication();
    };

    if (tour > 0 && entreeCrestok >= 1.0f && std::isfinite(P) && P > 0.0)
    {
        abandonner(utf8("Crestok ne limite pas (crête à ") + virgule(P, 1)
                + utf8(" dB après lui) : est-il allumé (pas en bypass) et placé juste avant Quendril ? Volume final non réglé."));
        return;
    }
    if (! std::isfinite(L))
    {
        if (tour++ >= TOURS_ILLISIBLES_MAX)
            abandonner({});
        return;
    }
    // Judged on the first reading after the first move, whichever round
    // that is: an unreadable start must not leave the reference undefined.
    if (mouvementsEntree == 1 && entreeCrestok >= 2.0f && ! (L - lufsTourPrecedent >= 0.25 * entreeCrestok))
    {
        abandonner(utf8("Pour régler le volume final, Quendril doit être APRÈS Crestok sur le master (tout en bas) : "
                     "déplace-le, puis relance."));
        return;
    }

    const double cible = std::min((double) hote.cibleLufs(), CIBLE_LA_PLUS_FORTE);
    const double e = cible - L;
    if (tour > TOURS_MAX || std::abs(e) < 0.5 || (e > 0.0 && entreeCrestok >= 23.9f) || (e < 0.0 && entreeCrestok <= 0.05f))
    {
        auto& journal = etatAffiche.journal;
        const juce::String plafond =
            instantaneAvant.tient(idCrestok, "plafond") ? ", Ceiling " + virgule(plafondCrestok, 1) + " dBTP" : juce::String();
        journal.add("Crestok : Input +" + virgule(entreeCrestok, 1) + " dB" + plafond + utf8(" → ") + virgule(L, 1)
                    + utf8(" LUFS (visé ") + virgule(cible, 1) + ").");
        if (e > 1.5 && entreeCrestok >= 23.9f)
            journal.add(utf8("Ton mix arrive très bas sur le master : monte un peu tes pistes pour atteindre le volume final "
                             "sans tout écraser."));
        if (e < -1.5)
            journal.add(utf8("Ton mix est déjà plus fort que le volume visé avant Crestok : baisse tes pistes ou le gain avant "
                             "le master."));
        demarrerVerification();
        return;
    }
    // The first reading: the reference loudness and the input's ceiling.
    if (std::isnan(lufsTourPrecedent))
    {
        lufsTourPrecedent = L;
        entreeMaxCrestok = std::isfinite(P) ? (float) juce::jlimit(0.0, (double) ENTREE_MAX,
                                                                   plafondCrestok - P + ecrasement(etatAffiche.intensite))
                                            : ENTREE_MAX;
    }
    if (e > 0.5 && entreeCrestok >= entreeMaxCrestok - 0.05f)
    {
        etatAffiche.journal.add(utf8("Volume final : ") + virgule(L, 1) + utf8(" LUFS au lieu de ") + virgule(cible, 1)
                                + utf8(" — Crestok n'écrase pas plus de quelques dB de crêtes, pour ne pas saturer ni faire "
                                       "remonter le souffle. Pour aller plus fort : « Fort », ou plus de compression sur "
                                       "les pistes."));
        demarrerVerification();
        return;
    }
    const float entree = juce::jlimit(0.0f, entreeMaxCrestok, entreeCrestok + (float) juce::jlimit(-6.0, 8.0, e));
    tour += 1;
    if (reglerApplication(idCrestok, "entree", entree))
    {
        entreeCrestok = entree;
        mouvementsEntree += 1;
    }
    etatAffiche.texteEtat = utf8("Je pousse Crestok jusqu'au volume final : ") + virgule(L, 1) + utf8(" LUFS (visé ")
                            + virgule(cible, 1) + ")";
    signaler();
}
