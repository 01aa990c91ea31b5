#pragma once

// The p-quantile (0..1) of a list of figures, nearest rank; 0 when empty.

#include <algorithm>
#include <vector>

namespace outils
{

inline double centile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[(std::size_t) std::min((double) v.size() - 1, p * (double) (v.size() - 1) + 0.5)];
}

} // namespace outils
