/*
 * Keeps the page in step with the network and the conductor, and holds its sliders and layout.
 * Notices only set a flag; `tic` turns it into one `rafraichir`, which copies the instances and
 * the conductor's state, rebuilds or updates the sliders, then compares a fresh recording of the
 * page with the previous one before asking for a repaint. Rows and layout depend on each other:
 * `resized` clears the signature when the row capacity changed, the next refresh rebuilds the
 * sliders, and a rebuild ends in `resized` to place them.
 */
#include "panneau/PanneauMixAuto.h"

#include "panneau/Textes.h"
#include "processeur/HoteChef.h"

namespace
{
constexpr int TICS_SANS_NOUVELLES = 8; // a quiet page still refreshes about once a second

bool sourisEnfonceeSur(const juce::Slider& s)
{
    return s.isMouseButtonDown();
}
} // namespace

ActionsMix ActionsMix::de(ChefMix& chef)
{
    // The lambdas hold `chef` by reference, so it must outlive the returned object and its copies.
    ActionsMix a;
    a.lancer = [&chef] { chef.lancer(); };
    a.arreter = [&chef] { chef.arreter(); };
    a.ecouterApres = [&chef] { chef.ecouterApres(); };
    a.placer = [&chef](bool apres) { chef.placer(apres); };
    a.garder = [&chef] { chef.garder(); };
    a.annuler = [&chef] { chef.annuler(); };
    a.calculer = [&chef] { chef.calculer(); };
    return a;
}

PanneauMixAuto::PanneauMixAuto(tirvane::reseau::Chef& s, ChefMix& c, ReglagesMix r)
    : PanneauMixAuto(&s, std::make_unique<ReseauChef>(s), nullptr, c, r)
{
}

PanneauMixAuto::PanneauMixAuto(ReseauMix& reseau, ChefMix& c, ReglagesMix r)
    : PanneauMixAuto(nullptr, nullptr, &reseau, c, r)
{
}

// The public constructors pass either an owned network or a borrowed one; with neither, `registre`
// would bind through a null pointer. `reseauServeur` is declared before `registre`, so it is
// already filled when `registre` binds to it.
PanneauMixAuto::PanneauMixAuto(tirvane::reseau::Chef* s, std::unique_ptr<ReseauMix> propre, ReseauMix* reseau,
                               ChefMix& c, ReglagesMix r)
    : reseauServeur(std::move(propre)),
      serveur(s),
      registre(reseau != nullptr ? *reseau : *reseauServeur),
      chefMix(c),
      boutonEcouter(quendril::utf8("Écouter et proposer")),
      boutonArreter(quendril::utf8("Arrêter l'écoute")),
      boutonApres(quendril::utf8("Écouter l'après")),
      boutonAvant("Avant"),
      boutonGarder("Garder"),
      boutonAnnuler("Annuler"),
      boutonVoir("Voir les plugins"),
      boutonsIntensite { Pilule(quendril::utf8("Léger")), Pilule("Normal"), Pilule("Fort") },
      boutonsGenre { Pilule("Auto"), Pilule("Rap"), Pilule(quendril::utf8("Électro")), Pilule("Orchestral"),
                     Pilule("Pop"), Pilule("Rock") },
      boutonsCible { Pilule(quendril::utf8("−14 LUFS")), Pilule(quendril::utf8("−12,5 LUFS")),
                     Pilule(quendril::utf8("−11,5 LUFS")) },
      reglages(r)
{
    // An opaque component gets nothing painted behind it, so `paint` has to cover the whole area.
    setOpaque(true);
    // Peers may talk hundreds of times a second: their news only marks the
    // page stale, and the next tick draws it once.
    if (serveur != nullptr)
        serveur->surChangement = [this] { signaler(); };
    chefMix.surChangement = [this] { signaler(); };
    initialiserBoutons();
    for (auto* b : boutons())
        addChildComponent(*b);
    startTimer(PERIODE_MS);
}

PanneauMixAuto::~PanneauMixAuto()
{
    // Both notices capture `this`, so they are emptied before the members go. The server and the
    // conductor must therefore outlive the page.
    if (serveur != nullptr)
        serveur->surChangement = nullptr;
    chefMix.surChangement = nullptr;
    stopTimer();
}

std::vector<Pilule*> PanneauMixAuto::boutons()
{
    std::vector<Pilule*> v { &boutonEcouter, &boutonArreter, &boutonApres, &boutonAvant,
                             &boutonGarder,  &boutonAnnuler, &boutonVoir };
    for (auto& b : boutonsIntensite)
        v.push_back(&b);
    for (auto& b : boutonsGenre)
        v.push_back(&b);
    for (auto& b : boutonsCible)
        v.push_back(&b);
    return v;
}

void PanneauMixAuto::tic()
{
    // A hidden page returns early from `rafraichir` without resetting the flag or this count, so
    // the first tick after it is shown again refreshes it.
    ++ticsSansRafraichir;
    if (aRafraichir || ticsSansRafraichir >= TICS_SANS_NOUVELLES)
        rafraichir();
}

// ---- Refresh

void PanneauMixAuto::rafraichir()
{
    if (! isVisible())
        return;
    aRafraichir = false;
    ticsSansRafraichir = 0;
    ++rafraichissements;

    instances = registre.instances();
    // Both pointers look into `instances`, the page's own list, and hold only until it is next
    // assigned.
    const tirvane::reseau::Chef::Instance* choisie = nullptr;
    const tirvane::reseau::Chef::Instance* premiere = nullptr;
    for (const auto& i : instances)
        if (i.role == "plugin")
        {
            if (premiere == nullptr)
                premiere = &i;
            if (i.numero == numeroChoisi)
                choisie = &i;
        }
    // When the selected plug-in has left, the first one takes over: with 7 selected and only 3 and
    // 5 present, 3 becomes the selection. Without any plug-in the number is 0.
    if (choisie == nullptr)
        choisie = premiere;
    numeroChoisi = choisie != nullptr ? choisie->numero : 0;

    etat = chefMix.etatAffiche;
    const auto p = etat.phase;
    // A phase outside these three forces the proposal view; the three leave the view as it was.
    if (p != ChefMix::Phase::Repos && p != ChefMix::Phase::PropositionPrete && p != ChefMix::Phase::Fini)
        vueProposition = true;

    // The sliders are built before the loop that hides them, because a new slider is added
    // visible. The buttons are placed before the recording, because the drawing code reads their
    // visibility.
    construireReglages(choisie != nullptr ? choisie->parametres : juce::var());
    for (auto& r : reglagesPlugin)
        r.curseur->setVisible(! vueProposition);
    placerBoutons();
    mettreAJourReglages();
    // Peers talk far more often than the page changes: only what would look
    // different is repainted (the sliders repaint themselves).
    auto releve = relever(1.0f);
    // This fingerprint is taken at scale 1 and compared only with earlier refreshes, not with the
    // one `paint` keeps. Even when nothing needs repainting, the recording has refilled the click
    // zones of the plug-in list.
    if (releve.empreinte() == empreinteDemandee)
        return;
    ++repeintsDemandes;
    // The whole page is repainted the first time, when the calls cannot be paired, or when no call
    // differs and only a counted value such as the width did.
    juce::RectangleList<int> zones;
    if (! tracesDemandees.empty() && panneau::Pinceau::differences(tracesDemandees, releve.traces(), zones)
        && ! zones.isEmpty())
        for (const auto& zone : zones)
            repaint(zone);
    else
        repaint();
    empreinteDemandee = releve.empreinte();
    tracesDemandees = releve.traces();
}

void PanneauMixAuto::construireReglages(const juce::var& parametres)
{
    // Only the rows the card can show get a slider: a peer publishing
    // thousands of descriptors must not freeze the window.
    const auto* liste = parametres.getArray();
    // Stored even when the rows stay as they are, since `resized` compares the new capacity with
    // it.
    capaciteReglages = reglagesVisibles();
    const int n = liste != nullptr ? juce::jmin(liste->size(), capaciteReglages) : 0;
    // Plug-in number and row ids, for example "7|a|b". Values are left out, so a moving value does
    // not destroy the slider being dragged.
    juce::String signature(numeroChoisi);
    for (int i = 0; i < n; ++i)
        signature << "|" << liste->getReference(i)["id"].toString();
    if (signature == signatureReglages)
        return;

    signatureReglages = signature;
    reglagesPlugin.clear();
    for (int i = 0; i < n; ++i)
    {
        const auto& d = liste->getReference(i);
        Reglage r { d["id"].toString(), std::make_unique<juce::Slider>(), d["nom"].toString(), d["texte"].toString() };
        auto& s = *r.curseur;
        // 5 steps give an interval of 0.25, so 0, 0.25, 0.5, 0.75 and 1. Outside 2 to 63 the
        // interval is 0, a continuous slider; the lower bound also avoids dividing by zero at 1.
        const int pas = (int) d["pas"];
        s.setRange(0.0, 1.0, pas >= 2 && pas <= 63 ? 1.0 / (pas - 1) : 0.0);
        s.setValue((double) d["valeur"], juce::dontSendNotification);
        s.setColour(juce::Slider::trackColourId, quendril::cyan);
        s.setColour(juce::Slider::thumbColourId, C::texte);
        s.setColour(juce::Slider::backgroundColourId, quendril::traitControle);
        s.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        // Set after the first value, so building a row sends nothing. The id and number are copied
        // because `r` is moved and the selection may change; the slider's address stays good, as
        // only its owning pointer moves.
        s.onValueChange = [this, id = r.id, numero = numeroChoisi, curseur = &s] {
            const double valeur = (double) (float) curseur->getValue();
            auto* o = new juce::DynamicObject();
            o->setProperty("type", "regler");
            o->setProperty("parametre", id);
            o->setProperty("valeur", valeur);
            registre.envoyer(numero, juce::var(o));
        };
        addAndMakeVisible(s);
        reglagesPlugin.push_back(std::move(r));
    }
    resized();
}

void PanneauMixAuto::mettreAJourReglages()
{
    const tirvane::reseau::Chef::Instance* choisie = nullptr;
    for (const auto& i : instances)
        if (i.numero == numeroChoisi)
            choisie = &i;
    const auto* liste = choisie != nullptr ? choisie->parametres.getArray() : nullptr;
    if (liste == nullptr)
        return;
    // The signature was checked just before: row i is descriptor i, so a
    // peer's long list is never searched once per row.
    for (size_t i = 0; i < reglagesPlugin.size() && (int) i < liste->size(); ++i)
    {
        auto& r = reglagesPlugin[i];
        const auto& d = liste->getReference((int) i);
        r.texte = d["texte"].toString();
        // A held slider keeps the user's value: an older one from the peer would pull the thumb
        // away from the mouse.
        if (! sourisEnfonceeSur(*r.curseur))
            r.curseur->setValue((double) d["valeur"], juce::dontSendNotification);
    }
}

void PanneauMixAuto::mouseUp(const juce::MouseEvent& e)
{
    if (vueProposition)
        return;
    for (const auto& [zone, numero] : zonesPlugins)
        if (zone.contains(e.getPosition()))
        {
            numeroChoisi = numero;
            // Forces a rebuild. The loop must stop after the refresh, which refills the
            // `zonesPlugins` it is walking through.
            signatureReglages.clear();
            rafraichir();
            return;
        }
}

// ---- Layout

juce::Rectangle<int> PanneauMixAuto::zoneReglages() const
{
    auto zone = carteDroite.reduced(20, 16);
    // The 26, 22 and 6 px of title, hint and gap in `dessinerReglages`; both must change together.
    zone.removeFromTop(54);
    return zone;
}

int PanneauMixAuto::reglagesVisibles() const
{
    // A card 400 px high leaves 400 - 32 - 54 = 314 px, so 7 rows of 44.
    return juce::jlimit(0, REGLAGES_MAX, zoneReglages().getHeight() / HAUTEUR_REGLAGE);
}

void PanneauMixAuto::resized()
{
    // For a page of 1000 by 600, `w` is 992: the left card gets 496, the gap 12 and the right card
    // 484, each 438 high.
    const int w = juce::jmax(0, getWidth() - 8);
    juce::Rectangle<int> zone(4, 0, w, juce::jmax(0, getHeight()));
    zoneTitre = zone.removeFromTop(54);
    zoneTable = zone.removeFromTop(64);
    zone.removeFromTop(12);
    zonePied = zone.removeFromBottom(24);
    zone.removeFromBottom(8);
    zoneContenu = zone;
    carteGauche = zone.removeFromLeft((int) ((float) w * 0.5f));
    zone.removeFromLeft(12);
    carteDroite = zone;

    if (reglagesVisibles() != capaciteReglages)
    {
        // Rebuilt on the next tick with as many rows as now fit.
        signatureReglages.clear();
        signaler();
    }
    auto bande = zoneReglages();
    for (auto& r : reglagesPlugin)
    {
        auto rangee = bande.removeFromTop(HAUTEUR_REGLAGE);
        // 260 is the 150 px of the name plus the 110 px of the value text drawn on either side. A
        // row of 444 px leaves a slider of 184; below 260 the width is 0.
        const int largeur = juce::jmax(0, rangee.getWidth() - 260);
        const int x = rangee.getWidth() < 260 ? rangee.getX() + 150 + (260 - rangee.getWidth()) / 2 : rangee.getX() + 150;
        r.curseur->setBounds(x, rangee.getCentreY() - 12, largeur, 24);
    }
    placerBoutons();
}
