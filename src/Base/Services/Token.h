// Token: tables that map words to numbers and back, matching letters case-insensitively.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

struct Token {
    const wchar_t * text;
    int             value;
};

struct TokenSlot {
    const wchar_t * text;       // null for an empty slot
    int             value;
    u32             hash;       // of the first m_hashLength characters
    unsigned        length;
};

struct TokenReverseSlot {
    const wchar_t * text;       // null for an empty slot
    int             value;
};

// The token texts are not copied: they must outlive the table.
struct TokenTable {
    unsigned                   m_hashLength;   // the shortest token's length
    unsigned                   m_mask;
    TArray<TokenSlot>          m_slots;
    TArray<TokenReverseSlot>   m_reverse;
};

void TokenTableBuild (TokenTable * table, unsigned count, const Token tokens[]);
// A token that begins the text: moves the cursor past it and returns true
// with its value; otherwise false with the value -1. When several tokens
// begin the text, the first met in probe order wins.
bool TokenTableFind (const TokenTable & table, const wchar_t ** cursor, int * value);
// The token equal to the whole text.
bool TokenTableFindExact (const TokenTable & table, const wchar_t * text, int * value);
// The text of a token with that value, or null.
const wchar_t * TokenTableFindValue (const TokenTable & table, int value);
