#pragma once

// Every form of text the framework's JSON parser takes, written as it
// appears in the JSON: a nesting check that misreads any of them counts
// brackets the parser does not, or misses brackets the parser recurses into.

namespace essai
{

struct FormeDeTexte
{
    const char* nom;
    const char* texte;
};

inline constexpr FormeDeTexte FORMES_DE_TEXTE[] = {
    { "guillemets", R"("x")" },
    { "apostrophes", R"('x')" },
    { "guillemet entre apostrophes", R"('"')" },
    { "apostrophe entre guillemets", R"("'")" },
    { "apostrophe echappee", R"('\'')" },
    { "guillemet echappe", R"("\"")" },
    { "guillemet echappe entre apostrophes", R"('\"')" },
    { "apostrophe echappee entre guillemets", R"("\'")" },
    { "barre inverse entre apostrophes", R"('\\')" },
    { "barre inverse entre guillemets", R"("\\")" },
    { "guillemet en \\u entre apostrophes", R"('\u0022')" },
    { "crochet en \\u", R"("\u005b")" },
    { "echappement inconnu", R"('\q"')" },
    { "barre oblique echappee", R"('\/"')" },
    { "accent puis guillemet", "'\xc3\xa9\"'" },
    { "crochets entre apostrophes", "'[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[['" },
    { "accolades entre guillemets", R"("{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{")" },
};

} // namespace essai
