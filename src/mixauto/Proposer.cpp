/*
 * Runs a mix proposal from start to end: it classifies the tracks, settles the style, then hands
 * one Travail to the EQ, level, common gain and report steps in that order. Preparation is shared
 * with the query that tells how each track is treated, so both give the same answer for the same
 * input. Within it the order matters, since spectra need the families, and style detection needs
 * both.
 */
#include "mixauto/Calcul.h"

#include <cmath>

namespace tirvane::mixauto
{

const char* const NOMS_STYLES[NB_STYLES] = { "rap / trap", "électro", "orchestral", "pop / variété", "rock" };

const char* nomStyle(Style style)
{
    // The table starts at RapTrap, so Electro (2) reads entry 1.
    if (style >= Style::RapTrap && style <= Style::Rock)
        return NOMS_STYLES[(int) style - (int) Style::RapTrap];
    return style == Style::Appris ? "tes références" : "auto";
}

Style lireStyle(int styleMix)
{
    // The learned style, 6, is also read as Auto, because it cannot be chosen for a proposal.
    return (styleMix >= (int) Style::Auto && styleMix <= (int) Style::Rock) ? (Style) styleMix : Style::Auto;
}

Intensite lireIntensite(int intensite)
{
    if (intensite <= (int) Intensite::Leger)
        return Intensite::Leger;
    return intensite == (int) Intensite::Normal ? Intensite::Normal : Intensite::Fort;
}

namespace
{

// Lower-case fragments searched anywhere in a lowercased name, so short ones such as "fl" or "str"
// also match inside longer words.
const char* const MOTS_ORCHESTRE[] = { "flute", "fl",   "brass", "brs",  "string", "str",  "violin",
                                       "viol",  "cello", "horn", "trmpt", "trump", "harp", "glsp",
                                       "glock", "orch", "choir", "timp", "oboe",  "clar", "bsn" };
const ListeMots ORCHESTRE = { MOTS_ORCHESTRE, sizeof(MOTS_ORCHESTRE) / sizeof(MOTS_ORCHESTRE[0]) };

// Compared with the whole name, unlike the fragments above, and listed by priority.
const char* const NOMS_SORTIE[] = { "st out", "stereo out", "stereo output", "master" };

double niveauRmsDe(const Mesures& m, const double* zK)
{
    if (! std::isfinite(m.lufs))
        return NIVEAU_ABSENT;
    if (! m.bandesValides)
        return m.lufs + 0.691;
    double s = 0.0;
    for (int k = 0; k < NB_BANDES; ++k)
        s += zK[k];
    // Loudness is the K-weighted power in dB minus 0.691, so adding 0.691 and removing the
    // weighting of this spectrum gives the plain level. A track at -14 with all its energy in the
    // top zone (+4 dB) gives -17.3. Without valid zones the weighting is taken as 0 dB.
    return m.lufs + 0.691 - enDb(s);
}

Spectre spectreDe(const Mesures& m, bool compte)
{
    Spectre s;
    for (int k = 0; k < NB_BANDES; ++k)
    {
        s.z[k] = puissance(m.bandes[k]);
        s.zK[k] = puissance(m.bandes[k] + PONDERATION_K[k]);
    }
    s.rms = niveauRmsDe(m, s.zK);
    s.poidsRms = puissance(s.rms);
    // Zero for a track that does not count, so sums can add this field without testing it again.
    s.energie = compte ? puissance(m.lufs) : 0.0;
    return s;
}

Style detecterStyle(const Travail& t)
{
    double e = 0.0, eBas = 0.0, eVoix = 0.0;
    int n = 0, orchestre = 0, guitares = 0;
    bool kick = false, huitCentHuit = false;
    for (int i = 0; i < (int) t.pistes.size(); ++i)
    {
        if (! t.compte(i))
            continue;
        ++n;
        const double p = t.spectres[i].energie;
        const Famille f = t.famille[i];
        e += p;
        if (f == Famille::Kick || f == Famille::Basse || f == Famille::Sub)
            eBas += p;
        if (f == Famille::Voix)
            eVoix += p;
        kick = kick || f == Famille::Kick;

        const std::string s = minusculeAscii(t.pistes[i].nom);
        if (contient(s, ORCHESTRE))
            ++orchestre;
        // Two-letter names are too short to tell "git" or "808" from chance.
        if (s.size() >= 3)
        {
            if (contient(s, { "gtr", "guit", "git" }))
                ++guitares;
            huitCentHuit = huitCentHuit || s.find("808") != std::string::npos;
        }
    }
    // Nothing to judge from; the negated test also catches a NaN sum and keeps the divisions below
    // valid.
    if (n == 0 || ! (e > 0.0))
        return Style::PopVariete;
    const double partBas = eBas / e, partVoix = eVoix / e;
    // The rules run from the most specific to the fallback and the first match wins. With a kick
    // and 40 % of the energy in the low families, 5 % of voice gives Electro, while 12 % of voice
    // or an "808" in a name gives RapTrap.
    if (partBas > 0.35 && kick)
        return (huitCentHuit || partVoix > 0.1) ? Style::RapTrap : Style::Electro;
    // Four tracks in ten, in whole numbers: 4 of 10 passes (40 >= 40), 3 of 10 does not.
    if (orchestre * 10 >= 4 * n)
        return Style::Orchestral;
    if (guitares >= 2)
        return Style::Rock;
    if (partVoix > 0.15)
        return Style::PopVariete;
    return kick ? Style::Electro : Style::PopVariete;
}

int trouverSortie(const std::vector<Piste>& pistes)
{
    // Names form the outer loop, so a track called "st out" wins over a "master" placed before it.
    // Among equal names the first track is taken.
    for (const char* nom : NOMS_SORTIE)
        for (int i = 0; i < (int) pistes.size(); ++i)
            if (minusculeAscii(pistes[i].nom) == nom)
                return i;
    return -1;
}

double ecartMoyenDesZones(const Mesures& a, const Mesures& b)
{
    double somme = 0.0;
    for (int k = 0; k < NB_BANDES; ++k)
        somme += std::fabs(a.bandes[k] - b.bandes[k]);
    // Gaps of 1, 2, 0, 3, 4 and 2 dB average 2, under the 3 dB at which choisirPistesActives stops
    // seeing two spectra as alike.
    return somme / NB_BANDES;
}

void choisirPistesActives(Travail& t)
{
    const int n = (int) t.pistes.size();
    // The total is needed before any track is judged, hence a separate pass.
    int comptees = 0;
    for (int i = 0; i < n; ++i)
        comptees += t.compte(i) ? 1 : 0;

    // Both flags start at 0 and stay so for the output family, which the loop skips.
    t.active.assign(n, 0);
    t.commeLeMix.assign(n, 0);
    for (int i = 0; i < n; ++i)
    {
        // With a mix at -14 and six counted tracks, a track at -14.5 whose zones differ by 2 dB on
        // average is held to be the mix itself and is not active. The others need valid zones and
        // a loudness above -60.
        const Mesures& m = t.pistes[i].mesures;
        if (t.famille[i] == Famille::BusSortie)
            continue;
        // With fewer tracks a loud single track may simply be the song's main part.
        t.commeLeMix[i] = comptees >= 6 && std::isfinite(t.mix.lufs) && m.valide && m.lufs >= t.mix.lufs - 1.0
                          && ecartMoyenDesZones(m, t.mix) < 3.0;
        t.active[i] = ! t.commeLeMix[i] && m.valide && m.bandesValides && std::isfinite(m.lufs) && m.lufs > -60.0;
    }
}

} // namespace

bool Travail::compte(int i) const
{
    // Reads t.famille, so it works only once preparer has filled it. Tracks that sound like the
    // mix still count here.
    const Mesures& m = pistes[i].mesures;
    return famille[i] != Famille::BusSortie && m.valide && std::isfinite(m.lufs);
}

double niveauRms(const Mesures& m)
{
    return spectreDe(m, false).rms;
}

double arrondiDemi(double x)
{
    return std::round(2.0 * x) / 2.0;
}

void preparer(Travail& t, Proposition& p, Intensite intensite, Style styleMix, double plafondMaster,
              double creteKick)
{
    t.intensite = intensite;
    // A style the engine has no table row or name for is read as automatic.
    t.styleMix = (styleMix >= Style::Auto && styleMix <= Style::Rock) ? styleMix : Style::Auto;
    t.plafondMaster = plafondMaster;
    t.creteKick = creteKick;
    // Found before the families are filled, because its index overrides the family the track came
    // with.
    t.pisteSortie = trouverSortie(t.pistes);
    p.pisteSortie = t.pisteSortie;
    t.famille.clear();
    // A number outside the table becomes Autre. As rang converts to unsigned, a negative value
    // turns huge and one comparison covers both ends.
    for (int i = 0; i < (int) t.pistes.size(); ++i)
    {
        // The output track carries the whole mix, whatever family its plug-in's name or
        // menu gave it: only its own row sets it, and it never counts as one of the tracks.
        const Famille f = t.pistes[i].famille;
        if (i == t.pisteSortie)
            t.famille.push_back(Famille::BusSortie);
        else
            t.famille.push_back(rang(f) < (std::size_t) NB_FAMILLES ? f : Famille::Autre);
    }
    t.spectres.clear();
    for (int i = 0; i < (int) t.pistes.size(); ++i)
        t.spectres.push_back(spectreDe(t.pistes[i].mesures, t.compte(i)));
    // Detection runs only for Auto and never returns Auto, so the style used from here on is a
    // real one.
    t.style = t.styleMix != Style::Auto ? t.styleMix : detecterStyle(t);
    p.style = (int) t.style;
    choisirPistesActives(t);
}

Proposition proposer(const std::vector<Piste>& pistes, const Mesures& mix, Intensite intensite, Style styleMix,
                     double plafondMaster, double creteKick)
{
    Proposition p;
    Travail t(pistes, mix);
    preparer(t, p, intensite, styleMix, plafondMaster, creteKick);
    proposerEgalisation(t);
    // On false the proposal is returned early, with the output track and style already set by
    // preparer but no common gain chosen.
    if (! equilibrerNiveaux(t, p))
        return p;
    choisirGainCommun(t, p);
    ecrireReglages(t, p);
    return p;
}

std::vector<Participation> participations(const std::vector<Piste>& pistes, const Mesures& mix)
{
    Proposition p;
    // The ceiling and kick target are only stored by preparer, so the zeros passed below do not
    // affect the result.
    Travail t(pistes, mix);
    // The style plays no part in who takes part: a fixed one spares its detection.
    preparer(t, p, Intensite::Normal, Style::PopVariete, 0.0, 0.0);
    std::vector<Participation> resultat;
    resultat.reserve(pistes.size());
    // One entry per track, in the order of pistes. A track with none of the three marks is Muette,
    // which includes one with valid loudness but no valid zones.
    for (std::size_t i = 0; i < pistes.size(); ++i)
        resultat.push_back(t.famille[i] == Famille::BusSortie ? Participation::Hors
                           : t.commeLeMix[i]                  ? Participation::CommeLeMix
                           : t.active[i]                      ? Participation::Active
                                                              : Participation::Muette);
    return resultat;
}

Proposition proposer(const std::vector<Piste>& pistes, const Mesures& mix, int intensite, int styleMix,
                     double plafondMaster, double creteKick)
{
    // The converted enums select the other overload, since a scoped enum does not turn back into
    // an int by itself.
    return proposer(pistes, mix, lireIntensite(intensite), lireStyle(styleMix), plafondMaster, creteKick);
}

} // namespace tirvane::mixauto
