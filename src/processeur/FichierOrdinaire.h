#pragma once

// A file opened for reading only when it is a regular file, as the opened
// descriptor itself says: a named pipe, a device or a socket is refused
// without ever waiting for a writer, and every later read goes through that
// same checked descriptor, so a path swapped for a pipe after the check is
// never read.

#include <juce_core/juce_core.h>

#include <memory>

class FichierOrdinaire
{
public:
    explicit FichierOrdinaire(const juce::File& fichier);

    bool ouvert() const { return descripteur != nullptr; }

    // A new stream over the file from its first byte, with a position of its
    // own; null when the file is not open. Streams may outlive this object.
    std::unique_ptr<juce::InputStream> flux() const;

private:
    struct Descripteur;
    class Flux;
    std::shared_ptr<const Descripteur> descripteur;
};
