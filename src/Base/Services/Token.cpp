// Token: open-addressed token tables hashed over the shortest token's length.
#include "Base/Services/Token.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Str.h"

void TokenTableBuild (TokenTable * table, unsigned count, const Token tokens[]) {
    ASSERT(count);
    ASSERT(tokens);

    // Every token shares its first m_hashLength characters with the hash, so
    // a text can be hashed before we know which token it starts with.
    unsigned hashLength = 0xFFFFFFFF;
    for (unsigned i = 0; i < count; ++i) {
        unsigned length = StrLen(tokens[i].text);
        if (length < hashLength)
            hashLength = length;
    }
    table->m_hashLength = hashLength;
    ASSERT_TEXT(table->m_hashLength, "m_hashLength");

    // At most half full, so that probing stays short and always ends.
    unsigned slots = 1;
    while (slots < 2 * count)
        slots *= 2;
    table->m_mask = slots - 1;
    table->m_slots.SetCountExact(slots);
    table->m_reverse.SetCountExact(slots);
    for (unsigned i = 0; i < slots; ++i) {
        table->m_slots[i]   = TokenSlot{};
        table->m_reverse[i] = TokenReverseSlot{};
    }

    for (unsigned i = 0; i < count; ++i) {
        const Token & token = tokens[i];
        u32           hash  = StrHashI(token.text, hashLength);
        unsigned      index = hash & table->m_mask;
        while (table->m_slots[index].text)
            index = (index + 1) & table->m_mask;
        table->m_slots[index] = TokenSlot{ token.text, token.value, hash, StrLen(token.text) };

        index = (unsigned)token.value & table->m_mask;
        while (table->m_reverse[index].text)
            index = (index + 1) & table->m_mask;
        table->m_reverse[index] = TokenReverseSlot{ token.text, token.value };
    }
}

// The first slot in probe order whose token passes the test.
template <class Match>
static const TokenSlot * Probe (const TokenTable & table, const wchar_t * text, Match match) {
    if (!table.m_slots.Count())
        return nullptr;
    u32 hash = StrHashI(text, table.m_hashLength);
    for (unsigned index = hash & table.m_mask; ; index = (index + 1) & table.m_mask) {
        const TokenSlot & slot = table.m_slots[index];
        if (!slot.text)
            return nullptr;
        if (slot.hash == hash && match(slot))
            return &slot;
    }
}

bool TokenTableFind (const TokenTable & table, const wchar_t ** cursor, int * value) {
    const wchar_t *   text = *cursor;
    const TokenSlot * slot = Probe(table, text, [text](const TokenSlot & s) {
        return !StrCmpI(text, s.text, s.length);
    });
    if (!slot) {
        *value = -1;
        return false;
    }
    *cursor += slot->length;
    *value   = slot->value;
    return true;
}

bool TokenTableFindExact (const TokenTable & table, const wchar_t * text, int * value) {
    const TokenSlot * slot = Probe(table, text, [text](const TokenSlot & s) {
        return !StrCmpI(text, s.text);
    });
    *value = slot ? slot->value : -1;
    return slot != nullptr;
}

const wchar_t * TokenTableFindValue (const TokenTable & table, int value) {
    if (!table.m_reverse.Count())
        return nullptr;
    for (unsigned index = (unsigned)value & table.m_mask; ; index = (index + 1) & table.m_mask) {
        const TokenReverseSlot & slot = table.m_reverse[index];
        if (!slot.text)
            return nullptr;
        if (slot.value == value)
            return slot.text;
    }
}
