// Dx9ShaderRecord: a precompiled shader as a material's chunk holds it, read in place, with its content hash.
#include "Engine/Gr/Dx9/Dx9ShaderRecord.h"

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Mem.h"

#include <stddef.h>
#include <string.h>

static const void * RecordAt (const i32 * offsetWord) {
    return (const u8 *)offsetWord + *offsetWord;
}

const u32 * Dx9ShaderRecordTokens (const DxShaderRecord * record) {
    return (const u32 *)RecordAt(&record->tokenOffset);
}

const u32 * Dx9ShaderRecordRegisters (const DxShaderRecord * record) {
    return (const u32 *)RecordAt(&record->regOffset);
}

const char * Dx9ShaderRecordName (const DxShaderRecord * record, u32 index) {
    const i32 * names = (const i32 *)RecordAt(&record->nameOffset);
    return (const char *)RecordAt(names + index);
}

u32 Dx9ShaderRecordHash (const DxShaderRecord * record) {
    u32 hash = HashDataContinue(0x325D1EAE, Dx9ShaderRecordTokens(record), record->tokenCount * sizeof(u32));
    if (record->constCount) {
        hash = HashDataContinue(hash, Dx9ShaderRecordRegisters(record), record->constCount * sizeof(u32));
        for (u32 i = 0; i < record->constCount; ++i) {
            const char * name = Dx9ShaderRecordName(record, i);
            hash = HashDataContinue(hash, name, strlen(name) + 1);
        }
    }
    return hash;
}

bool Dx9ShaderRecordEqual (const DxShaderRecord * a, const DxShaderRecord * b) {
    if (a->tokenCount != b->tokenCount || a->constCount != b->constCount)
        return false;
    if (MemCmp(Dx9ShaderRecordTokens(a), Dx9ShaderRecordTokens(b), a->tokenCount * sizeof(u32)))
        return false;
    if (!a->constCount)
        return true;
    if (MemCmp(Dx9ShaderRecordRegisters(a), Dx9ShaderRecordRegisters(b), a->constCount * sizeof(u32)))
        return false;
    for (u32 i = 0; i < a->constCount; ++i) {
        if (strcmp(Dx9ShaderRecordName(a, i), Dx9ShaderRecordName(b, i)))
            return false;
    }
    return true;
}
