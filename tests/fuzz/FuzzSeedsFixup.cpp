// FuzzSeedsFixup: the seeds of the fix-up pass: decoded texts with tags of every kind and language, whole
// and cut off.
#include "FuzzSeeds.h"

#include <string>

// Language, gender, then the text's little-endian UTF-16 units.
static void FixupSeed (const char * name, unsigned language, unsigned gender, const wchar_t * text) {
    std::string seed;
    seed += (char)language;
    seed += (char)gender;
    for (; *text; ++text) {
        seed += (char)(*text & 0xFF);
        seed += (char)((unsigned)*text >> 8);
    }
    WriteSeed("TextFixupFuzz", name, seed.data(), seed.size());
}

void FixupSeeds () {
    FixupSeed("english", 0, 0, L"\x03You see [an] apple and [the] [proper]Anna; 1[sep]000[plur] sword[s].\x01");
    FixupSeed("german", 3, 0, L"[der] [f]Katze, [ein] [pn]Kinder, [einem] [n]Haus, 3[plur] Hund[e] [nosep]1[sep]000");
    FixupSeed("french", 2, 0, L"[le] arbre, [un] [f]pomme, 2[plur] cheval[al] [le] [pm]livre[x]");
    FixupSeed("italian", 4, 0, L"[il] [m]studente, [un] [f]amica, [il] [pm]zaini, 2[plur] libro[i] re[_]");
    FixupSeed("spanish", 5, 0, L"[el] [pf]casas, [un] [proper]Ana, 2[plur] flor[es]");
    FixupSeed("korean", 1, 0, L"\uAC80[\uC740\uB294] \uB098[\uC73C\uB85C\uB85C] Anna[\uC774\uAC00] 3[sing][\uC744\uB97C]");
    FixupSeed("forms", 0, 1, L"[ADCXTTHZ]The monk[f:\"nun\"] [GQDYOQC]x 2[plur] mouse[\"mice\"] [p]goose[pl:\"geese\"]");
    FixupSeed("escapes", 0, 0, L"\\[the\\] a\\\\b [lbracket]x[rbracket] <a=1>[the] link</a>[null][b]");
    FixupSeed("cut-tag", 0, 0, L"2[plur] x[\"");
    FixupSeed("cut-escape", 3, 1, L"x [zork] [f:\"] [\"] <b\\");
}
