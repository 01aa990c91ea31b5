#include "studio/ReseauStudio.h"

#include "reseau/Message.h"
#include "reseau/Trame.h"
#include "studio/Pair.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace studio
{

using tirvane::reseau::Instance;

namespace
{
// The decimals the wire's writer gives a double in (1e−5, 1e6): sixteen
// significant digits (a double's seventeenth is dropped).
int decimales(double a)
{
    if (a < 1.0)
        return a >= 1.0e-1 ? 16 : a >= 1.0e-2 ? 17 : a >= 1.0e-3 ? 18 : a >= 1.0e-4 ? 19 : 20;
    return a < 1.0e1 ? 15 : a < 1.0e2 ? 14 : a < 1.0e3 ? 13 : a < 1.0e4 ? 12 : a < 1.0e5 ? 11 : 10;
}

// A value as JSON text that reads back exactly as the wire's writer
// (chargeDe) would have it read, at a fraction of its cost on the studio's
// busiest messages (the siblings' readings, ten a second each): a number in
// the range where that writer prints fixed decimals is printed with the same
// decimals (whole numbers with one), a plain string as it is; anything else
// (escapes, non-finite, tiny or huge numbers) is written by that writer.
void ecrire(const juce::var& v, std::string& texte, bool infinisLitteraux)
{
    const auto parLeFilDeJuce = [&] { texte += juce::JSON::toString(v, true).toStdString(); };
    if (v.isDouble())
    {
        const double d = (double) v;
        const double a = std::abs(d);
        if (d == 0.0)
        {
            // Frequent (no reduction): that writer's text, kept.
            static const auto zero = juce::JSON::toString(0.0).toStdString(), moinsZero = juce::JSON::toString(-0.0).toStdString();
            texte += std::signbit(d) ? moinsZero : zero;
            return;
        }
        // A peer's writer that knows no infinity lets it overflow: the
        // server's reader reads the literal back as an infinity.
        if (infinisLitteraux && std::isinf(d))
        {
            texte += d < 0.0 ? "-1e999" : "1e999";
            return;
        }
        if (! (a > 1.0e-5 && a < 1.0e6))
            return parLeFilDeJuce();
        char tampon[48];
        const int n = (double) (int) d == d ? 1 : decimales(a);
        texte.append(tampon, std::to_chars(tampon, tampon + sizeof tampon, d, std::chars_format::fixed, n).ptr);
    }
    else if (v.isInt() || v.isInt64() || v.isBool())
        texte += v.isBool() ? ((bool) v ? "true" : "false") : std::to_string((juce::int64) v);
    else if (v.isString())
    {
        const auto& s = v.toString();
        const char* c = s.toRawUTF8();
        if (! std::all_of(c, c + std::strlen(c), [](char x) { return x >= 0x20 && x < 0x7f && x != '"' && x != '\\'; }))
            return parLeFilDeJuce();
        texte += '"';
        texte += c;
        texte += '"';
    }
    else if (const auto* tableau = v.getArray())
    {
        texte += '[';
        for (int i = 0; i < tableau->size(); ++i)
        {
            if (i > 0)
                texte += ", ";
            ecrire(tableau->getReference(i), texte, infinisLitteraux);
        }
        texte += ']';
    }
    else if (auto* o = v.getDynamicObject())
    {
        texte += '{';
        bool premiere = true;
        for (const auto& p : o->getProperties())
        {
            if (! premiere)
                texte += ", ";
            premiere = false;
            ecrire(p.name.toString(), texte, infinisLitteraux);
            texte += ": ";
            ecrire(p.value, texte, infinisLitteraux);
        }
        texte += '}';
    }
    else
        parLeFilDeJuce();
}

// What the reading end makes of the wire's text.
juce::var lu(const std::string& texte, bool* tropGrand = nullptr)
{
    return tirvane::reseau::messageDepuisCharge(texte.data(), texte.size(), tropGrand);
}

// A peer's message as the wire carries it: written as the wire's JSON, its
// infinities as overflowing literals. The server's own reader parses it back
// (lu), so nothing is shared between the two ends and a value the wire
// cannot carry arrives as it would.
const std::string& surLeFil(const juce::var& message)
{
    thread_local std::string charge; // its room kept from one message to the next
    charge.clear();
    ecrire(message, charge, true);
    return charge;
}
} // namespace

Reseau::Reseau(const tirvane::Horloge& h) : horloge(h) {}

Reseau::Connexion* Reseau::parNumero(int numero)
{
    const auto id = connexionDuNumero.find(numero);
    if (id == connexionDuNumero.end())
        return nullptr;
    auto& c = connexions.at(id->second);
    return c.ouverte ? &c : nullptr;
}

const Reseau::Connexion* Reseau::parNumero(int numero) const
{
    return const_cast<Reseau*>(this)->parNumero(numero);
}

std::vector<Instance> Reseau::instances() const
{
    // By ascending number, as the map of numbers holds them.
    std::vector<Instance> liste;
    liste.reserve(connexionDuNumero.size());
    for (const auto& [numero, id] : connexionDuNumero)
        if (const auto& c = connexions.at(id); c.ouverte && c.instance.plugin.isNotEmpty())
            liste.push_back(c.instance);
    return liste;
}

std::optional<Instance> Reseau::instance(int numero) const
{
    const auto* c = parNumero(numero);
    if (c == nullptr || c->instance.plugin.isEmpty())
        return std::nullopt;
    return c->instance;
}

tirvane::reseau::FinConnexion Reseau::finConnexion(int numero) const
{
    const auto id = connexionDuNumero.find(numero);
    if (id == connexionDuNumero.end())
        return tirvane::reseau::FinConnexion::aucune;
    return connexions.at(id->second).fin;
}

std::optional<Instance> Reseau::premierDuRole(const juce::String& role) const
{
    for (const auto& [numero, id] : connexionDuNumero)
        if (const auto& c = connexions.at(id); c.ouverte && c.instance.plugin.isNotEmpty() && c.instance.role == role)
            return c.instance;
    return std::nullopt;
}

void Reseau::envoyer(int numero, const juce::var& message)
{
    if (parNumero(numero) == nullptr)
    {
        ++perdus;
        return;
    }
    // Written as the server's writer does: a non-finite number goes out as null.
    auto texte = std::make_shared<std::string>();
    ecrire(message, *texte, false);
    Ecrit ecrit { numero, std::move(texte) };
    ecrits.push_back(ecrit);
    aLivrer.push_back(std::move(ecrit));
}

void Reseau::reglerBrut(int numero, const juce::String& parametre, float valeur)
{
    envoyer(numero, tirvane::reseau::reglageBrut(parametre, valeur));
}

int Reseau::connecter()
{
    const int id = prochaineConnexion++;
    connexions[id];
    return id;
}

int Reseau::recevoir(int connexion, const juce::var& message)
{
    const auto trouvee = connexions.find(connexion);
    if (trouvee == connexions.end() || ! trouvee->second.ouverte)
        return 0;
    const auto& charge = surLeFil(message);
    // The server reads no frame past its bound, and without it finds no next
    // frame: it closes the connection, and says why. A first message never
    // filed gives no number.
    if (charge.size() > (std::size_t) tirvane::reseau::CHARGE_MAX)
    {
        fermer(trouvee->second, tirvane::reseau::FinConnexion::tropGrande);
        return 0;
    }
    auto& instance = trouvee->second.instance;
    if (instance.numero == 0)
    {
        instance.numero = prochainNumero++;
        connexionDuNumero[instance.numero] = connexion;
    }
    bool tropGrand = false;
    const auto arrive = lu(charge, &tropGrand);
    tirvane::reseau::classer(instance, arrive, horloge.maintenantMs(), tropGrand);
    return instance.numero;
}

int Reseau::brancher(const juce::var& bonjour)
{
    return recevoir(connecter(), bonjour);
}

int Reseau::brancher(Pair& pair)
{
    const int connexion = connecter();
    pair.emettre = [this, connexion](const juce::var& m) { recevoir(connexion, m); };
    const int numero = recevoir(connexion, pair.bonjour());
    ecouter(numero, [&pair](const juce::var& m) { pair.recevoir(m); });
    return numero;
}

void Reseau::debrancher(int numero)
{
    if (auto* c = parNumero(numero))
        fermer(*c, tirvane::reseau::FinConnexion::autre);
}

void Reseau::fermer(Connexion& c, tirvane::reseau::FinConnexion fin)
{
    c.ouverte = false;
    c.fin = fin;
    c.surMessage = nullptr;
    if (const int numero = c.instance.numero; numero > 0)
        aLivrer.erase(std::remove_if(aLivrer.begin(), aLivrer.end(), [numero](const Ecrit& e) { return e.numero == numero; }),
                      aLivrer.end());
}

int Reseau::connexionDe(int numero) const
{
    for (const auto& [id, c] : connexions)
        if (c.ouverte && c.instance.numero == numero && numero > 0)
            return id;
    return 0;
}

void Reseau::ecouter(int numero, std::function<void(const juce::var&)> surMessage)
{
    if (auto* c = parNumero(numero))
        c->surMessage = std::move(surMessage);
}

void Reseau::livrer()
{
    std::vector<Ecrit> lot;
    lot.swap(aLivrer);
    for (const auto& ecrit : lot)
        // Looked up again for each: an earlier handler may have hung up.
        if (auto* c = parNumero(ecrit.numero); c != nullptr && c->surMessage)
        {
            const auto surMessage = c->surMessage; // may replace itself
            surMessage(lu(*ecrit.texte));
        }
}

void Reseau::lireEcrits() const
{
    for (; ecritsLus < ecrits.size(); ++ecritsLus)
        journal.push_back({ ecrits[ecritsLus].numero, lu(*ecrits[ecritsLus].texte) });
}

std::vector<juce::var> Reseau::envoisA(int numero) const
{
    lireEcrits();
    std::vector<juce::var> liste;
    for (const auto& e : journal)
        if (e.numero == numero)
            liste.push_back(e.message);
    return liste;
}

std::vector<Reseau::Envoi> Reseau::envoisDeType(const juce::String& type) const
{
    lireEcrits();
    std::vector<Envoi> liste;
    for (const auto& e : journal)
        if (tirvane::reseau::typeDe(e.message) == type)
            liste.push_back(e);
    return liste;
}

} // namespace studio
