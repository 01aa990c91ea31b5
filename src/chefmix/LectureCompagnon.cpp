/*
 * Turns the loosely typed JSON of another program into fixed records, and prepares levels and
 * positions for the way back. Ids, levels, positions and flags are tested for their type before
 * they are converted, so a wrong type ends as a default, an absent value or a skipped entry.
 * lirePistes builds the track list and lireReponse one answer; both read levels through niveauLu
 * and positions through Position::lue, so the two messages obey the same rules. memeNumero pairs
 * an answer with its request, and dbAEnvoyer puts a floor under an outgoing level.
 */
#include "chefmix/LectureCompagnon.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace cat = tirvane::reseau::catalogue;

namespace chefmix
{

namespace
{
juce::String utf8(const char* texte) { return juce::String::fromUTF8(texte); }

bool estEntier(const juce::var& v) { return v.isInt() || v.isInt64(); }

// A text the companion may write for a fader fully down.
bool texteMoinsInfini(const juce::var& v)
{
    if (! v.isString())
        return false;
    const auto t = v.toString().trim().toLowerCase();
    for (const char* s : { "-inf", "-infinity", "\xe2\x88\x92inf", "\xe2\x88\x92infinity" })
        if (t == utf8(s))
            return true;
    return false;
}

bool nombreMoinsInfini(const juce::var& v)
{
    return v.isDouble() && std::isinf((double) v) && (double) v < 0.0;
}

// A level read by the rules of the header: the level, DB_TOUT_EN_BAS for
// minus infinity, none for anything else.
std::optional<double> niveauLu(const juce::var& v)
{
    if (nombreMoinsInfini(v) || texteMoinsInfini(v))
        return DB_TOUT_EN_BAS;
    if (! (estEntier(v) || v.isDouble()))
        return std::nullopt;
    const double db = estEntier(v) ? (double) (juce::int64) v : (double) v;
    // The negated test also refuses NaN, for which the comparison is false, along with plus
    // infinity and levels above the limit.
    if (! (db <= DB_FADER_MAX))
        return std::nullopt;
    // A finite −200 becomes −144, the same value as minus infinity.
    return std::max(db, DB_TOUT_EN_BAS);
}

bool booleen(const juce::var& v, bool defaut)
{
    if (v.isBool())
        return (bool) v;
    if (estEntier(v))
        return (juce::int64) v != 0;
    if (v.isDouble())
        return std::isfinite((double) v) ? (double) v != 0.0 : defaut;
    return defaut;
}

juce::String nomDe(const juce::var& piste)
{
    const auto nom = piste.getProperty(cat::CLE_NOM, {});
    // A name sent as the number 12 reads as the text 12; an object or a boolean gives an empty
    // name.
    return nom.isString() || estEntier(nom) || nom.isDouble() ? nom.toString() : juce::String();
}

juce::String guillemets(const juce::String& nom)
{
    return nom.isEmpty() ? utf8("Une piste sans nom") : utf8("« ") + nom + utf8(" »");
}
} // namespace

Position::Position(juce::int64 e) : sorte(Sorte::Entier), entier(e) {}

Position Position::reelle(double valeur)
{
    Position p;
    // NaN and infinities leave the position absent, so enJson never gives a non-finite number.
    if (std::isfinite(valeur))
    {
        p.sorte = Sorte::Reel;
        p.reel = valeur;
    }
    return p;
}

Position Position::lue(const juce::var& v)
{
    // Integers are tested first and never pass through a double, which cannot hold every whole
    // number above 2^53.
    if (estEntier(v))
        return Position((juce::int64) v);
    if (v.isDouble())
        return reelle((double) v);
    return {};
}

juce::var Position::enJson() const
{
    switch (sorte)
    {
        case Sorte::Entier: return juce::var(entier);
        case Sorte::Reel: return juce::var(reel);
        case Sorte::Aucune: break;
    }
    return {};
}

bool operator==(const Position& a, const Position& b)
{
    // An integer 5 and a real 5.0 are different positions; two absent ones are equal.
    if (a.sorte != b.sorte)
        return false;
    return a.sorte == Position::Sorte::Aucune || (a.sorte == Position::Sorte::Entier ? a.entier == b.entier : a.reel == b.reel);
}

std::ostream& operator<<(std::ostream& os, const Position& p)
{
    switch (p.sorte)
    {
        case Position::Sorte::Entier: return os << p.entier;
        case Position::Sorte::Reel: return os << p.reel << " (nombre)";
        case Position::Sorte::Aucune: break;
    }
    return os << "(aucune)";
}

ListePistes lirePistes(const juce::var& pistes)
{
    ListePistes lues;
    const auto* liste = pistes.getArray();
    if (liste == nullptr)
        return lues;
    std::map<juce::int64, juce::String> vus;
    for (const auto& entree : *liste)
    {
        PisteCompagnon p;
        p.nom = nomDe(entree);
        const auto id = entree.getProperty(cat::CLE_PISTE, {});
        // Skipped before its id reaches `vus`, so several tracks without a usable id do not count
        // as duplicates.
        if (! estEntier(id) || (juce::int64) id < 0)
        {
            lues.notes.add(guillemets(p.nom)
                           + utf8(" : Tirvane Mix ne lui donne pas de numéro de piste utilisable, elle reste en "
                                  "dehors du mix auto."));
            continue;
        }
        p.piste = (juce::int64) id;
        if (const auto deja = vus.find(p.piste); deja != vus.end())
        {
            // Only the first clash is reported, but the loop goes on; the list is emptied after
            // it, while the notes gathered stay.
            if (lues.refus.isEmpty())
                lues.refus = utf8("Tirvane Mix donne le même numéro de piste à ") + guillemets(deja->second)
                             + utf8(" et à ") + guillemets(p.nom)
                             + utf8(" : je ne saurais pas quelle piste je règle, donc je ne touche à rien. Relance "
                                    "Tirvane Mix, puis réessaie.");
            continue;
        }
        vus[p.piste] = p.nom;

        // An absent level keeps the record's default, 0 dB and adjustable; a null is present, so
        // it goes through niveauLu and ends as Illisible.
        if (entree.hasProperty(cat::CLE_DB))
        {
            const auto db = entree.getProperty(cat::CLE_DB, {});
            if (const auto niveau = niveauLu(db))
            {
                p.db = *niveau;
                p.fader = *niveau <= DB_TOUT_EN_BAS ? PisteCompagnon::Fader::ToutEnBas : PisteCompagnon::Fader::Niveau;
            }
            else
            {
                p.fader = PisteCompagnon::Fader::Illisible;
                lues.notes.add(guillemets(p.nom)
                               + utf8(" : Tirvane Mix donne un niveau de fader illisible, je ne touche pas à son "
                                      "fader."));
            }
        }
        // Takes in −60 exactly, the level faderReglable also refuses, and faders fully down. The
        // track stays in the list; only its fader is left alone.
        if (p.fader != PisteCompagnon::Fader::Illisible && p.db <= DB_LAISSE_BAISSE)
            lues.notes.add(guillemets(p.nom)
                           + utf8(" est laissée baissée : son fader est au plus bas (\xe2\x88\x92" "60 dB ou moins), je "
                                  "n'y touche pas."));
        p.valeur = Position::lue(entree.getProperty(cat::CLE_VALEUR, {}));
        lues.pistes.push_back(std::move(p));
    }
    if (lues.refus.isNotEmpty())
        lues.pistes.clear();
    return lues;
}

ReponseCompagnon lireReponse(const juce::var& message)
{
    ReponseCompagnon r;
    r.message = message;
    r.type = tirvane::reseau::typeDe(message);
    r.ok = booleen(message.getProperty(cat::CLE_OK, {}), false);
    r.cycle = booleen(message.getProperty(cat::CLE_CYCLE, {}), true);
    const auto* resultats = message.getProperty(cat::CLE_RESULTATS, {}).getArray();
    r.resultatsPresents = resultats != nullptr;
    if (resultats != nullptr)
        for (const auto& e : *resultats)
        {
            const auto id = e.getProperty(cat::CLE_PISTE, {});
            if (! estEntier(id))
                continue;
            ResultatFader f;
            f.piste = (juce::int64) id;
            f.valeur = Position::lue(e.getProperty(cat::CLE_VALEUR, {}));
            f.db = niveauLu(e.getProperty(cat::CLE_DB, {}));
            r.resultats.push_back(std::move(f));
        }
    return r;
}

bool memeNumero(const juce::var& lu, int n)
{
    // Compared on 64 bits: cut down to an int first, 4294967297 would become 1 and match request
    // 1.
    if (estEntier(lu))
        return (juce::int64) lu == n;
    // A number written as text reads as that number, whole digits only.
    if (lu.isString())
    {
        const auto t = lu.toString().trim();
        const auto chiffres = t.startsWithChar('-') ? t.substring(1) : t;
        // Eighteen digits always fit in 64 bits, so the conversion cannot overflow. The texts " 7
        // " and "-3" can match, "+7" and a lone "-" cannot.
        return chiffres.isNotEmpty() && chiffres.length() <= 18 && chiffres.containsOnly("0123456789")
            && t.getLargeIntValue() == n;
    }
    if (lu.isDouble())
    {
        const double d = lu;
        // The range is checked before the cast, which is undefined outside it, and NaN fails the
        // comparisons. The cast drops the fraction: 7.9 matches 7.
        return d > (double) std::numeric_limits<int>::min() - 1.0 && d < (double) std::numeric_limits<int>::max() + 1.0
            && (int) d == n;
    }
    return false;
}

double dbAEnvoyer(double db)
{
    // Plus infinity and NaN also go out as −144, the quiet end, while −20 goes out unchanged.
    return std::isfinite(db) && db > DB_TOUT_EN_BAS ? db : DB_TOUT_EN_BAS;
}

} // namespace chefmix
