/*
 * Parses a peer's JSON text into a juce::var in one recursive pass, counting values, depth,
 * properties and new keys on the way. lireJson makes a Lecteur for one text; its racine opens the
 * top container, whose children go through valeur, which calls objet or tableau again for nested
 * ones. A failure sets refus and returns false through each caller, and racine then drops the
 * partial tree. Object keys become identifiers through a Vocabulaire, whose mutex lets several
 * readings share it.
 */
#include "reseau/LectureJson.h"

#include "reseau/Catalogue.h"

#include <cstdint>
#include <limits>

namespace tirvane::reseau
{

namespace
{
// The framework's JSON parser (juce_JSON.cpp, JSONParser), step for step on
// the same character pointer and with the same helpers for white space and
// doubles, so that both read the same text the same way. The differences:
// a failure returns instead of throwing, the limits are counted here, and
// two inputs the framework misreads are refused (see RefusJson).
class Lecteur
{
public:
    // Keeps a pointer into the caller's text and a reference to the vocabulary, so both must
    // outlive the reader.
    Lecteur(juce::String::CharPointerType texte, Vocabulaire& v) : position(texte), vocabulaire(v) {}

    RefusJson refus = RefusJson::aucun;

    juce::var racine()
    {
        blancs();
        juce::var sortie;
        // The top-level container counts as a value like any other.
        if (prendre('{'))
        {
            if (compter())
                objet(sortie);
        }
        else if (prendre('['))
        {
            if (compter())
                tableau(sortie);
        }
        else if (! position.isEmpty())
            echouer(RefusJson::syntaxe);
        // Empty text arrives here with no refusal and a void `sortie`. After a refusal the
        // half-filled container is discarded, so callers never see part of a message.
        return refus == RefusJson::aucun ? sortie : juce::var();
    }

private:
    juce::String::CharPointerType position;
    Vocabulaire& vocabulaire;
    int profondeur = 0;
    int valeurs = 0;
    int clesNouvelles = 0;

    // Returns false so that a check can end in `|| echouer(...)` and be returned directly.
    bool echouer(RefusJson r)
    {
        refus = r;
        return false;
    }

    void blancs() { position = position.findEndOfWhitespace(); }
    // Never called again once it has returned 0: the text ends there.
    juce::juce_wchar lire() { return position.getAndAdvance(); }
    // Moves only on a match, so a caller can test one character after another at the same place.
    bool prendre(char c)
    {
        if (*position != (juce::juce_wchar) c)
            return false;
        ++position;
        return true;
    }
    // On a mismatch the letters already matched stay consumed, which is harmless as valeur then
    // refuses the text.
    bool prendreMot(const char* mot)
    {
        while (*mot != 0)
            if (! prendre(*mot++))
                return false;
        return true;
    }

    // Counted before a value is read, so a refusal comes before the cost.
    bool compter() { return ++valeurs <= VALEURS_JSON_MAX || echouer(RefusJson::valeurs); }

    // The 64th open container passes and the 65th is refused. Only a container read to its end
    // gives its level back; after a failure the whole reading stops, so the count no longer
    // matters.
    bool entrer() { return ++profondeur <= PROFONDEUR_JSON_MAX || echouer(RefusJson::profondeur); }

    // After an element: a comma goes on, the closing bracket ends the
    // container (`fini`), anything else is refused.
    bool suite(char fermeture, bool& fini)
    {
        // After a comma the container's loop looks for its closing bracket again before reading an
        // element, which is how `[1,]` is accepted as one element.
        blancs();
        fini = ! prendre(',');
        return ! fini || prendre(fermeture) || echouer(RefusJson::syntaxe);
    }

    bool valeur(juce::var& sortie)
    {
        if (! compter())
            return false;
        blancs();
        // Kept for two uses: it still points at the opening quote of a string, and at the first
        // digit of a number.
        const auto origine = position;
        switch (lire())
        {
            case '{': return objet(sortie);
            case '[': return tableau(sortie);
            case '"':
            case '\'':
            {
                juce::String texte;
                // The opening quote is passed on so that only the same kind closes the text:
                // "it's" in double quotes keeps its apostrophe.
                if (! chaine(*origine, texte))
                    return false;
                sortie = texte;
                return true;
            }
            // White space may stand between the sign and the digits: `- 5` gives -5.
            case '-': blancs(); return nombre(true, sortie);
            case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9':
                // Steps back because nombre reads the first digit itself.
                position = origine;
                return nombre(false, sortie);
            case 't':
                if (prendreMot("rue"))
                {
                    sortie = true;
                    return true;
                }
                break;
            case 'f':
                if (prendreMot("alse"))
                {
                    sortie = false;
                    return true;
                }
                break;
            case 'n':
                if (prendreMot("ull"))
                {
                    sortie = juce::var();
                    return true;
                }
                break;
            default: break;
        }
        return echouer(RefusJson::syntaxe);
    }

    bool chaine(juce::juce_wchar guillemet, juce::String& sortie)
    {
        // Most texts hold no escape: taken whole, they are the same
        // characters the loop below would copy one by one.
        for (auto fin = position;; ++fin)
        {
            const auto c = *fin;
            if (c == guillemet)
            {
                sortie = juce::String(position, fin);
                position = fin + 1;
                return true;
            }
            // The end of the text is left to the loop below, which refuses it.
            if (c == '\\' || c == 0)
                break;
        }
        // `position` has not moved during the scan above, so this loop starts again from the first
        // character after the quote.
        juce::MemoryOutputStream tampon(256);
        for (;;)
        {
            auto c = lire();
            if (c == guillemet)
                break;
            if (c == '\\')
            {
                c = lire();
                switch (c)
                {
                    case 'a': c = '\a'; break;
                    case 'b': c = '\b'; break;
                    case 'f': c = '\f'; break;
                    case 'n': c = '\n'; break;
                    case 'r': c = '\r'; break;
                    case 't': c = '\t'; break;
                    case 'u':
                    {
                        // Each hex digit shifts the earlier ones up by four bits: 0041 goes 0, 0,
                        // 4, 0x41, the letter A. The end of the text is not a hex digit, so a cut
                        // escape is refused here.
                        c = 0;
                        for (int i = 0; i < 4; ++i)
                        {
                            const int chiffre = juce::CharacterFunctions::getHexDigitValue(lire());
                            if (chiffre < 0)
                                return echouer(RefusJson::syntaxe);
                            c = (juce::juce_wchar) ((c << 4) + (juce::juce_wchar) chiffre);
                        }
                        break;
                    }
                    // Quotes, backslash, slash and every other character
                    // stand for themselves.
                    default: break;
                }
            }
            if (c == 0)
                return echouer(RefusJson::syntaxe);
            tampon.appendUTF8Char(c);
        }
        sortie = tampon.toUTF8();
        return true;
    }

    bool nombre(bool negatif, juce::var& sortie)
    {
        const auto origine = position;
        const auto premier = lire();
        // Only the path through a minus sign can fail here: the other one has already seen a
        // digit.
        if (premier < '0' || premier > '9')
            return echouer(RefusJson::minus);
        std::uint64_t entier = (std::uint64_t) (premier - '0');
        bool deborde = false;
        for (;;)
        {
            const auto avant = position;
            const auto c = lire();
            if (c >= '0' && c <= '9')
            {
                const auto chiffre = (std::uint64_t) (c - '0');
                // Tested before multiplying. With 1844674407370955161 so far, a 5 gives exactly
                // the 64-bit maximum and passes, while a 6 sets the flag. The flag stays set but
                // the digits are still read, since a later point or exponent turns the number into
                // a double, for which it is ignored.
                deborde = deborde || entier > (std::numeric_limits<std::uint64_t>::max() - chiffre) / 10;
                entier = entier * 10 + chiffre;
                continue;
            }
            if (c == 'e' || c == 'E' || c == '.')
            {
                // The double is read again from its first digit, not continued from `entier`. The
                // sign lies before `origine`, so it is applied afterwards.
                position = origine;
                const double d = juce::CharacterFunctions::readDoubleValue(position);
                sortie = negatif ? -d : d;
                return true;
            }
            if (juce::CharacterFunctions::isWhitespace(c) || c == ',' || c == '}' || c == ']' || c == 0)
            {
                // The delimiter is given back: the container's `suite` needs to see the comma or
                // bracket.
                position = avant;
                break;
            }
            return echouer(RefusJson::syntaxe);
        }
        // The framework keeps the magnitude in a signed 64-bit value: past it
        // (one more for a negative number) its result is not the number.
        const auto plafond = (std::uint64_t) std::numeric_limits<std::int64_t>::max() + (negatif ? 1u : 0u);
        // 9223372036854775808 passes with a minus sign and is refused without one.
        if (deborde || entier > plafond)
            return echouer(RefusJson::nombre);
        // Negated while unsigned, because the most negative value has no positive signed
        // counterpart to negate.
        const auto valeur = (std::int64_t) (negatif ? 0u - entier : entier);
        // The choice of type looks at the magnitude alone: 2147483647 becomes an int, and
        // 2147483648 a 64-bit value with either sign.
        if ((entier >> 31) != 0)
            sortie = (juce::int64) valeur;
        else
            sortie = (int) valeur;
        return true;
    }

    bool objet(juce::var& sortie)
    {
        if (! entrer())
            return false;
        auto* o = new juce::DynamicObject();
        // The var owns the object from here on, so the early returns below release it.
        sortie = juce::var(o);
        auto& proprietes = o->getProperties();
        // Counts the properties given, not the distinct ones: a repeated key counts each time,
        // since each one costs a search.
        for (int donnees = 0;; ++donnees)
        {
            blancs();
            const auto c = lire();
            if (c == '}')
                break;
            // Comes after the test for the closing brace, so an object of exactly 1024 properties
            // is accepted and the next key is refused unread.
            if (donnees == PROPRIETES_PAR_OBJET_MAX)
                return echouer(RefusJson::proprietes);
            if (c != '"')
                return echouer(RefusJson::syntaxe);
            juce::String nom;
            if (! chaine('"', nom))
                return false;
            // An Identifier cannot be made from empty text.
            if (nom.isEmpty())
                return echouer(RefusJson::syntaxe);
            juce::Identifier cle;
            // `clesNouvelles` belongs to the whole reading, so nested objects draw on the same
            // allowance.
            if (const auto r = vocabulaire.admettre(nom, clesNouvelles, cle); r != RefusJson::aucun)
                return echouer(r);
            blancs();
            if (lire() != ':')
                return echouer(RefusJson::syntaxe);
            juce::var v;
            if (! valeur(v))
                return false;
            // A repeated key replaces the earlier value.
            proprietes.set(cle, std::move(v));
            bool fini = false;
            if (! suite('}', fini))
                return false;
            if (fini)
                break;
        }
        --profondeur;
        return true;
    }

    bool tableau(juce::var& sortie)
    {
        if (! entrer())
            return false;
        sortie = juce::var(juce::Array<juce::var>());
        // Points into the array held by `sortie`, which must not be reassigned while the loop
        // runs; each child is read into its own var first.
        auto* elements = sortie.getArray();
        for (;;)
        {
            blancs();
            if (prendre(']'))
                break;
            // A list cut short is refused here, before valeur would count a value that is not
            // there.
            if (position.isEmpty())
                return echouer(RefusJson::syntaxe);
            juce::var v;
            if (! valeur(v))
                return false;
            elements->add(std::move(v));
            bool fini = false;
            if (! suite(']', fini))
                return false;
            if (fini)
                break;
        }
        --profondeur;
        return true;
    }
};
} // namespace

Vocabulaire::Vocabulaire()
{
    for (const char* cle : catalogue::CLES)
    {
        const juce::Identifier id(cle);
        // These entries count towards VOCABULAIRE_MAX like the keys admitted later.
        cles.emplace(id.toString(), id);
    }
}

Vocabulaire& Vocabulaire::global()
{
    // The language makes this initialisation happen once, even when several threads call first.
    static Vocabulaire v;
    return v;
}

RefusJson Vocabulaire::admettre(const juce::String& nom, int& nouvelles, juce::Identifier& sortie)
{
    // Checked before the lock and the pool, so an overlong key costs neither.
    if (nom.getNumBytesAsUTF8() > (std::size_t) CLE_JSON_OCTETS_MAX)
        return RefusJson::cle;
    // Held from the search to the insertion: otherwise two threads could both find the last place
    // free.
    const std::lock_guard<std::mutex> garde(verrou);
    if (const auto trouvee = cles.find(nom); trouvee != cles.end())
    {
        sortie = trouvee->second;
        return RefusJson::aucun;
    }
    // Only unknown keys get this far, so a full vocabulary still serves those it holds.
    if (nouvelles >= CLES_NOUVELLES_PAR_MESSAGE_MAX || (int) cles.size() >= VOCABULAIRE_MAX)
        return RefusJson::vocabulaire;
    // The pool sees the key only once both limits have passed.
    sortie = juce::Identifier(nom);
    ++nouvelles;
    cles.emplace(sortie.toString(), sortie);
    return RefusJson::aucun;
}

int Vocabulaire::taille() const
{
    const std::lock_guard<std::mutex> garde(verrou);
    return (int) cles.size();
}

LectureJson lireJson(const juce::String& texte, Vocabulaire& vocabulaire)
{
    Lecteur lecteur(texte.getCharPointer(), vocabulaire);
    LectureJson lecture;
    lecture.valeur = lecteur.racine();
    // Read after racine has run, since that call is what sets it.
    lecture.refus = lecteur.refus;
    return lecture;
}

} // namespace tirvane::reseau
