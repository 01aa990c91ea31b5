#pragma once

// The companion application of the studio: answers "inventaire", "lecture",
// "solo", "solos-off", "faders" and "placer" from the studio's console, each
// with its answer type and the same `n`, after a scripted latency, unless a
// fault switch says otherwise. What a request asks is done on the console
// when its answer is due.

#include "studio/Console.h"
#include "studio/Pair.h"

#include <map>
#include <set>

namespace studio
{

class Compagnon : public Pair
{
public:
    Compagnon(const tirvane::Horloge& h, Console& console);

    // ---- Script.
    // Delay of every answer, and of those of one request type.
    double latenceMs = 0.0;
    std::map<juce::String, double> latences;
    // Says whether a request is refused (`ok` false, nothing done);
    // `refuser` refuses every one.
    std::function<bool(const juce::var& requete)> refuse;
    bool refuser = false;
    bool mauvaisN = false;    // answers with another `n`
    bool silence = false;     // does what is asked, never answers
    bool deconnecter = false; // hangs up instead of answering
    // Leaves (hangs up) at this studio time; never when negative.
    double partirA = -1.0;
    // Tracks whose faders it sets but leaves out of the `resultats` it
    // reports.
    std::set<int> nonSignalees;
    // "placer" lands each fader this many positions off the one asked (a
    // host whose fader steps are not the companion's), and reports where.
    int decalagePlacer = 0;

    // ---- Hostile content (fault switches of what it says, not of what it
    // does). What it announces of a console track, key by key, in place of
    // the truth: "piste", "db", "nom" (a void value leaves the key out). A
    // request addresses the track whose announced "piste" is exactly the one
    // received (an integer equal to it, or the same text), so a request for
    // an id cut short reaches whichever track answers to what is left.
    std::map<int, std::map<juce::String, juce::var>> annonce;
    // Raw positions as this host counts them: the console's position times
    // `echellePosition`, written as a number with decimals when
    // `positionsReelles`; "placer" divides back.
    double echellePosition = 1.0;
    bool positionsReelles = false;
    // Every answer padded past the number of values a message may hold.
    bool reponseTropGrande = false;
    // Every answer padded past the frame bound: the server closes the
    // connection on it.
    bool reponseHorsTrame = false;

    // Requests received, by type, in order (with or without `n`).
    std::vector<juce::String> requetes;

    // The track list as "pistes" lists it.
    juce::Array<juce::var> pistes() const;
    // A "pistes" message without `n`, as the companion sends when it
    // connects and whenever the host's tracks change.
    void annoncer();

    juce::var bonjour() const override;
    void recevoir(const juce::var& message) override;
    void agir(double maintenantMs) override;

private:
    Console& console;
    struct Prevue
    {
        double quand;
        juce::var requete;
    };
    std::vector<Prevue> prevues;

    void executer(const juce::var& requete);
    // The track a request names, by what was announced; null when none.
    PisteStudio* pisteAnnoncee(const juce::var& id);
    juce::var idAnnonce(const PisteStudio& p) const;
    juce::var positionAnnoncee(int valeur) const;
};

} // namespace studio
