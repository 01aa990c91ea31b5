/*
 * Turns the figures already worked out in a Travail into the rows and remarks of a Proposition.
 * ecrireReglages drives it: rows for active tracks, then for muted ones, a sort by distance from
 * the common shift decalage, and finally the output row. Remarks are written last because one of
 * them depends on whether any row exists. Rows pair numbers with a French explanation built from
 * the same values, so a threshold changed in one place has to be changed in its twin. For active
 * and muted tracks, a gain under 0.5 dB does not count as a move.
 */
#include "mixauto/Calcul.h"
#include "mixauto/Textes.h"

#include <algorithm>
#include <cmath>

namespace tirvane::mixauto
{

namespace
{

struct Compresseur
{
    float reduction; // dB before dosing; 0: no compressor for the family
    // Must stay above 1 wherever reduction is positive, because the threshold formula divides by 1
    // - 1/ratio.
    float ratio;
    // In milliseconds, the unit the explanation prints.
    float attaque;
    float relache;
};

// Rows are looked up by Famille, so their order must follow its index order. A row of zeros
// switches the compressor off, and its zero ratio is never divided by because proposerCompresseur
// returns first.
constexpr ParFamille<Compresseur> COMP_PAR_FAMILLE = { { {
    { 4, 4, 25, 80 },  { 4, 4, 10, 100 }, { 2, 2, 5, 60 },   { 4, 4, 15, 120 }, { 3, 3, 20, 150 },
    { 6, 4, 5, 80 },   { 4, 3, 10, 120 }, { 3, 3, 10, 120 }, { 2, 2, 30, 200 }, { 0, 0, 0, 0 },
    { 3, 3, 15, 120 }, { 2, 2, 20, 150 }, { 0, 0, 0, 0 },
} } };

constexpr const char* MUETTE_RAISON = "muette sur ce passage : suit le mix d'un bloc";
constexpr const char* SORTIE_RAISON = "garde le volume général du mix (pour comparer avant / après à volume égal)";
constexpr const char* RIEN_A_BOUGER = "Chaque famille est déjà à sa place par rapport au kick : rien à bouger.";

// Multiplies the table's reduction. With dosageIntensite, a 4 dB row ranges from 4 * 0.5 * 0.6 =
// 1.2 dB to 4 * 1.2 * 1.4 = 6.72 dB before rounding.
float dosageStyle(Style style)
{
    switch (style)
    {
        case Style::RapTrap:
        case Style::Electro: return 1.2f;
        case Style::Orchestral: return 0.5f;
        default: return 1.0f;
    }
}

float dosageIntensite(Intensite intensite)
{
    switch (intensite)
    {
        case Intensite::Leger: return 0.6f;
        case Intensite::Normal: return 1.0f;
        // Every value other than Leger and Normal lands here, the strongest dose.
        default: return 1.4f;
    }
}

bool differe(float a, float b, float tolerance)
{
    return std::fabs(a - b) > tolerance;
}

// The separator goes in only between parts, so callers can append in any combination without
// checking which one is first.
void ajouter(std::string& raison, const std::string& partie)
{
    if (! raison.empty())
        raison += " · ";
    raison += partie;
}

// Fills the compressor fields of r, or leaves compActive untouched when the track has no sibling
// plugin, already compresses, lacks a usable peak or belongs to a family without compressor. The
// caller relies on compActive afterwards to decide whether the row is worth keeping.
void proposerCompresseur(const Travail& t, int i, Reglage& r)
{
    const Piste& piste = t.pistes[i];
    const Compresseur& c = COMP_PAR_FAMILLE[t.famille[i]];
    if (! piste.nuvorel || piste.compActif || ! piste.mesures.valide || ! std::isfinite(piste.mesures.crete)
        || c.reduction <= 0.0f)
        return;
    const float dose = c.reduction * dosageStyle(t.style) * dosageIntensite(t.intensite);
    const float reduction = (float) arrondiDemi(dose);
    r.reductionVisee = reduction;
    // Under 1 dB the compressor is not proposed, though reductionVisee keeps the computed figure.
    // A 2 dB row with Orchestral and Leger gives 2 * 0.5 * 0.6 = 0.6 before rounding.
    if (reduction < 1.0f)
        return;
    r.compActive = true;
    r.compRatio = c.ratio;
    r.compAttaque = c.attaque;
    r.compRelache = c.relache;
    // The solo was measured at the master, after the host's fader; the
    // sibling's compressor hears the track before that fader and before its
    // own volume. Its threshold follows the level there, so a session whose
    // fader is lower and whose source is hotter gets the same compression.
    const double creteAuCompresseur = piste.mesures.crete - piste.fader - piste.volume;
    // A peak D dB over the threshold is reduced by D * (1 - 1/ratio), so the threshold sits
    // reduction / (1 - 1/ratio) under the peak. For a peak of -10 dB, 4 dB of reduction and ratio
    // 4, that is 4 / 0.75 = 5.33, giving -15.33 before rounding.
    const double seuil = arrondiDemi(creteAuCompresseur - reduction / (1.0 - 1.0 / c.ratio));
    r.compSeuil = (float) std::clamp(seuil, -40.0, 0.0);
}

// Explains the level of a whole family; the first matching case wins. An empty result means there
// is nothing to say about level, and the caller then adds no part.
std::string partieNiveau(const Travail& t, Famille f, double gain)
{
    const std::size_t n = t.parFamille[f].size();
    const std::string ensemble = n >= 2 ? " (" + std::to_string(n) + " pistes ensemble)" : "";
    const std::string nom = nomFamilleTexte(f);
    if ((int) rang(f) == t.ancreTexte)
        return "la référence du mix" + ensemble;
    // A non-zero family gain means the family was moved, so the text compares its distance from
    // the kick with the usual one. The tiny tolerance absorbs floating-point residue.
    if (std::fabs(t.g[f]) > 1e-9)
    {
        std::string s = nom + ensemble + " à " + texteEntierSigne(t.rel[f]) + " dB RMS du kick, ";
        if (t.styleMix == Style::Auto)
            return s + "dans les mix pros appris " + texteEntierSigne(ecartAuKick(f, Style::Appris));
        return s + "d'habitude " + texteEntierSigne(ecartAuKick(f, t.style)) + " en " + nomStyle(t.style);
    }
    // A group the solver left alone says so on any row it has, even one
    // made for its EQ or compressor alone, and says why: the other drum
    // tracks already fill the part of the kit that is its channel.
    if (t.enPlace[f])
        return nom + " déjà à sa place (" + texteEntierSigne(t.rel[f]) + " dB RMS du kick : les "
               + (groupeEquilibre(f) == 1 ? "aigus" : "médiums") + " de la batterie sont déjà remplis par ses autres pistes)";
    // The family itself did not move, yet the row has an audible gain from elsewhere, such as the
    // common shift, so the text says its balance was already right.
    if (std::fabs(gain) >= 0.5)
        return nom + " déjà à sa place (" + texteEntierSigne(t.rel[f]) + " dB RMS du kick)";
    return "";
}

// Uses the same tolerances as eqModifiee, so a row flagged as modified gets at least one EQ part.
// Keep the two in step.
void partiesEq(const EqPiste& avant, const EqPiste& apres, std::string& raison)
{
    if (differe(apres.coupeBas, avant.coupeBas, 0.5f))
    {
        // A lower low-cut lets bass back in. Going from 80 to 40 Hz reads as lowered; going from
        // 80 to 20 Hz falls under 20.5 and reads as removed.
        if (apres.coupeBas < avant.coupeBas)
            ajouter(raison, apres.coupeBas < 20.5f
                                ? std::string("coupe-bas retiré (le sub revient)")
                                : "coupe-bas descendu à " + texteFrequence(apres.coupeBas) + " Hz (le sub revient)");
        else
            ajouter(raison, "coupe-bas " + texteFrequence(apres.coupeBas) + " Hz (grave inutile)");
    }
    if (differe(apres.boue, avant.boue, 0.01f))
        ajouter(raison, texteDecimalSigne(apres.boue) + " dB vers 300 Hz"
                            + (apres.boue < 0.0f ? " (la boue)" : " (du corps)"));
    if (differe(apres.presence, avant.presence, 0.01f))
        ajouter(raison, texteDecimalSigne(apres.presence) + " dB vers 3,5 kHz"
                            + (apres.presence < 0.0f ? " (moins dur)" : " (plus de présence)"));
    if (differe(apres.air, avant.air, 0.01f))
        ajouter(raison, texteDecimalSigne(apres.air) + " dB d'air (10 kHz)");
}

bool eqModifiee(const EqPiste& avant, const EqPiste& apres)
{
    return differe(apres.boue, avant.boue, 0.01f) || differe(apres.presence, avant.presence, 0.01f)
           || differe(apres.air, avant.air, 0.01f) || differe(apres.coupeBas, avant.coupeBas, 0.5f);
}

// Builds one row per active track that has something to change: gain, EQ or compressor. The parts
// are appended in a fixed order: level, EQ, peak limit, compressor.
void lignesDesPistesActives(const Travail& t, std::vector<Reglage>& lignes)
{
    for (int i = 0; i < (int) t.pistes.size(); ++i)
    {
        if (! t.active[i])
            continue;
        const Piste& piste = t.pistes[i];
        const Famille f = t.famille[i];
        Reglage r;
        r.piste = i;
        r.gain = arrondiDemi(gainEffectif(t, i, t.decalage));
        // The highest gain that keeps this track's peak within 0.25 dB above the kick's. With the
        // kick at -6 and the track at -10 the limit is 4.25 dB. A track without a finite peak gets
        // a limit no real gain reaches.
        const double limiteCrete =
            std::isfinite(piste.mesures.crete) ? t.creteKick - piste.mesures.crete + 0.25 : 1000.25;
        // Compares the gain that was wanted, before gainEffectif, with the limit. It affects the
        // explanation alone, not r.gain.
        const bool creteRamenee = std::isfinite(t.creteKick) && f != Famille::Kick && t.gain[i] + t.decalage > limiteCrete;
        r.eqModifiee = piste.nuvorel && eqModifiee(piste.eqActuel, t.eq[i]);
        r.eq = t.eq[i];
        // Has to run before the test below, since a compressor alone is enough to keep the row.
        proposerCompresseur(t, i, r);
        if (! r.compActive && std::fabs(r.gain) < 0.5 && ! r.eqModifiee)
            continue;

        const std::string niveau = partieNiveau(t, f, r.gain);
        if (! niveau.empty())
            ajouter(r.raison, niveau);
        if (r.eqModifiee)
            partiesEq(piste.eqActuel, r.eq, r.raison);
        if (creteRamenee)
            ajouter(r.raison, "crête ramenée sous celle du kick (" + texteSimple(t.creteKick, 0) + " dB)");
        if (r.compActive)
            ajouter(r.raison, "comp " + texteSimple(r.compRatio, 0) + ":1, attaque " + texteSimple(r.compAttaque, 0)
                                  + " ms, ~" + texteSimple(r.reductionVisee, 1) + " dB sur les coups");
        lignes.push_back(std::move(r));
    }
}

bool estMuette(const Travail& t, int i)
{
    return ! t.active[i] && t.famille[i] != Famille::BusSortie && ! t.commeLeMix[i] && i != t.pisteSortie;
}

// Silent tracks were not balanced, but when the whole mix shifts they must shift too, or they
// would be out of proportion where they do play. A shift under 0.5 dB produces no rows.
void lignesDesPistesMuettes(const Travail& t, std::vector<Reglage>& lignes)
{
    if (std::fabs(t.decalage) < 0.5)
        return;
    for (int i = 0; i < (int) t.pistes.size(); ++i)
    {
        if (! estMuette(t, i))
            continue;
        const Piste& piste = t.pistes[i];
        // The track's own range can cut the shift down, so the result is tested again before a row
        // is made.
        const double g = arrondiDemi(limiter(t.decalage, piste.plageBas, piste.plageHaut));
        if (std::fabs(g) < 0.5)
            continue;
        Reglage r;
        r.piste = i;
        r.gain = g;
        r.raison = MUETTE_RAISON;
        r.eq = piste.eqActuel;
        lignes.push_back(std::move(r));
    }
}

void ecrireRemarques(const Travail& t, Proposition& p)
{
    // Same threshold as lignesDesPistesMuettes, so the wording follows the rule that moves the
    // muted tracks.
    const bool suitLeMix = std::fabs(t.decalage) >= 0.5;
    for (int i = 0; i < (int) t.pistes.size(); ++i)
    {
        if (i == t.pisteSortie || t.active[i])
            continue;
        const std::string& nom = t.pistes[i].nom;
        if (t.famille[i] == Famille::BusSortie)
            p.remarques.push_back(nom + " : bus / sortie, pas touché");
        else if (t.commeLeMix[i])
            p.remarques.push_back(
                nom + " : seule, elle sonne comme le mix entier (sans doute un bus ou une pile), pas touchée");
        else
            p.remarques.push_back(nom + (suitLeMix ? " : muette sur ce passage, suit le mix d'un bloc"
                                                   : " : muette sur ce passage, pas touchée"));
    }

    if (suitLeMix)
    {
        std::string ligne = "Tout le mix " + texteDecimalSigne(t.decalage);
        if (t.casKick)
            ligne += " dB d'un bloc : le kick tape à " + texteSimple(t.creteKick, 0)
                     + " dB, les autres pistes autour, le master sous " + texteSimple(t.plafondMaster, 0)
                     + " dB avant Glorvin et Crestok";
        else if (! std::isfinite(t.plafondMaster))
            ligne += " dB d'un bloc : le même volume qu'avant";
        else
            ligne += " dB d'un bloc : ses crêtes arrivent au master vers " + texteSimple(t.plafondMaster, 0)
                     + " dB, avant tout traitement (Glorvin et Crestok font le volume final)";
        p.remarques.push_back(ligne);
    }
    // Needs the rows to be complete already, which is why ecrireReglages calls this function last.
    if (p.reglagesPistes.empty())
        p.remarques.push_back(RIEN_A_BOUGER);
}

} // namespace

void ecrireReglages(const Travail& t, Proposition& p)
{
    std::vector<Reglage>& lignes = p.reglagesPistes;
    lignesDesPistesActives(t, lignes);
    lignesDesPistesMuettes(t, lignes);

    // The tracks whose own change is largest come first.
    const auto cle = [&t](const Reglage& r) { return std::fabs(r.gain - t.decalage) + (r.eqModifiee ? 1.0 : 0.0); };
    // With a shift of -3, a track at -3 scores 0, one at -3 with new EQ scores 1, and one at -1
    // scores 2 and comes first. The stable sort keeps ties in track order, active before muted.
    std::stable_sort(lignes.begin(), lignes.end(), [&cle](const Reglage& a, const Reglage& b) { return cle(a) > cle(b); });

    // Added after the sort so that it stays at the bottom, and left out when no other row exists,
    // since there would be no change to compensate.
    if (std::fabs(t.gainSortie) > 1e-9 && ! lignes.empty())
    {
        Reglage r;
        r.piste = t.pisteSortie;
        r.gain = t.gainSortie;
        r.raison = SORTIE_RAISON;
        lignes.push_back(std::move(r));
    }
    ecrireRemarques(t, p);
}

} // namespace tirvane::mixauto
