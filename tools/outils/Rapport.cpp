/*
 * Formats a measurement record by appending to a string stream, either as aligned French lines or
 * as compact JSON. Each form has its own number helper, because a non-finite figure becomes a dash
 * in text and null in JSON. The text form also uses the record's validity flags to hide figures,
 * whereas the JSON form writes the flags beside the figures and leaves that choice to its
 * consumer.
 */
#include "outils/Rapport.h"

#include <cmath>
#include <sstream>

namespace outils
{

namespace
{
// With one decimal and the unit "LUFS", -14.5 gives "−14.5 LUFS". An empty unit adds no trailing
// space; the pointer itself must not be null.
std::string valeur(double x, int decimales, const char* unite)
{
    if (! std::isfinite(x))
        return "—";
    std::string s = tirvane::nombre(x, decimales);
    if (! s.empty() && s[0] == '-')
        s = "−" + s.substr(1);
    return unite[0] != 0 ? s + " " + unite : s;
}

const char* ouiNon(bool b)
{
    return b ? "oui" : "non";
}

// Pads to a width in characters, not bytes (the labels carry accents).
std::string caler(const std::string& texte, size_t largeur)
{
    size_t caracteres = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "Durée analysée" counts
    // 14 characters for its 16 bytes and gets 20 spaces at width 34.
    for (const char c : texte)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
            ++caracteres;
    // A label that fills or exceeds the width still gets one space, which keeps it apart from its
    // value.
    return texte + std::string(caracteres < largeur ? largeur - caracteres : 1, ' ');
}

// JSON has no NaN or infinity. The ASCII hyphen is kept here, since a typographic minus would make
// the number unparsable.
std::string nombreJson(double x, int decimales)
{
    return std::isfinite(x) ? tirvane::nombre(x, decimales) : "null";
}
} // namespace

std::string enTexte(const tirvane::Mesures& m)
{
    std::ostringstream o;
    constexpr size_t L = 34;
    auto ligne = [&](const std::string& nom, const std::string& texte) { o << "  " << caler(nom, L) << texte << "\n"; };

    o << "Intensité et dynamique\n";
    ligne("Mesure valide", ouiNon(m.valide));
    ligne("Durée analysée", valeur(m.secondes, 1, "s"));
    ligne("Intensité intégrée", valeur(m.lufs, 1, "LUFS"));
    ligne("Intensité court terme (3 s)", valeur(m.courtTerme, 1, "LUFS"));
    ligne("Intensité momentanée (400 ms)", valeur(m.momentane, 1, "LUFS"));
    ligne("Crête vraie", valeur(m.crete, 1, "dBTP"));
    ligne("Facteur de crête", valeur(m.facteurCrete, 1, "dB"));
    ligne("Plage d'intensité (LRA)", valeur(m.lra, 1, "LU"));

    o << "\nStéréo\n";
    ligne("Stéréo", ouiNon(m.stereo));
    ligne("Largeur (côtés / centre)", valeur(m.largeur, 1, "dB"));
    ligne("Corrélation mono", valeur(m.correlation, 2, ""));

    o << "\nZones du spectre (part de l'énergie)" << (m.bandesValides ? "" : " — non mesurées") << "\n";
    for (int i = 0; i < tirvane::NB_BANDES; ++i)
    {
        const auto& b = tirvane::BANDES[i];
        const std::string nom = std::string(b.nom) + " (" + tirvane::nombre(b.min, 0) + "–" + tirvane::nombre(b.max, 0) + " Hz)";
        // The flag takes precedence over the figure: a finite value is still replaced by a dash
        // when the bands are not valid, and the row stays in place.
        ligne(nom, m.bandesValides ? valeur(m.bandes[i], 1, "dB") : "—");
    }

    o << "\nContrôles du mix" << (m.spectreValide ? "" : " — non mesurés") << "\n";
    ligne("Basse en mono (côtés 20–150 Hz)", valeur(m.basseLaterale, 1, "dB"));
    ligne("Clarté du bas-médium (200–500 Hz)", m.spectreValide ? valeur(m.basMedium, 1, "dB") : "—");
    ligne("Présence des voix (2–5 kHz)", m.spectreValide ? valeur(m.hautMedium, 1, "dB") : "—");

    o << "\nCôtés par zone (côtés / centre)" << (m.lateralesValides ? "" : " — non mesurés") << "\n";
    for (int i = 0; i < tirvane::NB_BANDES; ++i)
        ligne(tirvane::BANDES[i].nom, m.lateralesValides ? valeur(m.bandesLaterales[i], 1, "dB") : "—");
    return o.str();
}

std::string enJson(const tirvane::Mesures& m, const tirvane::Mesures* reference)
{
    std::ostringstream o;
    // The parameter binds only to an array of exactly six doubles, so a record with another band
    // count fails to compile here instead of being written short.
    auto tableau = [&](const double (&v)[6]) {
        o << "[";
        for (int i = 0; i < 6; ++i)
            o << (i ? "," : "") << nombreJson(v[i], 2);
        o << "]";
    };
    auto bo = [](bool b) { return b ? "true" : "false"; };
    o << "{\"valide\":" << bo(m.valide) << ",\"secondes\":" << nombreJson(m.secondes, 3) << ",\"stereo\":" << bo(m.stereo)
      << ",\"lufs\":" << nombreJson(m.lufs, 2) << ",\"courtTerme\":" << nombreJson(m.courtTerme, 2)
      << ",\"momentane\":" << nombreJson(m.momentane, 2) << ",\"crete\":" << nombreJson(m.crete, 2)
      << ",\"facteurCrete\":" << nombreJson(m.facteurCrete, 2) << ",\"lra\":" << nombreJson(m.lra, 2)
      << ",\"largeur\":" << nombreJson(m.largeur, 2) << ",\"correlation\":" << nombreJson(m.correlation, 3)
      << ",\"bandesValides\":" << bo(m.bandesValides) << ",\"bandes\":";
    tableau(m.bandes);
    o << ",\"spectreValide\":" << bo(m.spectreValide) << ",\"basseLaterale\":" << nombreJson(m.basseLaterale, 2)
      << ",\"basMedium\":" << nombreJson(m.basMedium, 2) << ",\"hautMedium\":" << nombreJson(m.hautMedium, 2)
      << ",\"lateralesValides\":" << bo(m.lateralesValides) << ",\"bandesLaterales\":";
    tableau(m.bandesLaterales);
    // The nested call leaves its own reference null, so the recursion stops after one level.
    if (reference != nullptr)
        o << ",\"reference\":" << enJson(*reference);
    o << "}";
    return o.str();
}

} // namespace outils
