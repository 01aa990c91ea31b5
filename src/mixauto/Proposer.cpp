#include "mixauto/Calcul.h"

#include <cmath>

namespace tirvane::mixauto
{

const char* const NOMS_STYLES[NB_STYLES] = { "rap / trap", "électro", "orchestral", "pop / variété", "rock" };

namespace
{

const char* const MOTS_ORCHESTRE[] = { "flute", "fl",   "brass", "brs",  "string", "str",  "violin",
                                       "viol",  "cello", "horn", "trmpt", "trump", "harp", "glsp",
                                       "glock", "orch", "choir", "timp", "oboe",  "clar", "bsn" };
const ListeMots ORCHESTRE = { MOTS_ORCHESTRE, sizeof(MOTS_ORCHESTRE) / sizeof(MOTS_ORCHESTRE[0]) };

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
    s.energie = compte ? puissance(m.lufs) : 0.0;
    return s;
}

int detecterStyle(const Travail& t)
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
        const int f = t.famille[i];
        e += p;
        if (f == 0 || f == 3 || f == 4)
            eBas += p;
        if (f == 5)
            eVoix += p;
        kick = kick || f == 0;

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
    if (n == 0 || ! (e > 0.0))
        return 4;
    const double partBas = eBas / e, partVoix = eVoix / e;
    if (partBas > 0.35 && kick)
        return (huitCentHuit || partVoix > 0.1) ? 1 : 2;
    if (orchestre * 10 >= 4 * n)
        return 3;
    if (guitares >= 2)
        return 5;
    if (partVoix > 0.15)
        return 4;
    return kick ? 2 : 4;
}

int trouverSortie(const std::vector<Piste>& pistes)
{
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
    return somme / NB_BANDES;
}

void choisirPistesActives(Travail& t)
{
    const int n = (int) t.pistes.size();
    int comptees = 0;
    for (int i = 0; i < n; ++i)
        comptees += t.compte(i) ? 1 : 0;

    t.active.assign(n, 0);
    t.commeLeMix.assign(n, 0);
    for (int i = 0; i < n; ++i)
    {
        const Mesures& m = t.pistes[i].mesures;
        if (t.famille[i] == 12)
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
    const Mesures& m = pistes[i].mesures;
    return famille[i] != 12 && m.valide && std::isfinite(m.lufs);
}

double niveauRms(const Mesures& m)
{
    return spectreDe(m, false).rms;
}

double arrondiDemi(double x)
{
    return std::round(2.0 * x) / 2.0;
}

void preparer(Travail& t, Proposition& p, int intensite, int styleMix, double plafondMaster, double creteKick)
{
    t.intensite = intensite;
    // A style number the engine has no table row or name for is read as automatic.
    t.styleMix = (styleMix >= 0 && styleMix <= NB_STYLES) ? styleMix : 0;
    t.plafondMaster = plafondMaster;
    t.creteKick = creteKick;
    t.famille.clear();
    for (const Piste& piste : t.pistes)
    {
        const int f = (int) piste.famille;
        t.famille.push_back((f >= 0 && f < NB_FAMILLES) ? f : (int) Famille::Autre);
    }
    t.spectres.clear();
    for (int i = 0; i < (int) t.pistes.size(); ++i)
        t.spectres.push_back(spectreDe(t.pistes[i].mesures, t.compte(i)));
    t.style = t.styleMix != 0 ? t.styleMix : detecterStyle(t);
    p.style = t.style;
    t.pisteSortie = trouverSortie(t.pistes);
    p.pisteSortie = t.pisteSortie;
    choisirPistesActives(t);
}

Proposition proposer(const std::vector<Piste>& pistes, const Mesures& mix, int intensite, int styleMix,
                     double plafondMaster, double creteKick)
{
    Proposition p;
    Travail t(pistes, mix);
    preparer(t, p, intensite, styleMix, plafondMaster, creteKick);
    proposerEgalisation(t);
    if (! equilibrerNiveaux(t, p))
        return p;
    choisirGainCommun(t, p);
    ecrireReglages(t, p);
    return p;
}

} // namespace tirvane::mixauto
