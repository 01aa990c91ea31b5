/*
 * Turns one set of measurements into six cards of ready-made text, each with a rating and a help
 * sentence. The note functions hold the thresholds, and kpis applies them while building the cards
 * in display order. Invalid measurements still give six cards, with dashes and neutral ratings, so
 * the page keeps its shape. Nothing is stored between calls.
 */
#include "vue/Cartes.h"

#include "vue/Apparence.h"

namespace quendril
{
// Comparisons are strict and run from the loudest down: −7.9 is a problem, −8.0 a warning, and
// both −11.0 and −18.0 are still good. Swapping the first two tests would hide the problem band.
int noteLoudness(double lufs)
{
    if (lufs > -8.0)
        return probleme;
    if (lufs > -11.0 || lufs < -18.0)
        return attention;
    return bon;
}

int noteCrete(double crete)
{
    if (crete > -0.1)
        return probleme;
    if (crete > -1.0)
        return attention;
    return bon;
}

int noteFacteurCrete(double facteur)
{
    if (facteur < 6.0)
        return probleme;
    if (facteur < 9.0)
        return attention;
    return bon;
}

int noteCorrelation(double correlation)
{
    if (correlation < 0.0)
        return probleme;
    if (correlation > 0.95 || correlation < 0.3)
        return attention;
    return bon;
}

std::vector<Kpi> kpis(const tirvane::Mesures& m, bool direct)
{
    const bool v = m.valide;
    const auto tiret = utf8("—");
    const auto valeur = [&](double x, int decimales) { return v ? texteNombre(x, decimales) : tiret; };
    const auto note = [&](int etat) { return v ? etat : (int) neutre; };

    std::vector<Kpi> cartes;
    // Both titles read the same field, so the caller must pass the measurements that match
    // `direct`.
    cartes.push_back({ direct ? utf8("COURT TERME (3 S)") : utf8("LOUDNESS INTÉGRÉ"), valeur(m.lufs, 1), "LUFS",
                       utf8("cible plateformes ≈ −14"), note(noteLoudness(m.lufs)),
                       utf8("Niveau perçu (norme BS.1770-4). Spotify, YouTube et TikTok normalisent autour de −14 LUFS.") });
    cartes.push_back({ utf8("CRÊTE VRAIE"), valeur(m.crete, 1), "dB", utf8("garder ≤ −1 dB"), note(noteCrete(m.crete)),
                       utf8("Crête estimée entre les échantillons (suréchantillonnage 4×). Au-dessus de −1 dB, "
                            "l'encodage MP3/AAC peut saturer.") });
    cartes.push_back({ utf8("FACTEUR DE CRÊTE"), valeur(m.facteurCrete, 1), "dB", utf8("sous 6 dB = écrasé"),
                       note(noteFacteurCrete(m.facteurCrete)),
                       utf8("Écart entre la crête et le niveau moyen : ce qui reste de dynamique après compression.") });
    // Only the fourth card changes kind with the view; the count and the other positions stay the
    // same.
    if (direct)
        cartes.push_back({ utf8("MOMENTANÉ (0,4 S)"), valeur(m.momentane, 1), "LUFS", utf8("niveau à l'instant"), neutre,
                           utf8("Niveau des 400 dernières millisecondes.") });
    else
        cartes.push_back({ "PLAGE DYNAMIQUE", valeur(m.lra, 1), "LU", utf8("écart fort / faible"), neutre,
                           utf8("LRA : écart entre les passages forts et faibles du morceau (EBU R128).") });
    // A valid mono record shows the word "mono" with no unit; an invalid one shows the dash.
    cartes.push_back({ utf8("LARGEUR STÉRÉO"), v && ! m.stereo ? juce::String("mono") : valeur(m.largeur, 1),
                       m.stereo ? "dB" : "", utf8("côtés vs centre"), neutre,
                       utf8("Énergie des côtés comparée au centre.") });
    cartes.push_back({ utf8("CORRÉLATION MONO"), v && m.stereo ? texteNombre(m.correlation, 2) : tiret, "",
                       utf8("négatif = annulation"), m.stereo ? note(noteCorrelation(m.correlation)) : (int) neutre,
                       utf8("Compatibilité mono : 1 = identique à gauche et à droite, négatif = des éléments "
                            "s'annulent en mono.") });
    return cartes;
}
} // namespace quendril
