/*
 * Draws the page and keeps it as a picture. `paint` first runs `peindre` into a recorder; if the
 * recording differs from the picture's, it runs `peindre` again into the picture, limited to the
 * changed areas when they are known, and then copies the picture to the window. The drawing
 * methods read the state left by the last refresh and the rectangles set by the layout. They also
 * run during a refresh, so the same state must give the same calls in the same order.
 */
#include "panneau/PanneauMixAuto.h"
#include "panneau/Dessin.h"
#include "panneau/Textes.h"

using quendril::utf8;


namespace
{
// Colours are written alpha first: the same tint at about 10 % for the fill (0x1a of 0xff) and 60
// % for the outline (0x99).
const juce::Colour FOND_CHOISI { 0x1a22d3eeu };
const juce::Colour TRAIT_CHOISI { 0x9922d3eeu };
constexpr int HAUTEUR_LIGNE_PLUGIN = 50;
constexpr int HAUTEUR_LIGNE_MIN = 46;
constexpr float SERRAGE_PIED = 0.9f;

} // namespace

void PanneauMixAuto::paint(juce::Graphics& g)
{
    ++peintures;
    zonePeinte = g.getClipBounds();
    // The picture is kept in physical pixels so that text stays sharp: a page of 800 by 600 at
    // scale 1.5 needs 1200 by 900.
    const float echelle = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = juce::roundToInt((float) getWidth() * echelle), h = juce::roundToInt((float) getHeight() * echelle);
    if (w <= 0 || h <= 0)
        return;
    // Recorded again instead of reusing the refresh's recording, because this one counts the real
    // scale and the state at the time of painting.
    auto releve = relever(echelle);
    const bool neuf = ! calque.isValid() || calque.getWidth() != w || calque.getHeight() != h;
    if (neuf || releve.empreinte() != empreinteCalque)
    {
        juce::RectangleList<int> zones;
        // A new picture has no earlier content to keep, so it is drawn whole. So is one whose
        // calls cannot be paired, or where only a counted value changed and no area came out.
        const bool partiel = ! neuf && panneau::Pinceau::differences(tracesCalque, releve.traces(), zones)
                             && ! zones.isEmpty();
        // A path is cut at the right edge of the clip's bounds with its last
        // column a shade short: that edge must be the page's, as when the
        // whole page is drawn.
        if (partiel)
            zones.add({ getWidth() - 1, zones.getBounds().getY(), 1, 1 });
        if (neuf)
            calque = pourCalque(w, h);
        juce::Graphics gc(calque);
        // The scale comes before the clip, so that `zones` is read in page units like the rest of
        // the drawing.
        gc.addTransform(juce::AffineTransform::scale(echelle));
        if (partiel)
            gc.reduceClipRegion(zones);
        // The filter skips calls outside the clip; a null filter draws them all, as a whole redraw
        // needs.
        panneau::Pinceau pinceau(gc, partiel ? &zones : nullptr);
        peindre(pinceau);
        // The fingerprint and traces describe what the picture now holds, so they change only
        // together with it.
        empreinteCalque = releve.empreinte();
        tracesCalque = releve.traces();
    }
    // Scaling back by 1/`echelle` puts one picture pixel on one physical pixel. This copy is made
    // even when nothing was redrawn.
    g.drawImageTransformed(calque, juce::AffineTransform::scale(1.0f / echelle));
}

juce::Image PanneauMixAuto::pourCalque(int w, int h)
{
    // A window dragged bigger or smaller by a few pixels keeps its memory:
    // a new page-sized image costs about as much as drawing the page.
    const auto aire = [](const juce::Image& i) { return (double) i.getWidth() * (double) i.getHeight(); };
    // A page of 1000 by 700 reserves 1064 by 764 and can grow that far without a new allocation.
    // The reserve is replaced once its area is more than twice the page's, as at 640 by 600.
    if (! reserveCalque.isValid() || reserveCalque.getWidth() < w || reserveCalque.getHeight() < h
        || aire(reserveCalque) > 2.0 * (double) w * (double) h)
        reserveCalque = juce::Image(juce::Image::RGB, w + MARGE_CALQUE, h + MARGE_CALQUE, false);
    // The clipped image shares the reserve's pixels, so it may show older content until the page
    // is drawn whole.
    return reserveCalque.getClippedImage({ 0, 0, w, h });
}

panneau::Pinceau PanneauMixAuto::relever(float echelle)
{
    panneau::Pinceau releve;
    // Size and scale are counted before the calls, so the same calls at another scale still give
    // another fingerprint.
    releve.compter(getWidth());
    releve.compter(getHeight());
    releve.compter(echelle);
    peindre(releve);
    return releve;
}

void PanneauMixAuto::peindre(panneau::Pinceau& g)
{
    // `fond` leaves these cards unfilled, so each one listed must be drawn afterwards with the
    // same radius. The proposal view has a single card and passes an empty rectangle as the third.
    g.fond(getLocalBounds(), quendril::fondPage, { zoneTable, vueProposition ? zoneContenu : carteGauche,
                                                   vueProposition ? juce::Rectangle<int>() : carteDroite }, RAYON_CARTE);

    auto titre = zoneTitre;
    g.ligne("Mix auto", titre.removeFromTop(28), C::texte, police(20.0f, true));
    juce::String sousTitre = utf8("Tous les plugins Tirvane de ton projet se branchent ici tout seuls. Choisis-en un pour le "
                                  "régler d'ici. ");
    if (serveur != nullptr && serveur->port == 0)
        sousTitre << utf8("(le réseau n'a pas pu s'ouvrir)");
    g.ligne(sousTitre, titre, C::texte3, police(12.5f, false));

    dessinerCompagnon(g);
    if (vueProposition)
    {
        dessinerProposition(g);
        g.ligneSerree(utf8("Le kick est la référence. Le mix auto règle tes Nuvorel (volume + EQ), tes Resquin (résonances), la "
                           "colle de Glorvin et le volume final de Crestok. Tes autres plugins restent comme tu les as réglés."),
                      zonePied, C::texte3, police(12.0f, false), SERRAGE_PIED);
        // The click zones of the list keep their old content here; `mouseUp` ignores them in this
        // view.
        return;
    }
    dessinerPlugins(g);
    dessinerReglages(g);
    g.ligne(utf8("Mix automatique : mets le cycle sur ton refrain ou ton drop, puis « Écouter et proposer » (Tirvane Mix doit "
                 "être lancé)."),
            zonePied, C::texte3, police(12.0f, false));
}

void PanneauMixAuto::dessinerCompagnon(panneau::Pinceau& g)
{
    g.carte(zoneTable, RAYON_CARTE);
    const auto* compagnon = panneau::compagnonAffiche(instances);
    g.rond({ (float) zoneTable.getX() + 25.0f - 4.5f, (float) zoneTable.getY() + 22.0f - 4.5f, 9.0f, 9.0f },
           compagnon != nullptr ? C::ok : C::texte3);

    auto zone = zoneTable.reduced(20, 10);
    zone.removeFromLeft(18);
    g.ligne("Tirvane Mix", zone.removeFromTop(24), C::texte, police(14.0f, true));
    // Keeps 370 px on the right free for the buttons, which is why they must be placed before the
    // page is recorded.
    if (boutonEcouter.isVisible() || boutonVoir.isVisible())
        zone.setWidth(juce::jmax(0, zone.getWidth() - 370));
    g.ligne(panneau::ligneCompagnon(compagnon), zone, C::texte2, police(12.5f, false));
}

void PanneauMixAuto::dessinerPlugins(panneau::Pinceau& g)
{
    g.carte(carteGauche, RAYON_CARTE);
    auto zone = carteGauche.reduced(20, 16);
    const int n = panneau::nombrePlugins(instances);
    g.ligne(panneau::titrePlugins(n), zone.removeFromTop(26), C::texte, police(15.0f, true));
    zone.removeFromTop(8);
    // Cleared before the empty case returns, so that rows of departed plug-ins cannot be clicked.
    zonesPlugins.clear();
    if (n == 0)
    {
        g.ajuste(utf8("Aucun pour l'instant. Pose Lumbrel, Resquin, Drovank, Spanvel, Warmund, Shivrel ou Crestok "
                      "sur tes pistes : ils apparaissent ici. (Il faut leur nouvelle version, qui sait se "
                      "brancher.)"),
                 zone.removeFromTop(60), C::texte3, police(12.5f, false), 4);
        return;
    }
    for (const auto& i : instances)
    {
        if (i.role != "plugin")
            continue;
        // The last row may be 46 to 49 px high instead of 50. With 200 px left, three rows and
        // their gaps take 162 and the remaining 38 end the list.
        if (zone.getHeight() < HAUTEUR_LIGNE_MIN)
            break;
        const auto rangee = zone.removeFromTop(HAUTEUR_LIGNE_PLUGIN);
        zone.removeFromTop(4);
        // Filled in recording runs too, so the zones follow a refresh without waiting for a paint.
        zonesPlugins.emplace_back(rangee, i.numero);
        if (i.numero == numeroChoisi)
        {
            g.arrondi(rangee.toFloat(), 8.0f, FOND_CHOISI);
            // Inset by half a pixel so that the 1 px line, centred on its path, stays inside the
            // row.
            g.contour(rangee.toFloat().reduced(0.5f), 8.0f, TRAIT_CHOISI, 1.0f);
        }
        auto dedans = rangee.reduced(12, 6);
        auto premiere = dedans.removeFromTop(19);
        g.ligne(i.plugin, premiere, C::texte, police(14.0f, true));
        g.ligne(i.piste.isEmpty() ? juce::String("(piste sans nom)") : i.piste, premiere.withTrimmedLeft(110),
                quendril::cyan, police(12.5f, true));
        g.ligne(panneau::apercuParametres(i.parametres), dedans, C::texte3, police(11.5f, false));
    }
}

void PanneauMixAuto::dessinerReglages(panneau::Pinceau& g)
{
    g.carte(carteDroite, RAYON_CARTE);
    auto zone = carteDroite.reduced(20, 16);
    const tirvane::reseau::Chef::Instance* choisie = nullptr;
    for (const auto& i : instances)
        if (i.numero == numeroChoisi)
            choisie = &i;
    const auto titre = choisie != nullptr
                           ? choisie->plugin + utf8(" · ") + (choisie->piste.isEmpty() ? utf8("piste sans nom") : choisie->piste)
                           : utf8("Réglages");
    g.ligne(titre, zone.removeFromTop(26), C::texte, police(15.0f, true));
    g.ligne(choisie != nullptr ? utf8("Tourne un curseur : le plugin bouge comme si tu tournais son bouton.")
                               : utf8("Choisis un plugin dans la liste."),
            zone.removeFromTop(22), C::texte3, police(12.0f, false));
    // Title, hint and this gap add up to the 54 px that `zoneReglages` removes, which keeps the
    // texts level with their sliders.
    zone.removeFromTop(6);
    for (const auto& r : reglagesPlugin)
    {
        // Only the two texts are drawn; the slider between them is a child component that paints
        // itself.
        auto bande = zone.removeFromTop(HAUTEUR_REGLAGE);
        g.ligne(r.nom, bande.removeFromLeft(150), C::texte2, police(12.5f, true));
        g.ligne(r.texte, bande.removeFromRight(110), quendril::cyan, mono(12.0f, true), juce::Justification::centredRight);
    }
}
