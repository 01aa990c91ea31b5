#include "mixauto/Calcul.h"

#include <algorithm>
#include <cmath>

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

// Solver channels: kick low end, then one per group in CIBLES_EQUILIBRE order.
constexpr int NB_CANAUX = 1 + NB_GROUPES_EQUILIBRE;
// Limits of a group's gain while the solver runs.
constexpr double GAIN_SOLVEUR_MIN = -30.0, GAIN_SOLVEUR_MAX = 24.0;

// Anchor candidates in order; hats, backing vocals and effects never anchor.
constexpr Famille ORDRE_ANCRE[] = { Famille::Kick, Famille::CaisseClaire, Famille::Batterie,
                                    Famille::Sub,  Famille::Basse,        Famille::Voix,
                                    Famille::Solo, Famille::Accords,      Famille::Autre };

constexpr const char* AUCUNE_PISTE = "Aucune piste écoutée ne joue sur ce passage : rien à régler.";

// Solver group of a family: -1 for the kick (never moved), else the index
// into CIBLES_EQUILIBRE; its channel is that index + 1.
int groupeSolveur(Famille f)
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
        default: return 4;
    }
}

// Channels of a track: the kick channel holds the low end of every drum
// track, the snare channel their middle zones and the hats channel their top.
std::array<double, NB_CANAUX> canaux(const Travail& t, int i)
{
    std::array<double, NB_CANAUX> c {};
    const Famille f = t.famille[i];
    const double p = puissance(t.rmsApres[i]);
    const int groupe = groupeSolveur(f);
    if (groupe <= 1)
    {
        const double* z = t.spectres[i].z;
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
    }
    else
        c[groupe + 1] = p;
    return c;
}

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

bool solveurEquilibre(Travail& t)
{
    const int n = (int) t.pistes.size();
    std::vector<std::array<double, NB_CANAUX>> c(n);
    std::vector<int> groupes(n, -1);
    std::array<double, NB_CANAUX> s0 {};
    bool kick = false, present[NB_GROUPES_EQUILIBRE] = {};
    for (int i = 0; i < n; ++i)
    {
        if (! t.active[i])
            continue;
        c[i] = canaux(t, i);
        for (int k = 0; k < NB_CANAUX; ++k)
            s0[k] += c[i][k];
        groupes[i] = groupeSolveur(t.famille[i]);
        kick = kick || groupes[i] < 0;
        if (groupes[i] >= 0)
            present[groupes[i]] = true;
    }
    if (! kick || ! (s0[0] > 0.0))
        return false;

    // The channel sums with each group at its gain; kick tracks and tracks
    // that are not active count as group -1 (gain 0; the latter have no channels).
    const auto sommes = [&](const double (&gains)[NB_GROUPES_EQUILIBRE], int sauf) {
        double facteur[NB_GROUPES_EQUILIBRE];
        for (int g = 0; g < NB_GROUPES_EQUILIBRE; ++g)
            facteur[g] = puissance(gains[g]);
        std::array<double, NB_CANAUX> s {};
        for (int i = 0; i < n; ++i)
        {
            if (! t.active[i] || (sauf >= 0 && groupes[i] == sauf))
                continue;
            const double f = groupes[i] < 0 ? 1.0 : facteur[groupes[i]];
            for (int k = 0; k < NB_CANAUX; ++k)
                s[k] += c[i][k] * f;
        }
        return s;
    };

    // A group whose channel the other groups' tracks already fill past its
    // target cannot be brought there by cutting its own tracks: the loop
    // would only drive them to the floor, silencing them while the channel
    // barely moves. Such a group keeps 0 and the others are solved again
    // against the kick level it really leaves (its low end counts in it).
    bool fige[NB_GROUPES_EQUILIBRE] = {};
    double gains[NB_GROUPES_EQUILIBRE] = {};
    for (bool encore = true; encore;)
    {
        std::fill(std::begin(gains), std::end(gains), 0.0);
        for (int iteration = 0; iteration < 60; ++iteration)
        {
            const std::array<double, NB_CANAUX> s = sommes(gains, -1);
            const double niveauKick = enDb(s[0]);
            for (int g = 0; g < NB_GROUPES_EQUILIBRE; ++g)
                if (present[g] && ! fige[g] && s[g + 1] > 0.0)
                    gains[g] = std::clamp(gains[g] + 0.8 * (niveauKick + CIBLES_EQUILIBRE[g] - enDb(s[g + 1])),
                                          GAIN_SOLVEUR_MIN, GAIN_SOLVEUR_MAX);
        }
        encore = false;
        const double niveauKick = enDb(sommes(gains, -1)[0]);
        for (int g = 0; g < NB_GROUPES_EQUILIBRE; ++g)
            if (present[g] && ! fige[g] && gains[g] <= GAIN_SOLVEUR_MIN
                && enDb(sommes(gains, g)[g + 1]) >= niveauKick + CIBLES_EQUILIBRE[g])
                fige[g] = encore = true;
    }

    double resultat[NB_GROUPES_EQUILIBRE];
    for (int g = 0; g < NB_GROUPES_EQUILIBRE; ++g)
        resultat[g] = fige[g] ? 0.0 : appliquerIntensite(gains[g], t.intensite);
    for (int i = 0; i < n; ++i)
        t.gain[i] = groupes[i] >= 0 ? resultat[groupes[i]] : 0.0;

    t.ancreTexte = (int) rang(Famille::Kick);
    for (Famille f : FAMILLES)
    {
        if (f == Famille::BusSortie)
            continue;
        const int groupe = groupeSolveur(f);
        t.g[f] = groupe < 0 ? 0.0 : resultat[groupe];
        t.rel[f] = groupe < 0 ? 0.0 : enDb(s0[groupe + 1]) - enDb(s0[0]);
        t.enPlace[f] = groupe >= 0 && fige[groupe];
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
