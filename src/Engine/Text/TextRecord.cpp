// TextRecord: one string record of a language file turned into characters: deciphering, plain and packed bodies.
#include "Engine/Text/TextInt.h"

#include "Base/Crypt/Cpt.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

// The characters of indices 1..31 of a packed body.
// (Index 0 ends the string; the array's own terminator follows index 31.)
static const wchar_t s_alphabet[] = L"\0" L"0123456" L"strnum" L"()[]<>%#/:-'\"" L" ,.!\n";
static_assert(sizeof(s_alphabet) / sizeof(s_alphabet[0]) == 33, "packing alphabet");

// The bits-wide unit at unit position `index` of the stream, least
// significant bit first; a unit that does not lie wholly inside the body
// reads as 0, so an odd tail never yields a character.
static unsigned ReadUnit (const u8 * body, size_t bodyBits, size_t index, unsigned bits) {
    size_t first = index * bits;
    if (first + bits > bodyBits)
        return 0;
    unsigned value = 0;
    for (unsigned i = 0; i < bits; ++i) {
        size_t bit = first + i;
        value |= (unsigned)((body[bit >> 3] >> (bit & 7)) & 1) << i;
    }
    return value;
}

const wchar_t * TextDecodeRecord (TextContext * context, const StringHeader * record, u64 key) {
    TextBuffer * out = &context->wideScratch;
    out->Clear();
    // The cache stores only records it has checked; this guards the other callers.
    if (record->bytes < sizeof(StringHeader) || record->bits < 1 || record->bits > 16) {
        LogPrint(LOG_ERROR, "Text: invalid string record (%u bytes, %u bits)", (unsigned)record->bytes,
                 (unsigned)record->bits);
        out->Add(0);
        return out->Data();
    }

    unsigned   bodyBytes = record->bytes - (unsigned)sizeof(StringHeader);
    const u8 * source    = (const u8 *)record + sizeof(StringHeader);
    TArray<u8> * body    = &context->byteScratch;
    if (key) {
        u8 keyBytes[8];
        for (unsigned i = 0; i < 8; ++i)
            keyBytes[i] = (u8)(key >> (8 * i));
        TArray<u8> premix;
        CptProcessDirect(CPT_ALG_RC4, 0, sizeof(keyBytes), keyBytes, &premix);
        HCryptKey cipher = CptKeyCreate(CPT_ALG_RC4, premix.Count(), premix.Data());
        CptProcess(cipher, body, bodyBytes, source);
        HandleClose(cipher);
        MemZeroSecure(premix.Data(), premix.Count());
        MemZeroSecure(keyBytes, sizeof(keyBytes));
    } else {
        body->SetCount(bodyBytes);
        if (bodyBytes)
            MemCopy(body->Data(), source, bodyBytes);
    }

    if (!record->base && record->bits == 16 && !(bodyBytes & 1)) {
        unsigned units = bodyBytes / 2;
        out->SetCount(units + 1);
        wchar_t *  dest = out->Data();
        const u8 * data = body->Data();
        for (unsigned i = 0; i < units; ++i)
            dest[i] = (wchar_t)(data[2 * i] | (data[2 * i + 1] << 8));
        dest[units] = 0;
        return out->Data();
    }

    unsigned bits     = record->bits;
    size_t   bodyBits = (size_t)bodyBytes * 8;
    unsigned units    = (unsigned)(bodyBits / bits) + 1;
    out->SetCount(units);
    wchar_t * dest = out->Data();
    for (unsigned i = 0; i < units; ++i) {
        unsigned index = ReadUnit(body->Data(), bodyBits, i, bits);
        if (index < 32)
            dest[i] = s_alphabet[index];
        else
            dest[i] = (wchar_t)(record->base + index - 32);
    }
    return out->Data();
}
