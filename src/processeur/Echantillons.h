#pragma once

#include <cmath>

// One NaN from upstream would stay in the weighting filters' memory and
// freeze a measurement until its next restart: such samples count as silence.
inline void remplacerNonFinis(float* x, int n)
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite(x[i]))
            x[i] = 0.0f;
}
