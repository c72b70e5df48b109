// ModelMatInt: the effects table, model textures, material construction and material sets, as the model module's files see them.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrMat.h"

#define MDLEXP_MAX_MTL_SHADERS 16
#define MODEL_NUM_TEX_BLITIDS  6
#define MODEL_PATH_CHARS       260     // paths the model runtime builds, with the terminator

//============================================================================
// Effects table (a QMET file held whole and used where it lies)
//============================================================================
enum {
    MODEL_EFFECT_TABLE_1 = 0,
    MODEL_EFFECT_TABLE_2 = 1,
    MODEL_EFFECT_TABLES  = 2,
};

// Effect record flags and what they give the model.
enum : u32 {
    MODEL_EFFECT_TINT      = 0x1,      // result flag 0x1000
    MODEL_EFFECT_TEX_XFORM = 0x2,      // result flag 0x800, value B = texture count
};

enum : u32 {
    MODEL_EFFECT_CONST_NAMED    = 3,
    MODEL_EFFECT_CONST_ANIMATED = 4,
};

struct ModelEffectTable {
    TArray<u8>         bytes;
    const u8 *         table = nullptr;       // bytes.Data() while loaded
    TArray<HGrTexture> textures;
    TArray<HGrTexture> colors;
};

// A binary effect entry, its arrays resolved (all pointers into the table).
struct ModelEffectEntry {
    u32          replacementId;    // archive-id tables
    const wchar_t * replacementPath; // path tables; null for none
    u32          texCount;
    const u32 *  texKind;
    const u32 *  texIndex;
    u32          constCount;
    const u32 *  constName;
    const u32 *  constKind;
    const u32 *  constValue;
};

// Appends the whole file to bytes; false (and nothing appended that stays
// valid) when it cannot be opened, has 12 bytes or fewer, is no QMET file of
// version 1 or its word at 8 lies outside it.
bool ModelEffectsRead (const wchar_t * fileName, TArray<u8> * bytes);
// Checks every offset, count, record, entry and name of the table against
// its bytes and then translates operations and layer flags in place. False,
// with nothing written, for a table that does not hold together.
bool ModelEffectsFixup (u8 * bytes, u32 byteCount);

// Texture flags of a model file's layer (and of a table's layers) in the
// graphics core's layer flags.
u32 ModelTexFlagsConvert (u32 fileFlags);

ModelEffectTable * ModelEffectTableGet (u32 table);
// The table that applies to a model file of these geometry flags (bit 0x40: table 2).
ModelEffectTable * ModelEffectTableFor (u32 geomFlags);
bool ModelEffectsInitialize (u32 table, const wchar_t * path);
void ModelEffectTableClear (u32 table);
void ModelTexInitialize (u32 fileId, const wchar_t * path);
// The art root of the last successful load ("C:\art\" when ArtRoot is unset).
const wchar_t * ModelEffectsArtRoot ();
bool ModelEffectTableIsArchive (const ModelEffectTable * table);
// The file a table texture entry names: an archive path, or the art root
// joined with its relative name; false (logged) for a name that is refused.
bool ModelEffectTexturePath (const ModelEffectTable * table, u32 index, wchar_t * dest, unsigned destChars);

// Appends the key's layers (up to 16 in all); 0 when the table is not loaded
// or has no such key. *record: the record's flags word.
int ModelEffectLookupLayers (ModelEffectTable * table, u32 key, u32 * layerCount, HGrTexture textures[],
                             i32 texOps[], u32 layerFlags[], i32 valuesA[], i32 valuesB[], u32 textureCount,
                             u32 * resultFlags, u32 * recordFlags);
// True when the table holds the key.
bool ModelEffectHasKey (const ModelEffectTable * table, u32 key, u32 * recordFlags);
// The binary entry of the key for a material key (archive id, or lower-case
// relative path); false when there is none or it is refused.
bool ModelEffectFindBinary (const ModelEffectTable * table, u32 key, u32 materialId, const wchar_t * materialPath,
                            ModelEffectEntry * entry);
// The constant-name and 16-byte value of an entry's named constant; false
// when the table does not hold them.
const char * ModelEffectConstName (const ModelEffectTable * table, u32 nameIndex);
const u32 *  ModelEffectConstValue (const ModelEffectTable * table, u32 valueIndex);
