#include "processeur/EtatSauve.h"

#include <cstring>

namespace etatsauve
{

namespace
{
constexpr int PROFONDEUR_MAX = 8;

// Markers of the framework's binary var format.
enum : unsigned char
{
    marqueInt = 1,
    marqueVrai = 2,
    marqueFaux = 3,
    marqueDouble = 4,
    marqueTexte = 5,
    marqueInt64 = 6,
    marqueTableau = 7,
    marqueBinaire = 8,
    marqueIndefini = 9
};

class Lecteur
{
public:
    Lecteur(const unsigned char* d, size_t n) : fin(d + n), pos(d) {}

    size_t reste() const { return (size_t) (fin - pos); }

    // The framework writes every name and text as UTF-8: other bytes were
    // not written by it, and would not read back as themselves.
    static bool utf8(const unsigned char* debut, size_t taille)
    {
        return juce::CharPointer_UTF8::isValidString((const char*) debut, (int) taille);
    }

    bool texte(std::string* sortie = nullptr)
    {
        const auto* zero = (const unsigned char*) std::memchr(pos, 0, reste());
        if (zero == nullptr || ! utf8(pos, (size_t) (zero - pos)))
            return false;
        if (sortie != nullptr)
            sortie->assign((const char*) pos, (size_t) (zero - pos));
        pos = zero + 1;
        return true;
    }

    // Compressed int: a size byte (count in the low 7 bits, sign in the top one), then up to 4 bytes.
    bool entierCompresse(int& valeur)
    {
        if (reste() < 1)
            return false;
        const unsigned char taille = *pos++;
        const int nb = taille & 0x7f;
        if (nb > 4 || reste() < (size_t) nb)
            return false;
        unsigned int v = 0;
        for (int i = 0; i < nb; ++i)
            v |= (unsigned int) pos[i] << (8 * i);
        pos += nb;
        if (v > 0x7fffffffu)
            return false;
        valeur = (taille & 0x80) ? -(int) v : (int) v;
        return true;
    }

    // A count or a length: never more than the bytes that follow it, each
    // element taking at least one.
    bool compte(int& n)
    {
        return entierCompresse(n) && n >= 0 && (size_t) n <= reste();
    }

    bool sauter(size_t n)
    {
        if (reste() < n)
            return false;
        pos += n;
        return true;
    }

    bool valeur(int profondeur)
    {
        int nbOctets = 0;
        if (! compte(nbOctets))
            return false;
        if (nbOctets == 0)
            return true;
        const unsigned char* finValeur = pos + nbOctets;
        const unsigned char marque = *pos++;
        switch (marque)
        {
            case marqueInt: return nbOctets == 5 && sauter(4);
            case marqueInt64:
            case marqueDouble: return nbOctets == 9 && sauter(8);
            case marqueVrai:
            case marqueFaux:
            case marqueIndefini: return nbOctets == 1;
            case marqueTableau:
            {
                if (profondeur >= PROFONDEUR_MAX)
                    return false;
                Lecteur interieur(pos, (size_t) (finValeur - pos));
                int nb = 0;
                if (! interieur.compte(nb))
                    return false;
                for (int i = 0; i < nb; ++i)
                    if (! interieur.valeur(profondeur + 1))
                        return false;
                // The framework reads the elements and goes on from there, not
                // from the stated end: bytes left over would be read unchecked.
                if (interieur.reste() != 0)
                    return false;
                pos = finValeur;
                return true;
            }
            case marqueTexte:
                if (! utf8(pos, (size_t) (finValeur - pos)))
                    return false;
                pos = finValeur;
                return true;
            default: pos = finValeur; return true; // binary and unknown markers carry their length
        }
    }

    bool arbre(int profondeur, std::string* type)
    {
        if (profondeur > PROFONDEUR_MAX || ! texte(type) || (type != nullptr && type->empty()))
            return false;
        int nbProprietes = 0;
        if (! compte(nbProprietes))
            return false;
        for (int i = 0; i < nbProprietes; ++i)
        {
            std::string nom;
            if (! texte(&nom) || nom.empty() || ! valeur(0))
                return false;
        }
        int nbEnfants = 0;
        if (! compte(nbEnfants))
            return false;
        for (int i = 0; i < nbEnfants; ++i)
        {
            std::string typeEnfant;
            if (! arbre(profondeur + 1, &typeEnfant))
                return false;
        }
        return true;
    }

private:
    const unsigned char* fin;
    const unsigned char* pos;
};
} // namespace

bool etatLisible(const void* donnees, int taille)
{
    if (donnees == nullptr || taille <= 0 || taille > TAILLE_MAX_ETAT)
        return false;
    Lecteur lecteur((const unsigned char*) donnees, (size_t) taille);
    std::string type;
    return lecteur.arbre(0, &type) && type == TYPE_ETAT;
}

juce::ValueTree lireEtat(const void* donnees, int taille)
{
    if (! etatLisible(donnees, taille))
        return {};
    juce::MemoryInputStream flux(donnees, (size_t) taille, false);
    auto arbre = juce::ValueTree::readFromStream(flux);
    return arbre.hasType(TYPE_ETAT) ? arbre : juce::ValueTree();
}

} // namespace etatsauve
