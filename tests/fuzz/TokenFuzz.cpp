// TokenFuzz: token table look-ups over untrusted wide text.
#include "FuzzUtil.h"

#include "Base/Rtl/Str.h"
#include "Base/Services/Token.h"

// Shared prefixes, lengths from two up and letters of both cases: the probes
// and the case folding all have work to do.
static const Token s_tokens[] = {
    { L"if",       1 },
    { L"IFDEF",    2 },
    { L"ifndef",   3 },
    { L"else",     4 },
    { L"elseif",   5 },
    { L"endif",    6 },
    { L"define",   7 },
    { L"Include",  8 },
    { L"<=",       9 },
    { L">=",      10 },
    { L"==",      11 },
    { L"!=",      12 },
};

static const TokenTable & Table () {
    static TokenTable s_table;
    static bool s_built = false;
    if (!s_built) {
        TokenTableBuild(&s_table, arrsize(s_tokens), s_tokens);
        s_built = true;
    }
    return s_table;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    // Little-endian UTF-16 units, the terminator after them.
    unsigned  chars = (unsigned)(size / 2);
    FuzzBlock block((chars + 1) * sizeof(wchar_t));
    wchar_t * text = (wchar_t *)block.data;
    for (unsigned i = 0; i < chars; ++i)
        text[i] = (wchar_t)(data[2 * i] | data[2 * i + 1] << 8);
    text[chars] = 0;

    const TokenTable & table = Table();
    int value;
    if (TokenTableFindExact(table, text, &value)) {
        const wchar_t * token = TokenTableFindValue(table, value);
        FUZZ_CHECK(token && !StrCmpI(token, text));
    }
    for (const wchar_t * cursor = text; *cursor;) {
        const wchar_t * before = cursor;
        if (TokenTableFind(table, &cursor, &value)) {
            const wchar_t * token = TokenTableFindValue(table, value);
            FUZZ_CHECK(token);
            unsigned length = StrLen(token);
            FUZZ_CHECK(cursor == before + length);
            FUZZ_CHECK(!StrCmpI(token, before, length));
        }
        else {
            FUZZ_CHECK(value == -1 && cursor == before);
            ++cursor;
        }
    }
    return 0;
}
