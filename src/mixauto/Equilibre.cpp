#include "mixauto/Calcul.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tirvane::mixauto
{

namespace
{

// Usual level of each family but the output one relative to the kick, by
// style row: Auto (same as RapTrap), RapTrap, Electro, Orchestral,
// PopVariete, Rock, Appris (learned from professional mixes).
constexpr int NB_LIGNES = (int) Style::Appris + 1;
constexpr double T[NB_LIGNES][NB_FAMILLES - 1] = {
    { 0, 0, -12, -1, -1, 2, -5, -3, -8, -12, 0, -6 },
    { 0, 0, -12, -1, -1, 2, -5, -3, -8, -12, 0, -6 },
    { 0, -2, -12, -1, -1, 1, -5, -2, -6, -10, 0, -6 },
    { 0, -3, -12, -3, -6, 3, -2, 0, 0, -10, -2, -3 },
    { 0, 1, -13, -1, -2, 3, -4, -3, -6, -12, 0, -6 },
    { 0, 1, -13, -1, -3, 3, -4, 2, 0, -12, 0, -5 },
    { 0, -10.1, -15.8, -0.3, -0.3, -6.8, -6.8, -9.2, -9.2, -9.2, -10.1, -9.2 },
};

// Limits of a group's gain while the solver runs.
constexpr double GAIN_SOLVEUR_MIN = -30.0, GAIN_SOLVEUR_MAX = 24.0;

// Anchor candidates in order; hats, backing vocals and effects never anchor.
constexpr Famille ORDRE_ANCRE[] = { Famille::Kick, Famille::CaisseClaire, Famille::Batterie,
                                    Famille::Sub,  Famille::Basse,        Famille::Voix,
                                    Famille::Solo, Famille::Accords,      Famille::Autre };

constexpr const char* AUCUNE_PISTE = "Aucune piste écoutée ne joue sur ce passage : rien à régler.";

} // namespace

double ecartAuKick(Famille f, Style style)
{
    return ecartAuKick(f, (int) style);
}

double ecartAuKick(Famille f, int ligne)
{
    if (rang(f) >= (std::size_t) NB_FAMILLES - 1)
        return 0.0;
    return T[std::clamp(ligne, 0, NB_LIGNES - 1)][rang(f)];
}

double appliquerIntensite(double d, Intensite intensite)
{
    if (intensite == Intensite::Leger)
    {
        const double r = std::fabs(d) > 4.0 ? (d > 0.0 ? d - 4.0 : d + 4.0) : 0.0;
        return std::min(r, 3.0);
    }
    const double seuil = intensite == Intensite::Normal ? 1.5 : 0.5;
    return std::min(std::fabs(d) > seuil ? d : 0.0, 6.0);
}

int groupeEquilibre(Famille f)
{
    switch (f)
    {
        case Famille::Kick: return -1;
        case Famille::CaisseClaire:
        case Famille::Batterie: return 0;
        case Famille::Charley: return 1;
        case Famille::Basse:
        case Famille::Sub: return 2;
        case Famille::Voix:
        case Famille::Choeurs: return 3;
        case Famille::Solo:
        case Famille::Accords:
        case Famille::Effets:
        case Famille::Autre: return 4;
        case Famille::BusSortie:
        default: return -2;
    }
}

CanauxEquilibre canauxEquilibre(Famille f, double p, const double (&z)[NB_BANDES])
{
    CanauxEquilibre c {};
    const int groupe = groupeEquilibre(f);
    if (groupe == -2)
        return c;
    if (groupe > 1)
    {
        c[(std::size_t) groupe + 1] = p;
        return c;
    }
    double somme = 0.0;
    for (int k = 0; k < NB_BANDES; ++k)
        somme += z[k];
    somme = std::max(1e-30, somme);
    c[0] = p * (z[0] + z[1]) / somme;
    if (f != Famille::Kick)
    {
        c[1] = p * (z[2] + z[3] + z[4]) / somme;
        c[2] = p * z[5] / somme;
    }
    return c;
}

double coupeMaxLevier(double part)
{
    // Cutting tracks that carry a share m of their channel by x (power)
    // leaves the channel at 1 - m + m·x. The bound, 3 dB of cut at most for
    // each dB the channel loses, reads x^(1/3) >= 1 - m + m·x; with y = x^(1/3)
    // its edges are y = 1 and the root of m·y² + m·y + m - 1 = 0 below it,
    // which exists only for m above a third and falls to 0 as m reaches 1.
    if (! (part > 1.0 / 3.0))
        return 0.0;
    if (! (part < 1.0))
        return -std::numeric_limits<double>::infinity();
    const double y = (std::sqrt(4.0 * part - 3.0 * part * part) - part) / (2.0 * part);
    return y > 0.0 ? std::min(0.0, 30.0 * std::log10(y)) : -std::numeric_limits<double>::infinity();
}

bool solveurEquilibre(Travail& t)
{
    const int n = (int) t.pistes.size();
    std::vector<CanauxEquilibre> c(n);
    std::vector<int> groupes(n, -2);
    // s0: the channels with every gain at 0; propres: what each group's own
    // tracks bring to its channel at gain 0.
    CanauxEquilibre s0 {};
    double propres[NB_GROUPES_EQUILIBRE] = {};
    bool kick = false, present[NB_GROUPES_EQUILIBRE] = {};
    for (int i = 0; i < n; ++i)
    {
        if (! t.active[i])
            continue;
        c[i] = canauxEquilibre(t.famille[i], puissance(t.rmsApres[i]), t.spectres[i].z);
        for (int k = 0; k < NB_CANAUX_EQUILIBRE; ++k)
            s0[k] += c[i][k];
        groupes[i] = groupeEquilibre(t.famille[i]);
        kick = kick || groupes[i] == -1;
        if (groupes[i] >= 0)
        {
            present[groupes[i]] = true;
            propres[groupes[i]] += c[i][groupes[i] + 1];
        }
    }
    if (! kick || ! (s0[0] > 0.0))
        return false;

    // The channel sums with each group at its gain; kick tracks count at
    // gain 0, tracks that are not active not at all.
    const auto sommes = [&](const double (&gains)[NB_GROUPES_EQUILIBRE]) {
        double facteur[NB_GROUPES_EQUILIBRE];
        for (int g = 0; g < NB_GROUPES_EQUILIBRE; ++g)
            facteur[g] = puissance(gains[g]);
        CanauxEquilibre s {};
        for (int i = 0; i < n; ++i)
        {
            if (! t.active[i] || groupes[i] == -2)
                continue;
            const double f = groupes[i] < 0 ? 1.0 : facteur[groupes[i]];
            for (int k = 0; k < NB_CANAUX_EQUILIBRE; ++k)
                s[k] += c[i][k] * f;
        }
        return s;
    };
    // The share of group g's channel its own tracks carry at gain 0, the
    // rest of the channel as the other groups' gains leave it in `s`.
    const auto partPropre = [&](const CanauxEquilibre& s, const double (&gains)[NB_GROUPES_EQUILIBRE], int g) {
        const double reste = std::max(0.0, s[(std::size_t) g + 1] - propres[g] * puissance(gains[g]));
        return propres[g] > 0.0 ? propres[g] / (reste + propres[g]) : 0.0;
    };

    // Each step closes part of every group's distance to its target, and a
    // cut stops at the lever bound: where other groups' tracks fill most of
    // a channel (a bright snare's top in the hats'), cutting the group's own
    // tracks hardly moves it, and the loop would otherwise silence them.
    double gains[NB_GROUPES_EQUILIBRE] = {};
    for (int iteration = 0; iteration < 60; ++iteration)
    {
        const CanauxEquilibre s = sommes(gains);
        const double niveauKick = enDb(s[0]);
        double suivants[NB_GROUPES_EQUILIBRE];
        for (int g = 0; g < NB_GROUPES_EQUILIBRE; ++g)
        {
            suivants[g] = gains[g];
            if (! present[g] || ! (s[(std::size_t) g + 1] > 0.0))
                continue;
            double v = std::clamp(gains[g] + 0.8 * (niveauKick + CIBLES_EQUILIBRE[g] - enDb(s[(std::size_t) g + 1])),
                                  GAIN_SOLVEUR_MIN, GAIN_SOLVEUR_MAX);
            if (v < 0.0)
                v = std::max(v, coupeMaxLevier(partPropre(s, gains, g)));
            suivants[g] = v;
        }
        std::copy(std::begin(suivants), std::end(suivants), std::begin(gains));
    }

    // A group the bound holds at 0 while its channel stands over its target
    // is in place: the other drum tracks already fill its channel.
    const CanauxEquilibre fin = sommes(gains);
    bool tenu[NB_GROUPES_EQUILIBRE] = {};
    for (int g = 0; g < NB_GROUPES_EQUILIBRE; ++g)
        tenu[g] = present[g] && gains[g] == 0.0 && coupeMaxLevier(partPropre(fin, gains, g)) == 0.0
                  && enDb(fin[(std::size_t) g + 1]) > enDb(fin[0]) + CIBLES_EQUILIBRE[g];

    double resultat[NB_GROUPES_EQUILIBRE];
    for (int g = 0; g < NB_GROUPES_EQUILIBRE; ++g)
        resultat[g] = appliquerIntensite(gains[g], t.intensite);
    for (int i = 0; i < n; ++i)
        t.gain[i] = groupes[i] >= 0 ? resultat[groupes[i]] : 0.0;

    t.ancreTexte = (int) rang(Famille::Kick);
    for (Famille f : FAMILLES)
    {
        const int groupe = groupeEquilibre(f);
        if (groupe == -2)
            continue;
        t.g[f] = groupe < 0 ? 0.0 : resultat[groupe];
        t.rel[f] = groupe < 0 ? 0.0 : enDb(s0[(std::size_t) groupe + 1]) - enDb(s0[0]);
        t.enPlace[f] = groupe >= 0 && tenu[groupe];
    }
    return true;
}

bool equilibrerNiveaux(Travail& t, Proposition& p)
{
    const int n = (int) t.pistes.size();
    t.gain.assign(n, 0.0);
    for (std::vector<int>& liste : t.parFamille)
        liste.clear();
    ParFamille<double> e {};
    for (int i = 0; i < n; ++i)
        if (t.active[i])
        {
            e[t.famille[i]] += puissance(t.rmsApres[i]);
            t.parFamille[t.famille[i]].push_back(i);
        }

    const Famille* trouvee =
        std::find_if(std::begin(ORDRE_ANCRE), std::end(ORDRE_ANCRE), [&](Famille f) { return e[f] > 0.0; });
    if (trouvee == std::end(ORDRE_ANCRE))
    {
        p.remarques.push_back(AUCUNE_PISTE);
        return false;
    }
    const Famille ancre = *trouvee;

    p.ancre = std::string(NOMS_ANCRE[rang(ancre)]) + " (";
    for (std::size_t k = 0; k < t.parFamille[ancre].size(); ++k)
        p.ancre += (k > 0 ? " + " : "") + t.pistes[t.parFamille[ancre][k]].nom;
    p.ancre += ")";

    // The kick's level as the anchor implies it.
    const double reference = enDb(e[ancre]) - ecartAuKick(ancre, t.style);
    for (Famille f : FAMILLES)
    {
        if (! (e[f] > 0.0))
            continue;
        t.rel[f] = enDb(e[f]) - reference;
        t.g[f] = f == ancre ? 0.0 : appliquerIntensite(ecartAuKick(f, t.style) - t.rel[f], t.intensite);
        for (int i : t.parFamille[f])
            t.gain[i] = t.g[f];
    }
    t.ancreTexte = (int) rang(ancre);

    if (t.styleMix == Style::Auto)
        solveurEquilibre(t);
    return true;
}

} // namespace tirvane::mixauto
