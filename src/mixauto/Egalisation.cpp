/*
 * Proposes a new EQ for each active track flagged nuvorel and predicts the level every active
 * track will have with it. Fixed rules per family first adjust low cut, mud, presence and air from
 * the track's own zone shares; the Modele then turns the change of EQ into new rms and loudness.
 * In the Auto style a second pass compares whole groups with learned profiles, corrects their
 * tracks and predicts again. The results go to eq, rmsApres and lufsApres of the shared Travail,
 * so preparer must already have filled its families, spectra and active flags.
 */
#include "mixauto/Calcul.h"
#include "mixauto/ModeleEq.h"

#include <algorithm>
#include <cmath>

namespace tirvane::mixauto
{

// GROUPES_TONALITE points into this table by position (5, 11 and 17), so the unused entries hold
// places: removing one would shift every profile after it.
const double EQUILIBRE_APPRIS[NB_EQUILIBRE_APPRIS] = {
    0.0,   0.0,   0.0,   0.0,   0.0,                  // unused
    -40.0, -21.8, -6.9,  -2.3,  -9.2,  -10.9,         // voices, zone profile
    -38.2, -17.4, -6.4,  -2.5,  -11.0, -26.5,         // music, zone profile
    -2.0,  -5.1,  -17.7, -39.9, -40.0, -40.0,         // bass, zone profile
    0.0,   0.0,   0.0,   0.0,   0.0,   0.0,   0.0,    // unused
    -7.0,  -8.4,  -9.5,                               // width targets
};

namespace
{

// Low cut each family wants, Hz (0: none).
constexpr ParFamille<double> COUPE_BAS_FAMILLE = { 25, 70, 250, 0, 0, 90, 120, 120, 100, 150, 25, 0, 0 };

// Lowest mud setting a track may start from. A deeper cut already in its EQ is brought up to this
// before the family rules cut again.
double plancherBoue(Famille f)
{
    return (f == Famille::Basse || f == Famille::Sub || f == Famille::Batterie) ? -2.0 : -3.0;
}

// Families whose low cut comes down to 40 Hz when the track has real low end.
bool coupeSuitLeGrave(Famille f)
{
    switch (f)
    {
        case Famille::CaisseClaire:
        case Famille::Charley:
        case Famille::Voix:
        case Famille::Choeurs:
        case Famille::Solo:
        case Famille::Accords:
        case Famille::Effets: return true;
        default: return false;
    }
}

double enDbOuAbsent(double rapport)
{
    return rapport < 1e-20 ? NIVEAU_ABSENT : 10.0 * std::log10(rapport);
}

// A share above -6 dB means one of the two lowest zones alone holds over a quarter of the power.
// The cut then drops to 40 Hz for the families that follow the low end. Hats start at 250 Hz; a
// conga, which matches no cymbal word, gets 100 Hz, or stays at 40 if its low end is strong.
double coupeVoulue(const Piste& piste, Famille f)
{
    const double* b = piste.mesures.bandes;
    double voulue = COUPE_BAS_FAMILLE[f];
    const bool basFort = std::max(b[0], b[1]) > -6.0;
    if (basFort && coupeSuitLeGrave(f))
        voulue = 40.0;
    if (f == Famille::Charley)
    {
        // Percussion rather than cymbals keeps some of its body.
        const std::string& nom = piste.nomComplet.empty() ? piste.nom : piste.nomComplet;
        if (! contient(minusculeAscii(nom), MOTS_CYMBALES))
            voulue = std::min(voulue, 100.0);
    }
    return voulue;
}

void ajusterCoupeBas(EqPiste& eq, Famille f, double voulue)
{
    // A low cut near the bottom of a bass or kick eats the fundamental.
    if ((f == Famille::Basse || f == Famille::Sub) && eq.coupeBas > 20.5f && eq.coupeBas <= 35.0f)
        eq.coupeBas = 0.0f;
    if (f == Famille::Kick && eq.coupeBas > 25.5f && eq.coupeBas <= 35.0f)
        eq.coupeBas = 25.0f;
    // Only ever raises the cut, and by more than 1 Hz, so a near match is left alone. A kick just
    // brought from 30 to 25 Hz stays there, since its family wants 25.
    if (voulue > eq.coupeBas + 1.0)
        eq.coupeBas = (float) voulue;
}

// d is how far the mud zone exceeds what the family tolerates, in dB. The smallest cut is just
// over 1 dB, and plafond limits the largest: a kick with b[2] - b[1] = -5 has d = 3 and loses 1 +
// 0.4 * 3 = 2.2 dB before rounding.
void couperBoue(EqPiste& eq, double d, double k, double plafond, double plancher)
{
    if (d <= 0.0)
        return;
    const double c = std::min(plafond, 1.0 + k * d);
    eq.boue = (float) arrondiDemi(std::max(eq.boue - c, plancher));
}

void monterPresence(EqPiste& eq, double pas)
{
    // Without this test the limit of 3 would pull down a presence already set higher.
    if (eq.presence < 3.0f)
        eq.presence = (float) arrondiDemi(std::min(eq.presence + pas, 3.0));
}

void baisserPresence(EqPiste& eq, double pas, double plancher)
{
    eq.presence = (float) arrondiDemi(std::max(eq.presence - pas, plancher));
}

// Zone shares are in dB, so each difference compares two zones whatever the track's level. The
// constant added to a difference is the tolerance: +8 lets the mud sit up to 8 dB under its
// neighbour before a cut starts.
void reglesDeFamille(EqPiste& eq, Famille f, const double* b)
{
    switch (f)
    {
        case Famille::Kick:
            couperBoue(eq, b[2] - b[1] + 8.0, 0.4, 3.0, -3.0);
            if (b[4] > -36.0 && b[4] < -24.0)
                monterPresence(eq, 2.0);
            break;
        case Famille::CaisseClaire:
            couperBoue(eq, b[2] - b[3] + 2.0, 0.5, 3.0, -4.0);
            if (b[4] < b[3] - 10.0)
                monterPresence(eq, 2.0);
            break;
        case Famille::Charley:
            if (b[4] > b[5] + 2.0)
                baisserPresence(eq, 2.0, -4.0);
            break;
        case Famille::Basse:
        case Famille::Sub:
            couperBoue(eq, b[2] - std::max(b[0], b[1]) + 8.0, 0.4, 2.0, -2.0);
            if (b[4] > -20.0)
                baisserPresence(eq, 2.0, -3.0);
            break;
        case Famille::Voix:
        case Famille::Choeurs:
            couperBoue(eq, b[2] - b[3] + 3.0, 0.5, 4.0, -5.0);
            if (b[4] < b[3] - 8.0)
                monterPresence(eq, 1.5);
            if (b[5] < b[4] - 10.0 && eq.air < 3.0f)
                eq.air = (float) arrondiDemi(std::min(eq.air + 1.5, 3.0));
            break;
        case Famille::Solo:
        case Famille::Accords:
        case Famille::Autre:
            // Mud more than 6 dB over both neighbours is where most of the sound lies, so it loses
            // a flat 1 dB instead of the proportional cut, which could reach 2.5.
            if (b[2] > std::max(b[1], b[3]) + 6.0)
                eq.boue = (float) arrondiDemi(std::max(eq.boue - 1.0, -3.0));
            else
                couperBoue(eq, b[2] - b[3] + 2.0, 0.3, 2.5, -3.0);
            if (f == Famille::Solo && b[4] < b[3] - 12.0)
                monterPresence(eq, 1.5);
            if (f != Famille::Solo && b[4] > b[3])
                baisserPresence(eq, 1.5, -3.0);
            break;
        case Famille::Batterie:
            couperBoue(eq, b[2] - b[3], 0.4, 2.0, -2.0);
            break;
        default:
            break;
    }
}

// Groups whose tonal balance is pulled toward learned zone profiles.
struct GroupeTonalite
{
    // Groups of two leave the last slot at the enum's zero value, so only the first nbFamilles
    // entries may be read.
    Famille familles[3];
    int nbFamilles;
    int profil; // first position in EQUILIBRE_APPRIS
    bool boueSeulement;
};

constexpr GroupeTonalite GROUPES_TONALITE[] = {
    { { Famille::Solo, Famille::Accords, Famille::Autre }, 3, 11, false },
    { { Famille::Voix, Famille::Choeurs }, 2, 5, false },
    { { Famille::Basse, Famille::Sub }, 2, 17, true },
};

// Small distances are ignored, larger ones kept whole: 1.4 gives 0, 1.6 gives 1.6.
double seuilCorrection(double d)
{
    return std::fabs(d) < 1.5 ? 0.0 : d;
}

float borner(double v, double bas, double haut)
{
    return (float) (v < bas ? bas : arrondiDemi(std::min(haut, v)));
}

// Per-call state of the EQ step: the response of each track's current EQ,
// computed once, and how the proposed EQ changes each zone's power, which the
// tonal balance reads back.
struct Modele
{
    explicit Modele(Travail& travail) : t(travail), actuelle(travail.pistes.size()), rapports(travail.pistes.size()) {}

    Travail& t;
    std::vector<std::array<double, NB_BANDES>> actuelle; // response of the current EQ, dB
    std::vector<std::array<double, NB_BANDES>> rapports; // power ratio proposed / current per zone

    // Starts from the measured levels each time, never from the last prediction, so it can be
    // repeated after an EQ change. The change in level is the ratio of summed zone powers: with
    // two equal zones, halving one gives 0.75, about -1.25 dB. Tracks without nuvorel keep their
    // measured levels.
    void predireNiveaux(int i)
    {
        const Spectre& sp = t.spectres[i];
        double dRms = 0.0, dLufs = 0.0;
        rapports[i].fill(1.0);
        if (t.pistes[i].nuvorel)
        {
            const auto proposee = reponseZones(t.eq[i]);
            double rs = 0.0, ss = 0.0, rw = 0.0, ww = 0.0;
            for (int k = 0; k < NB_BANDES; ++k)
            {
                const double r = rapports[i][k] = puissance(proposee[k] - actuelle[i][k]);
                rs += r * sp.z[k];
                ss += sp.z[k];
                rw += r * sp.zK[k];
                ww += sp.zK[k];
            }
            dRms = enDbOuAbsent(rs / std::max(1e-30, ss));
            dLufs = enDbOuAbsent(rw / std::max(1e-30, ww));
        }
        t.rmsApres[i] = sp.rms + dRms;
        t.lufsApres[i] = t.pistes[i].mesures.lufs + dLufs;
    }

    void equilibrerTonalite(const GroupeTonalite& groupe)
    {
        std::vector<int> membres;
        bool reglable = false;
        for (int i = 0; i < (int) t.pistes.size(); ++i)
            if (t.active[i] && std::count(groupe.familles, groupe.familles + groupe.nbFamilles, t.famille[i]) > 0)
            {
                membres.push_back(i);
                reglable = reglable || t.pistes[i].nuvorel;
            }
        // Tracks that cannot be adjusted still count in the group's balance, but if there are no
        // others, nothing can be corrected.
        if (! reglable)
            return;

        double e[NB_BANDES] = {};
        for (int i : membres)
        {
            const Spectre& sp = t.spectres[i];
            double total = 0.0;
            for (int k = 0; k < NB_BANDES; ++k)
                total += sp.z[k];
            const double p = puissance(t.rmsApres[i]);
            for (int k = 0; k < NB_BANDES; ++k)
                e[k] += p * sp.z[k] * rapports[i][k] / std::max(1e-30, total);
        }
        double somme = 0.0;
        for (double ek : e)
            somme += ek;
        if (! (somme > 0.0))
            return;

        double z[NB_BANDES];
        // The floor matches the lowest values in the profiles, so an empty zone does not look
        // endlessly far from its target.
        for (int k = 0; k < NB_BANDES; ++k)
            z[k] = std::max(-40.0, enDbOuAbsent(e[k] / somme));
        const double* q = EQUILIBRE_APPRIS + groupe.profil;
        double dBoue, dPresence = 0.0, dAir = 0.0;
        if (groupe.boueSeulement)
            dBoue = (q[2] - std::max(q[0], q[1])) - (z[2] - std::max(z[0], z[1]));
        else
        {
            // Zones are compared relative to zone 3. For voices the profile gives -6.9 + 2.3 =
            // -4.6; a group at -1 yields -3.6, and 0.6 of that lowers the mud by 2.16 dB before
            // rounding.
            dBoue = (q[2] - q[3]) - (z[2] - z[3]);
            dPresence = (q[4] - q[3]) - (z[4] - z[3]);
            // A group with no top end is not asked for air it cannot give.
            dAir = z[5] <= -39.0 ? 0.0 : (q[5] - q[3]) - (z[5] - z[3]);
        }
        dBoue = seuilCorrection(dBoue);
        dPresence = seuilCorrection(dPresence);
        dAir = seuilCorrection(dAir);

        for (int i : membres)
        {
            if (! t.pistes[i].nuvorel)
                continue;
            EqPiste& eq = t.eq[i];
            // The bounds hold even when the correction is 0: a voice the family rules cut to -4.5
            // returns to -3 here.
            eq.boue = borner(eq.boue + 0.6 * dBoue, -3.0, 2.0);
            if (! groupe.boueSeulement)
            {
                eq.presence = borner(eq.presence + 0.8 * dPresence, -4.0, 4.0);
                eq.air = borner(eq.air + 0.6 * dAir, -3.0, 3.0);
            }
            // The level steps read these predictions, so they must follow the last EQ change.
            predireNiveaux(i);
        }
    }
};

} // namespace

void proposerEgalisation(Travail& t)
{
    const int n = (int) t.pistes.size();
    t.eq.resize(n);
    t.rmsApres.assign(n, NIVEAU_ABSENT);
    t.lufsApres.assign(n, NIVEAU_ABSENT);
    Modele modele(t);
    for (int i = 0; i < n; ++i)
    {
        const Piste& piste = t.pistes[i];
        // Inactive tracks and those without nuvorel keep this copy as their proposal.
        t.eq[i] = piste.eqActuel;
        if (! t.active[i])
            continue;
        if (piste.nuvorel)
        {
            const Famille f = t.famille[i];
            EqPiste& eq = t.eq[i];
            eq.boue = std::max(eq.boue, (float) plancherBoue(f));
            ajusterCoupeBas(eq, f, coupeVoulue(piste, f));
            reglesDeFamille(eq, f, piste.mesures.bandes);
            // Must be filled before predireNiveaux, which measures the proposed EQ against it.
            modele.actuelle[i] = reponseZones(piste.eqActuel);
        }
        modele.predireNiveaux(i);
    }
    // Runs once every track is predicted, as a group's balance needs all its members. No family
    // belongs to two groups, so their order does not matter.
    if (t.styleMix == Style::Auto)
        for (const GroupeTonalite& groupe : GROUPES_TONALITE)
            modele.equilibrerTonalite(groupe);
}

} // namespace tirvane::mixauto
