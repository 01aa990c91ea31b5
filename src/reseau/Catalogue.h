#pragma once

// Every message type, key, role, product name and time limit of the
// instance network, in one place for the server, the conductor and the
// panel. Texts are exactly what travels on the wire.

#include <cstring>

namespace tirvane::reseau::catalogue
{

// ---- Types, peers to us.
inline constexpr const char* BONJOUR = "bonjour";
inline constexpr const char* PARAMETRES = "parametres";
inline constexpr const char* PISTE = "piste";
inline constexpr const char* MESURES = "mesures";
inline constexpr const char* PISTES = "pistes";
inline constexpr const char* LECTURE_FAITE = "lecture-faite";
inline constexpr const char* SOLO_FAIT = "solo-fait";
inline constexpr const char* SOLOS_OFF_FAIT = "solos-off-fait";
inline constexpr const char* FADERS_FAITS = "faders-faits";
inline constexpr const char* PLACER_FAIT = "placer-fait";

// ---- Types, us to peers.
inline constexpr const char* BIENVENUE = "bienvenue";
inline constexpr const char* REGLER = "regler";
inline constexpr const char* ECOUTE_CHEF = "ecoute-chef";
inline constexpr const char* INVENTAIRE = "inventaire";
inline constexpr const char* LECTURE = "lecture";
inline constexpr const char* SOLO = "solo";
inline constexpr const char* SOLOS_OFF = "solos-off";
inline constexpr const char* FADERS = "faders";
inline constexpr const char* PLACER = "placer";

// ---- Keys.
inline constexpr const char* CLE_TYPE = "type";
inline constexpr const char* CLE_N = "n";
// "bonjour"
inline constexpr const char* CLE_ID = "id";
inline constexpr const char* CLE_PLUGIN = "plugin";
inline constexpr const char* CLE_ROLE = "role";
inline constexpr const char* CLE_VERSION = "version";
inline constexpr const char* CLE_PISTE = "piste";
inline constexpr const char* CLE_LOGICIEL = "logiciel";
inline constexpr const char* CLE_PARAMETRES = "parametres";
// Parameter descriptors (elements of `parametres`); `id` as above.
inline constexpr const char* CLE_NOM = "nom";
inline constexpr const char* CLE_TEXTE = "texte";
inline constexpr const char* CLE_PAS = "pas";
inline constexpr const char* CLE_VALEUR = "valeur";
inline constexpr const char* CLE_BRUT = "brut";
// "regler"
inline constexpr const char* CLE_PARAMETRE = "parametre";
// "mesures"
inline constexpr const char* CLE_LUFS = "lufs";
inline constexpr const char* CLE_BANDES = "bandes";
inline constexpr const char* CLE_SECONDES = "secondes";
inline constexpr const char* CLE_CRETE = "crete";
inline constexpr const char* CLE_ENTREE = "entree";
inline constexpr const char* CLE_REDUCTION = "reduction";
inline constexpr const char* CLE_REDUCTION_CRETE = "reductionCrete";
// A sibling's answer to "ecoute-chef", inside its later messages.
inline constexpr const char* CLE_ECOUTE_CHEF = "ecouteChef";
inline constexpr const char* CLE_FINI = "fini";
inline constexpr const char* CLE_ERREUR = "erreur";
inline constexpr const char* CLE_RESULTAT = "resultat";
inline constexpr const char* CLE_REGLAGES = "reglages";
inline constexpr const char* CLE_RESUME = "resume";
inline constexpr const char* CLE_HISTOGRAMME = "histogramme";
// "ecoute-chef"
inline constexpr const char* CLE_INSTRUMENT = "instrument";
inline constexpr const char* CLE_OU = "ou";
// Companion requests and answers.
inline constexpr const char* CLE_PISTES = "pistes";
inline constexpr const char* CLE_DB = "db";
inline constexpr const char* CLE_OK = "ok";
inline constexpr const char* CLE_CYCLE = "cycle";
inline constexpr const char* CLE_ETAT = "etat";
inline constexpr const char* CLE_SEUL = "seul";
inline constexpr const char* CLE_RESULTATS = "resultats";

inline constexpr const char* CLES[] = {
    CLE_TYPE,     CLE_N,         CLE_ID,        CLE_PLUGIN,    CLE_ROLE,     CLE_VERSION,   CLE_PISTE,
    CLE_LOGICIEL, CLE_PARAMETRES, CLE_NOM,      CLE_TEXTE,     CLE_PAS,      CLE_VALEUR,    CLE_BRUT,
    CLE_PARAMETRE, CLE_LUFS,     CLE_BANDES,    CLE_SECONDES,  CLE_CRETE,    CLE_ENTREE,    CLE_REDUCTION,
    CLE_REDUCTION_CRETE, CLE_ECOUTE_CHEF, CLE_FINI, CLE_ERREUR, CLE_RESULTAT, CLE_REGLAGES, CLE_RESUME,
    CLE_HISTOGRAMME, CLE_INSTRUMENT, CLE_OU,    CLE_PISTES,    CLE_DB,       CLE_OK,        CLE_CYCLE,
    CLE_ETAT,     CLE_SEUL,      CLE_RESULTATS,
};

// ---- Values.
inline constexpr const char* ROLE_PLUGIN = "plugin";
inline constexpr const char* ROLE_TABLE = "table";
inline constexpr const char* INSTRUMENT_VOIX = "voix";
inline constexpr const char* INSTRUMENT_CAISSE = "caisse";
inline constexpr const char* INSTRUMENT_TOM = "tom";
inline constexpr const char* OU_MASTER = "master";
inline constexpr const char* OU_BUS = "bus";

// Parameter descriptors: `pas` in PAS_MIN..PAS_MAX gives a step of
// 1/(pas − 1), anything else a continuous slider.
inline constexpr int PAS_MIN = 2;
inline constexpr int PAS_MAX = 63;
// "mesures": a loudness below this is silence; `bandes` has one number per zone.
inline constexpr double LUFS_SILENCE = -70.0;
inline constexpr int NOMBRE_BANDES = 6;
// `histogramme` of the tuning sibling: 120 bins of 10 cents, then the sum of
// cosines, the sum of sines and the seconds of singing.
inline constexpr int TAILLE_HISTOGRAMME = 123;

// ---- Products.
inline constexpr const char* COMPAGNON = "Tirvane Mix";
inline constexpr const char* NUVOREL = "Nuvorel";   // per-track volume and EQ
inline constexpr const char* RESQUIN = "Resquin";   // resonance control
inline constexpr const char* GLORVIN = "Glorvin";   // master glue compressor
inline constexpr const char* CRESTOK = "Crestok";   // final clipper
inline constexpr const char* SPANVEL = "Spanvel";   // stereo width
inline constexpr const char* SPLINOR = "Splinor";   // multiband
inline constexpr const char* LUMBREL = "Lumbrel";   // vocal compressor
inline constexpr const char* SIBRAK = "Sibrak";     // de-esser
inline constexpr const char* PITROV = "Pitrov";     // tuning
inline constexpr const char* HUSHVEN = "Hushven";   // denoiser
inline constexpr const char* GATREL = "Gatrel";     // gate
inline constexpr const char* THWAKOR = "Thwakor";   // punch of kick and snare
inline constexpr const char* FULGRIN = "Fulgrin";   // bass harmonics
// Creative effects: listed, never set.
inline constexpr const char* DROVANK = "Drovank";
inline constexpr const char* SHIVREL = "Shivrel";
inline constexpr const char* WARMUND = "Warmund";

inline constexpr const char* PRODUITS[] = { NUVOREL, RESQUIN, GLORVIN, CRESTOK, SPANVEL, SPLINOR, LUMBREL, SIBRAK,
                                            PITROV,  HUSHVEN, GATREL,  THWAKOR, FULGRIN, DROVANK, SHIVREL, WARMUND };
inline constexpr const char* EFFETS_CREATIFS[] = { DROVANK, SHIVREL, WARMUND };

// ---- Companion requests: expected answer and time-out.
struct Requete
{
    const char* type;
    const char* reponse;
    int delaiMs;          // fixed part of the time-out
    int delaiParReglageMs; // added per element of `reglages`
};

inline constexpr Requete REQUETES[] = {
    { INVENTAIRE, PISTES, 180000, 0 },
    { LECTURE, LECTURE_FAITE, 6000, 0 },
    { SOLO, SOLO_FAIT, 20000, 0 },
    { SOLOS_OFF, SOLOS_OFF_FAIT, 30000, 0 },
    { FADERS, FADERS_FAITS, 30000, 4000 },
    { PLACER, PLACER_FAIT, 30000, 3000 },
};

inline const Requete* requete(const char* type)
{
    for (const auto& r : REQUETES)
        if (std::strcmp(r.type, type) == 0)
            return &r;
    return nullptr;
}

inline int delaiMs(const Requete& r, int reglages) { return r.delaiMs + r.delaiParReglageMs * reglages; }

// ---- Listening requests to a sibling: lost without acknowledgement after
// the first delay, lost in any case after the second.
inline constexpr int ECOUTE_ACCUSE_MS = 5000;
inline constexpr int ECOUTE_MAX_MS = 35000;

} // namespace tirvane::reseau::catalogue
