// DxShaderRecord: a precompiled shader as a material's chunk holds it, read in place, with its content hash.
#include "Engine/Gr/Dx/DxShaderRecord.h"

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Mem.h"

#include <stddef.h>
#include <string.h>

static const void * RecordAt (const i32 * offsetWord) {
    return (const u8 *)offsetWord + *offsetWord;
}

const u32 * DxShaderRecordTokens (const DxShaderRecord * record) {
    return (const u32 *)RecordAt(&record->tokenOffset);
}

const u32 * DxShaderRecordRegisters (const DxShaderRecord * record) {
    return (const u32 *)RecordAt(&record->regOffset);
}

const char * DxShaderRecordName (const DxShaderRecord * record, u32 index) {
    const i32 * names = (const i32 *)RecordAt(&record->nameOffset);
    return (const char *)RecordAt(names + index);
}

u32 DxShaderRecordHash (const DxShaderRecord * record) {
    u32 hash = HashDataContinue(0x325D1EAE, DxShaderRecordTokens(record), record->tokenCount * sizeof(u32));
    if (record->constCount) {
        hash = HashDataContinue(hash, DxShaderRecordRegisters(record), record->constCount * sizeof(u32));
        for (u32 i = 0; i < record->constCount; ++i) {
            const char * name = DxShaderRecordName(record, i);
            hash = HashDataContinue(hash, name, strlen(name) + 1);
        }
    }
    return hash;
}

bool DxShaderRecordEqual (const DxShaderRecord * a, const DxShaderRecord * b) {
    if (a->tokenCount != b->tokenCount || a->constCount != b->constCount)
        return false;
    if (MemCmp(DxShaderRecordTokens(a), DxShaderRecordTokens(b), a->tokenCount * sizeof(u32)))
        return false;
    if (!a->constCount)
        return true;
    if (MemCmp(DxShaderRecordRegisters(a), DxShaderRecordRegisters(b), a->constCount * sizeof(u32)))
        return false;
    for (u32 i = 0; i < a->constCount; ++i) {
        if (strcmp(DxShaderRecordName(a, i), DxShaderRecordName(b, i)))
            return false;
    }
    return true;
}
