#pragma once

// Text and JSON forms of a measurement record, for the command-line tools.

#include "analyse/Mesures.h"

#include <string>

namespace outils
{

// Every field, in French, aligned, as a producer reads it: "−" for minus,
// "—" for a value that was not measured.
std::string enTexte(const tirvane::Mesures& m);

// One JSON object whose keys are the record's field names; a value that is
// not a finite number is null. A reference record, when given, is one more
// such object under the key "reference".
std::string enJson(const tirvane::Mesures& m, const tirvane::Mesures* reference = nullptr);

} // namespace outils
