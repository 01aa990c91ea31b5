#include "panneau/PanneauMixAuto.h"
#include "panneau/Dessin.h"
#include "panneau/Textes.h"

using quendril::utf8;


namespace
{
const juce::Colour FOND_CHOISI { 0x1a22d3eeu };
const juce::Colour TRAIT_CHOISI { 0x9922d3eeu };
constexpr int HAUTEUR_LIGNE_PLUGIN = 50;
constexpr int HAUTEUR_LIGNE_MIN = 46;
constexpr float SERRAGE_PIED = 0.9f;

} // namespace

void PanneauMixAuto::paint(juce::Graphics& g)
{
    g.fillAll(quendril::fondPage);

    auto titre = zoneTitre;
    panneau::ligne(g, "Mix auto", titre.removeFromTop(28), C::texte, police(20.0f, true));
    juce::String sousTitre = utf8("Tous les plugins Tirvane de ton projet se branchent ici tout seuls. Choisis-en un pour le "
                                  "régler d'ici. ");
    if (serveur != nullptr && serveur->port == 0)
        sousTitre << utf8("(le réseau n'a pas pu s'ouvrir)");
    panneau::ligne(g, sousTitre, titre, C::texte3, police(12.5f, false));

    dessinerCompagnon(g);
    if (vueProposition)
    {
        dessinerProposition(g);
        panneau::ligneSerree(g,
              utf8("Le kick est la référence. Le mix auto règle tes Nuvorel (volume + EQ), tes Resquin (résonances), la "
                   "colle de Glorvin et le volume final de Crestok. Tes autres plugins restent comme tu les as réglés."),
              zonePied, C::texte3, police(12.0f, false), SERRAGE_PIED);
        return;
    }
    dessinerPlugins(g);
    dessinerReglages(g);
    panneau::ligne(g,
          utf8("Mix automatique : mets le cycle sur ton refrain ou ton drop, puis « Écouter et proposer » (Tirvane Mix doit "
               "être lancé)."),
          zonePied, C::texte3, police(12.0f, false));
}

void PanneauMixAuto::dessinerCompagnon(juce::Graphics& g)
{
    quendril::dessinerCarte(g, zoneTable, 12.0f);
    const auto* compagnon = panneau::compagnonAffiche(instances);
    g.setColour(compagnon != nullptr ? C::ok : C::texte3);
    g.fillEllipse((float) zoneTable.getX() + 25.0f - 4.5f, (float) zoneTable.getY() + 22.0f - 4.5f, 9.0f, 9.0f);

    auto zone = zoneTable.reduced(20, 10);
    zone.removeFromLeft(18);
    panneau::ligne(g, "Tirvane Mix", zone.removeFromTop(24), C::texte, police(14.0f, true));
    if (boutonEcouter.isVisible() || boutonVoir.isVisible())
        zone.setWidth(juce::jmax(0, zone.getWidth() - 370));
    panneau::ligne(g, panneau::ligneCompagnon(compagnon), zone, C::texte2, police(12.5f, false));
}

void PanneauMixAuto::dessinerPlugins(juce::Graphics& g)
{
    quendril::dessinerCarte(g, carteGauche, 12.0f);
    auto zone = carteGauche.reduced(20, 16);
    const int n = panneau::nombrePlugins(instances);
    panneau::ligne(g, panneau::titrePlugins(n), zone.removeFromTop(26), C::texte, police(15.0f, true));
    zone.removeFromTop(8);
    zonesPlugins.clear();
    if (n == 0)
    {
        panneau::ajuste(g, utf8("Aucun pour l'instant. Pose Lumbrel, Resquin, Drovank, Spanvel, Warmund, Shivrel ou Crestok "
                              "sur tes pistes : ils apparaissent ici. (Il faut leur nouvelle version, qui sait se "
                              "brancher.)"),
                        zone.removeFromTop(60), C::texte3, police(12.5f, false), 4);
        return;
    }
    for (const auto& i : instances)
    {
        if (i.role != "plugin")
            continue;
        if (zone.getHeight() < HAUTEUR_LIGNE_MIN)
            break;
        const auto rangee = zone.removeFromTop(HAUTEUR_LIGNE_PLUGIN);
        zone.removeFromTop(4);
        zonesPlugins.emplace_back(rangee, i.numero);
        if (i.numero == numeroChoisi)
        {
            g.setColour(FOND_CHOISI);
            g.fillRoundedRectangle(rangee.toFloat(), 8.0f);
            g.setColour(TRAIT_CHOISI);
            g.drawRoundedRectangle(rangee.toFloat().reduced(0.5f), 8.0f, 1.0f);
        }
        auto dedans = rangee.reduced(12, 6);
        auto premiere = dedans.removeFromTop(19);
        panneau::ligne(g, i.plugin, premiere, C::texte, police(14.0f, true));
        panneau::ligne(g, i.piste.isEmpty() ? juce::String("(piste sans nom)") : i.piste, premiere.withTrimmedLeft(110),
              quendril::cyan, police(12.5f, true));
        panneau::ligne(g, panneau::apercuParametres(i.parametres), dedans, C::texte3, police(11.5f, false));
    }
}

void PanneauMixAuto::dessinerReglages(juce::Graphics& g)
{
    quendril::dessinerCarte(g, carteDroite, 12.0f);
    auto zone = carteDroite.reduced(20, 16);
    const tirvane::reseau::Chef::Instance* choisie = nullptr;
    for (const auto& i : instances)
        if (i.numero == numeroChoisi)
            choisie = &i;
    const auto titre = choisie != nullptr
                           ? choisie->plugin + utf8(" · ") + (choisie->piste.isEmpty() ? utf8("piste sans nom") : choisie->piste)
                           : utf8("Réglages");
    panneau::ligne(g, titre, zone.removeFromTop(26), C::texte, police(15.0f, true));
    panneau::ligne(g,
          choisie != nullptr ? utf8("Tourne un curseur : le plugin bouge comme si tu tournais son bouton.")
                             : utf8("Choisis un plugin dans la liste."),
          zone.removeFromTop(22), C::texte3, police(12.0f, false));
    zone.removeFromTop(6);
    for (const auto& r : reglagesPlugin)
    {
        auto bande = zone.removeFromTop(HAUTEUR_REGLAGE);
        panneau::ligne(g, r.nom, bande.removeFromLeft(150), C::texte2, police(12.5f, true));
        panneau::ligne(g, r.texte, bande.removeFromRight(110), quendril::cyan, mono(12.0f, true), juce::Justification::centredRight);
    }
}
