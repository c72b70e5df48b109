// DxShaderRecord: a precompiled shader as a material's chunk holds it, read in place, with its content hash.
#pragma once

#include "Base/Rtl/Types.h"

// A shader as a material's precompiled chunk holds it. Every offset counts in bytes from its own word; the
// record (size + 8 bytes) holds its bytecode, register table, name table and names.
struct DxShaderRecord {
    u32 reserved;
    u32 size;           // bytes after this word
    u32 tokenCount;
    i32 tokenOffset;    // the bytecode; its version token tells pixel (0xFFFF....) from vertex shaders
    u32 constCount;
    i32 regOffset;      // one word per constant: register | register count << 16
    i32 nameOffset;     // one offset per constant, each from its own entry, to a zero-terminated name
};

const u32 *  DxShaderRecordTokens (const DxShaderRecord * record);
const u32 *  DxShaderRecordRegisters (const DxShaderRecord * record);
const char * DxShaderRecordName (const DxShaderRecord * record, u32 index);

// The same for records of equal bytecode, constants and names; both back-ends' caches key on it.
u32  DxShaderRecordHash (const DxShaderRecord * record);
bool DxShaderRecordEqual (const DxShaderRecord * a, const DxShaderRecord * b);
