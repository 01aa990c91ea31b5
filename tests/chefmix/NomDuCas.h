#pragma once

// Table-driven tests name each case: the case's `nom` (a `const char*`) is
// both the test's name and what a failure prints, rather than a dump of the
// case's bytes.

#include <ostream>
#include <string>
#include <type_traits>

template <typename Cas, typename = std::enable_if_t<std::is_same_v<decltype(Cas::nom), const char*>>>
std::ostream& operator<<(std::ostream& os, const Cas& cas)
{
    return os << cas.nom;
}

struct NomDuCas
{
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return info.param.nom;
    }
};
