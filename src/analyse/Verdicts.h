#pragma once

// The diagnoses: plain French sentences, each with a severity, drawn from one
// set of measurements, optionally compared with a reference track's.
// A pure function of its arguments; standard library only.

#include "analyse/Mesures.h"

#include <string>
#include <vector>

namespace tirvane
{

// The ordered list of diagnoses for `m`. `reference` may be null; when given,
// both records must hold zone shares for the comparison to be written.
// `modeVoix` adds the vocal-presence check.
std::vector<Verdict> verdicts(const Mesures& m, const Mesures* reference, bool modeVoix);

// The list as console lines, one per diagnosis, each prefixed with its
// severity ("[bien]", "[attention]", "[problème]", "[info]").
std::string texteVerdicts(const std::vector<Verdict>& liste);

} // namespace tirvane
