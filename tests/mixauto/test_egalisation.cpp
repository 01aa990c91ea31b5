// The EQ each family's rules propose, read from the proposal's rows.

#include "Fabrique.h"

#include <gtest/gtest.h>

using namespace tirvane;
using namespace tirvane::mixauto;
using namespace essai;

namespace
{

// The track next to a plain kick that anchors the mix; its proposed EQ is
// its row's, or its current EQ when it gets no row.
EqPiste eqProposee(const Piste& p, int styleMix = 4)
{
    // The kick takes index 0, so the track under test is index 1, the value looked for in the
    // rows. With style 4 a voice's bell can stay at -5; style 0 brings it back into the tonal
    // bounds.
    const std::vector<Piste> pistes = { piste("Kick ancre", Famille::Kick, -20), p };
    const Proposition proposition = proposer(pistes, mesure(-15), 1, styleMix, NAN_, NAN_);
    for (const Reglage& r : proposition.reglagesPistes)
        if (r.piste == 1)
            return r.eq;
    return p.eqActuel;
}

// The full name also feeds the rules: "HH" with "Conga" gets a 100 Hz low cut, and "Perc 3" with
// "Ride Cym" gets 250 Hz.
Piste avecEq(const char* nom, Famille f, const Zones& zones, EqPiste eq = {}, const char* nomComplet = "")
{
    Piste p = avecNuvorel(piste(nom, f, -20, -8, zones), eq);
    p.nomComplet = nomComplet;
    return p;
}

// Zone levels in dB, which need not add up to a total power of 1. Some sets differ only where a
// rule decides: CAISSE_GRAVE has 5 dB more than CAISSE in the first zone, which lowers the cut
// from 70 to 40 Hz; KICK_MAT has 10 dB less than KICK in the last two, which brings +2 of
// presence.
const Zones KICK = { -4, -3, -5, -10, -20, -30 };
const Zones KICK_MAT = { -4, -3, -5, -10, -30, -40 };
const Zones BASSE = { -3, -4, -10, -20, -35, -40 };
const Zones CAISSE_GRAVE = { -5, -8, -10, -8, -12, -15 };
const Zones CAISSE = { -10, -8, -10, -8, -12, -15 };
const Zones CHARLEY = { -40, -40, -20, -10, -8, -12 };
const Zones CHARLEY_GRAVE = { -5, -40, -20, -10, -8, -12 };
const Zones VOIX = { -40, -22, -5, -6, -9, -20 };
const Zones SOLO_SOURD = { -20, -10, -6, -5, -20, -30 };
const Zones NAPPE_BRILLANTE = { -20, -10, -6, -5, -4, -30 };
const Zones NAPPE_BOUEUSE = { -20, -10, 0, -8, -20, -30 };

// Exact float comparison works because the expected values are whole Hz and half-dB steps, which
// floats hold exactly.
bool memeEq(const EqPiste& a, const EqPiste& b)
{
    return a.coupeBas == b.coupeBas && a.boue == b.boue && a.presence == b.presence && a.air == b.air;
}

std::string texte(const EqPiste& e)
{
    return "{" + std::to_string(e.coupeBas) + ", " + std::to_string(e.boue) + ", " + std::to_string(e.presence) + ", "
           + std::to_string(e.air) + "}";
}

} // namespace

TEST(Egalisation, ReglesParFamille)
{
    struct Cas
    {
        const char* quoi;
        Piste p;
        EqPiste attendue;
    };
    // Whether a current low cut stays depends on the family: a kick at 32 Hz comes down to 25 but
    // 24 stays, a voice at 20 Hz goes up to 90 but 150 stays, and a bass at 30 Hz loses its cut
    // while 40 stays. The current bell counts too: the voice ends at -3 when it starts from 0, but
    // at -5 from -6.
    const Cas cas[] = {
        { "kick : boue plafonnée à 3 dB", avecEq("Kick", Famille::Kick, KICK), { 25, -3, 0, 0 } },
        { "kick mat : présence", avecEq("Kick", Famille::Kick, KICK_MAT), { 25, -3, 2, 0 } },
        { "kick 32 Hz descend à 25", avecEq("Kick", Famille::Kick, KICK, { 32, 0, 0, 0 }), { 25, -3, 0, 0 } },
        { "kick 24 Hz reste", avecEq("Kick", Famille::Kick, KICK, { 24, 0, 0, 0 }), { 24, -3, 0, 0 } },
        { "basse 30 Hz retiré", avecEq("Bass", Famille::Basse, BASSE, { 30, 0, 0, 0 }), { 0, -1.5f, 0, 0 } },
        { "basse 40 Hz reste", avecEq("Bass", Famille::Basse, BASSE, { 40, 0, 0, 0 }), { 40, -1.5f, 0, 0 } },
        { "basse : plancher -2", avecEq("Bass", Famille::Basse, BASSE, { 0, -6, 0, 0 }), { 0, -2, 0, 0 } },
        { "caisse grave : 40 Hz", avecEq("Snare", Famille::CaisseClaire, CAISSE_GRAVE), { 40, 0, 0, 0 } },
        { "caisse : 70 Hz", avecEq("Snare", Famille::CaisseClaire, CAISSE), { 70, 0, 0, 0 } },
        { "tambourin : 100 Hz", avecEq("Tamb", Famille::Charley, CHARLEY), { 100, 0, -2, 0 } },
        { "ride : 250 Hz", avecEq("Ride", Famille::Charley, CHARLEY), { 250, 0, -2, 0 } },
        { "nom complet cymbale", avecEq("Perc 3", Famille::Charley, CHARLEY, {}, "Ride Cym"), { 250, 0, -2, 0 } },
        { "nom complet conga", avecEq("HH", Famille::Charley, CHARLEY, {}, "Conga"), { 100, 0, -2, 0 } },
        { "charleston grave : 40 Hz", avecEq("HH", Famille::Charley, CHARLEY_GRAVE), { 40, 0, -2, 0 } },
        { "voix -6 : remontée à -3 puis coupée", avecEq("Vox", Famille::Voix, VOIX, { 0, -6, 0, 0 }),
          { 90, -5, 0, 1.5f } },
        { "voix 20 Hz : montée à 90", avecEq("Vox", Famille::Voix, VOIX, { 20, 0, 0, 0 }), { 90, -3, 0, 1.5f } },
        { "voix 150 Hz : jamais baissée", avecEq("Vox", Famille::Voix, VOIX, { 150, 0, 0, 0 }), { 150, -3, 0, 1.5f } },
        { "solo sourd", avecEq("Lead", Famille::Solo, SOLO_SOURD), { 120, -1.5f, 1.5f, 0 } },
        { "nappe brillante", avecEq("Pad", Famille::Accords, NAPPE_BRILLANTE), { 100, -1.5f, -1.5f, 0 } },
        { "nappe boueuse", avecEq("Pad", Famille::Accords, NAPPE_BOUEUSE), { 100, -1, 0, 0 } },
        { "autre", avecEq("Truc", Famille::Autre, NAPPE_BRILLANTE), { 0, -1.5f, -1.5f, 0 } },
        { "effets : coupe seulement", avecEq("Riser", Famille::Effets, NAPPE_BOUEUSE, { 0, -5, 0, 0 }), { 150, -3, 0, 0 } },
        { "batterie", avecEq("Drums", Famille::Batterie, NAPPE_BOUEUSE), { 25, -2, 0, 0 } },
    };
    for (const Cas& c : cas)
    {
        const EqPiste e = eqProposee(c.p);
        // EXPECT lets the remaining cases run after a failure, so the message has to name the
        // case.
        EXPECT_TRUE(memeEq(e, c.attendue)) << c.quoi << " : " << texte(e) << " au lieu de " << texte(c.attendue);
    }
}

TEST(Egalisation, SansNuvorelRienNeChange)
{
    // With the plug-in, the kick rules would move this 32 Hz cut to 25, so an unchanged EQ shows
    // that the flag holds them back. The flag is cleared afterwards because avecEq sets it.
    Piste p = avecEq("Kick", Famille::Kick, KICK, { 32, -6, 0, 0 });
    p.nuvorel = false;
    EXPECT_TRUE(memeEq(eqProposee(p), p.eqActuel));
    EXPECT_TRUE(memeEq(eqProposee(p, 0), p.eqActuel));
}

TEST(Egalisation, LaToniteAutomatiqueResteDansSesBornes)
{
    // The same voice as above: its own rule takes the bell to -5, the tonal step brings it back within -3..+2.
    const EqPiste e = eqProposee(avecEq("Vox", Famille::Voix, VOIX, { 0, -6, 0, 0 }), 0);
    EXPECT_GE(e.boue, -3.0f);
    EXPECT_LE(e.boue, 2.0f);
    EXPECT_GE(e.presence, -4.0f);
    EXPECT_LE(e.presence, 4.0f);
    EXPECT_GE(e.air, -3.0f);
    EXPECT_LE(e.air, 3.0f);
    EXPECT_EQ(e.coupeBas, 90.0f);
    // Doubling turns half-dB steps into whole numbers: -2.5 gives -5 and passes, -2.7 gives -5.4
    // and fails. The low cut is left out, being in Hz.
    for (float v : { e.boue, e.presence, e.air })
        EXPECT_EQ(v * 2.0f, std::round(v * 2.0f));
}
