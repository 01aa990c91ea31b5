#pragma once

// Which ports the server tries: six in a row from the first one, on the
// loopback interface only.

namespace tirvane::reseau
{

constexpr int PORT_DEFAUT = 47860;
constexpr int NOMBRE_PORTS = 6;
// The last first port that still leaves room for the five after it.
constexpr int PORT_PREMIER_MIN = 1025;
constexpr int PORT_PREMIER_MAX = 65535 - (NOMBRE_PORTS - 1);

// The first port for a value of TIRVANE_PORT_ESSAI (null when unset):
// leading white space, an optional sign and decimal digits, anything after
// them ignored; a value outside PORT_PREMIER_MIN..PORT_PREMIER_MAX (or no
// number at all) gives PORT_DEFAUT. Never overflows, however many digits.
int portDepuisTexte(const char* texte);

// The first port of this process: read once, on the first call, from any
// thread; every later call returns the same value.
int premierPort();

} // namespace tirvane::reseau
