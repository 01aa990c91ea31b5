#include "processeur/FichierOrdinaire.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct FichierOrdinaire::Descripteur
{
    Descripteur(int d, juce::int64 t) : fd(d), taille(t) {}
    ~Descripteur() { ::close(fd); }
    const int fd;
    // The size when the file was opened: a file that grows meanwhile is read
    // as it was, one that shrinks reads short.
    const juce::int64 taille;
    JUCE_DECLARE_NON_COPYABLE(Descripteur)
};

// Reads at explicit offsets, so that streams over one descriptor never move
// one another's position.
class FichierOrdinaire::Flux : public juce::InputStream
{
public:
    explicit Flux(std::shared_ptr<const Descripteur> d) : descripteur(std::move(d)) {}

    juce::int64 getTotalLength() override { return descripteur->taille; }
    // A read that failed, or a file that shrank since it was opened, ends the
    // stream there: a decoder that waits for the end while reads give
    // nothing would loop for ever.
    bool isExhausted() override { return position >= descripteur->taille || interrompu; }
    juce::int64 getPosition() override { return position; }
    bool setPosition(juce::int64 p) override
    {
        position = std::clamp<juce::int64>(p, 0, descripteur->taille);
        interrompu = false;
        return true;
    }

    int read(void* destination, int taille) override
    {
        auto* octets = static_cast<char*>(destination);
        int total = 0;
        while (total < taille && position < descripteur->taille)
        {
            const auto demande = (size_t) std::min<juce::int64>(taille - total, descripteur->taille - position);
            const auto lus = ::pread(descripteur->fd, octets + total, demande, (off_t) position);
            if (lus < 0 && errno == EINTR)
                continue;
            if (lus <= 0)
            {
                interrompu = true;
                break;
            }
            total += (int) lus;
            position += lus;
        }
        return total;
    }

private:
    std::shared_ptr<const Descripteur> descripteur;
    juce::int64 position = 0;
    bool interrompu = false;
};

FichierOrdinaire::FichierOrdinaire(const juce::File& fichier)
{
    const auto chemin = fichier.getFullPathName();
    // A first look by name spares opening a device at all; the descriptor's
    // own type below is what decides.
    struct stat etat {};
    if (chemin.isEmpty() || ::stat(chemin.toRawUTF8(), &etat) != 0 || ! S_ISREG(etat.st_mode))
        return;
    // Without O_NONBLOCK, opening a pipe waits for a writer, where no stop
    // request reaches the thread.
    const int fd = ::open(chemin.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::fstat(fd, &etat) != 0 || ! S_ISREG(etat.st_mode))
    {
        ::close(fd);
        return;
    }
    const int drapeaux = ::fcntl(fd, F_GETFL);
    if (drapeaux >= 0)
        ::fcntl(fd, F_SETFL, drapeaux & ~O_NONBLOCK);
    descripteur = std::make_shared<const Descripteur>(fd, (juce::int64) etat.st_size);
}

std::unique_ptr<juce::InputStream> FichierOrdinaire::flux() const
{
    if (descripteur == nullptr)
        return {};
    return std::make_unique<Flux>(descripteur);
}
