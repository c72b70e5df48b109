// ModelEffects: the model effects tables: reading and checking QMET files, their fix-up in place, and the lookups of effect layers and binary effect entries.
#include "Engine/Model/ModelMatInt.h"

#include "Base/Os/Win32/OsPath.h"
#include "Base/Os/Win32/OsSys.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/Qmet/Qmet.h"

#include <string.h>

// Header fields. Offsets marked relative count from their own field.
enum : u32 {
    QMET_FLAGS        = 12,
    QMET_KEY_COUNT    = 16,
    QMET_KEYS         = 20,
    QMET_LAYER_RECS   = 28,
    QMET_MTL_COUNT    = 32,
    QMET_MTL_KEYS     = 36,
    QMET_ENTRY_ARRAYS = 40,
    QMET_CONST_NAMES  = 48,
    QMET_TEX_COUNT    = 52,
    QMET_TEXTURES     = 56,
    QMET_COLOR_COUNT  = 60,
    QMET_COLORS       = 64,
    QMET_CONST_VALUES = 72,
    QMET_HEAD_BYTES   = 76,

    QMET_LAYER_RECORD = 28,
    QMET_ENTRY        = 32,
    QMET_FLAG_ARCHIVE = 0x1,
};
// Texture array indices -1 to -3 are the special ones; 0 and above are plain.
#define QMET_TEX_ARRAY_LOWEST -3

static ModelEffectTable s_tables[MODEL_EFFECT_TABLES];
static wchar_t          s_artRoot[MODEL_PATH_CHARS] = L"C:\\art\\";

//============================================================================
// Reading words of a table whose bytes were checked
//============================================================================
static u32 QmetWord (const u8 * bytes, u32 pos) {
    u32 word;
    memcpy(&word, bytes + pos, 4);
    return word;
}

// The position an offset field leads to (checked tables only).
static u32 QmetFollow (const u8 * bytes, u32 field) {
    return (u32)((i64)field + (i32)QmetWord(bytes, field));
}

//============================================================================
// Checking: every offset, count, record, entry and name against the bytes
//============================================================================
namespace {
// One bit per word of the table.
struct QmetBits {
    TArray<u8> bits;

    void Init (u32 size) { bits.GrowZeroed(size / 4 / 8 + 1); }
    bool Get (u32 pos) const { return bits[pos / 4 / 8] >> (pos / 4 % 8) & 1; }
    void Set (u32 pos) { bits[pos / 4 / 8] |= (u8)(1 << (pos / 4 % 8)); }
    // Every word that the bytes [pos, pos + count) touch.
    void SetRange (u32 pos, u32 count) {
        if (!count)
            return;
        u32 first = pos / 4, end = (pos + count + 3) / 4;
        for (; first < end && (first & 7); ++first)
            bits[first / 8] |= (u8)(1 << (first & 7));
        for (; first + 8 <= end; first += 8)
            bits[first / 8] = 0xFF;
        for (; first < end; ++first)
            bits[first / 8] |= (u8)(1 << (first & 7));
    }
};

struct QmetCheck {
    const u8 * bytes;
    u32        size;
    QmetBits   records;    // layer records checked
    QmetBits   entries;    // binary entries checked
    QmetBits   names;      // constant-name slots checked
    QmetBits   structure;  // words the runtime follows or reads as names: the fix-up must not write them

    // The word field must itself lie in the bytes.
    bool Word (u32 field, u32 * value) {
        if ((u64)field + 4 > size)
            return false;
        *value = QmetWord(bytes, field);
        structure.Set(field);
        return true;
    }
    // count elements of elemBytes at the word-aligned place the field leads
    // to; a structural span is marked as such.
    bool Span (u32 field, u32 count, u32 elemBytes, u32 * target, bool structural = true) {
        u32 word;
        if (!Word(field, &word))
            return false;
        *target = 0;
        if (!count)
            return true;
        i64 at = (i64)field + (i32)word;
        if (at < 0 || (at & 3) || (u64)at + (u64)count * elemBytes > size)
            return false;
        *target = (u32)at;
        if (structural)
            structure.SetRange((u32)at, count * elemBytes);
        return true;
    }
    // A terminated wide string at the place the field leads to.
    bool WideAt (u32 field) {
        u32 word;
        if (!Word(field, &word))
            return false;
        i64 at = (i64)field + (i32)word;
        if (at < 0 || (at & 1) || at >= size)
            return false;
        for (u64 p = (u64)at; p + 2 <= size; p += 2)
            if (!bytes[p] && !bytes[p + 1]) {
                structure.SetRange((u32)at, (u32)(p + 2 - at));
                return true;
            }
        return false;
    }
    bool NarrowAt (u32 field) {
        u32 word;
        if (!Word(field, &word))
            return false;
        i64 at = (i64)field + (i32)word;
        if (at < 0 || at >= size)
            return false;
        const u8 * end = (const u8 *)memchr(bytes + at, 0, size - (u32)at);
        if (!end)
            return false;
        structure.SetRange((u32)at, (u32)(end - bytes - at + 1));
        return true;
    }
};
} // namespace

static bool QmetCheckEntry (QmetCheck & c, u32 entry, bool archive) {
    if (c.entries.Get(entry))
        return true;
    c.entries.Set(entry);
    c.structure.SetRange(entry, QMET_ENTRY);
    u32 word, at;
    if (!c.Word(entry, &word))
        return false;
    if (!archive && word && !c.WideAt(entry))
        return false;
    u32 texCount, constCount;
    if (!c.Word(entry + 4, &texCount) || !c.Span(entry + 8, texCount, 4, &at) || !c.Span(entry + 12, texCount, 4, &at))
        return false;
    u32 names;
    if (!c.Word(entry + 16, &constCount) || !c.Span(entry + 20, constCount, 4, &names)
        || !c.Span(entry + 24, constCount, 4, &at) || !c.Span(entry + 28, constCount, 4, &at))
        return false;
    // Every constant name the entry uses is in the list and terminated.
    u32 list;
    if (constCount && !c.Span(QMET_CONST_NAMES, 1, 4, &list, false))
        return false;
    for (u32 p = 0; p < constCount; ++p) {
        u64 slot = (u64)list + 4 * (u64)QmetWord(c.bytes, names + 4 * p);
        if (slot + 4 > c.size)
            return false;
        if (c.names.Get((u32)slot))
            continue;
        c.names.Set((u32)slot);
        if (!c.NarrowAt((u32)slot))
            return false;
    }
    return true;
}

static bool QmetCheckAll (QmetCheck & c) {
    if (c.size < QMET_HEAD_BYTES)
        return false;
    c.structure.SetRange(0, QMET_HEAD_BYTES);
    bool archive = (c.bytes[QMET_FLAGS] & QMET_FLAG_ARCHIVE) != 0;
    u32  keyCount = 0, mtlCount = 0, texCount = 0, colorCount = 0, at;
    c.Word(QMET_KEY_COUNT, &keyCount);
    c.Word(QMET_MTL_COUNT, &mtlCount);
    c.Word(QMET_TEX_COUNT, &texCount);
    c.Word(QMET_COLOR_COUNT, &colorCount);

    u32 recs;
    if (!c.Span(QMET_KEYS, keyCount, 4, &at) || !c.Span(QMET_LAYER_RECS, keyCount, 4, &recs))
        return false;
    for (u32 k = 0; k < keyCount; ++k) {
        u32 rec;
        if (!c.Span(recs + 4 * k, 1, QMET_LAYER_RECORD, &rec))
            return false;
        if (c.records.Get(rec))
            continue;
        c.records.Set(rec);
        u32 layers = QmetWord(c.bytes, rec + 4);
        // The layer arrays are data: operations and flags are rewritten,
        // kinds, indices and values are read and checked where they are used.
        for (u32 a = 0; a < 5; ++a)
            if (!c.Span(rec + 8 + 4 * a, layers, 4, &at, false))
                return false;
    }

    u32 mtlKeys, arrays;
    if (!c.Span(QMET_MTL_KEYS, mtlCount, 4, &mtlKeys))
        return false;
    if (!archive)
        for (u32 m = 0; m < mtlCount; ++m)
            if (!c.WideAt(mtlKeys + 4 * m))
                return false;
    if (!c.Span(QMET_ENTRY_ARRAYS, mtlCount ? keyCount : 0, 4, &arrays))
        return false;
    for (u32 k = 0; mtlCount && k < keyCount; ++k) {
        u32 array;
        // Each entry marks its own words, once.
        if (!c.Span(arrays + 4 * k, mtlCount, QMET_ENTRY, &array, false))
            return false;
        for (u32 m = 0; m < mtlCount; ++m)
            if (!QmetCheckEntry(c, array + QMET_ENTRY * m, archive))
                return false;
    }

    u32 textures;
    if (!c.Span(QMET_TEXTURES, texCount, 4, &textures) || !c.Span(QMET_COLORS, colorCount, 4, &at))
        return false;
    if (!archive)
        for (u32 t = 0; t < texCount; ++t)
            if (!c.WideAt(textures + 4 * t))
                return false;
    return true;
}

//============================================================================
// The fix-up in place
//============================================================================
u32 ModelTexFlagsConvert (u32 in) {
    // Bits that stay where they are, then each moved bit: {from, to}.
    static const u32 s_moves[][2] = {
        {0x4, 0x8},        {0x8, 0x20},       {0x10, 0x200000}, {0x20, 0x40000},  {0x40, 0x800},
        {0x800, 0x10},     {0x1000, 0x40},    {0x2000, 0x4000}, {0x4000, 0x8000}, {0x8000, 0x20000},
        {0x10000, 0x80000},
    };
    u32 out = in & (0x1 | 0x2 | 0x80 | 0x100 | 0x200 | 0x400);
    for (const auto & move : s_moves)
        if (in & move[0])
            out |= move[1];
    if ((out & 0x3) == 0x3)
        out &= ~0x3u;
    if ((out & 0x28) == 0x28)
        out &= ~0x28u;
    if ((out & 0x50) == 0x50)
        out &= ~0x50u;
    if (out & 0x3) {
        if (!(out & (0x8 | 0x10 | 0x20 | 0x40)))
            out &= ~0x3u;
    }
    else
        out &= ~(0x1u | 0x2 | 0x8 | 0x10 | 0x20 | 0x40);
    return out;
}

static i32 QmetTranslateOp (u32 op) {
    static const i32 s_ops[13] = {0, 3, 4, 5, 7, 8, 13, 14, 1, 2, 9, 10, 6};
    return op < 13 ? s_ops[op] : 0;
}

bool ModelEffectsFixup (u8 * bytes, u32 byteCount) {
    if (!bytes || byteCount < QMET_HEAD_BYTES)
        return false;
    QmetCheck c;
    c.bytes = bytes;
    c.size  = byteCount;
    c.records.Init(byteCount);
    c.entries.Init(byteCount);
    c.names.Init(byteCount);
    c.structure.Init(byteCount);
    if (!QmetCheckAll(c))
        return false;

    // Records and arrays may be shared between keys, so each word is
    // translated once; a word that would be both an operation and a flag
    // word, or that the runtime follows, makes the table unusable.
    QmetBits ops, flags;
    ops.Init(byteCount);
    flags.Init(byteCount);
    u32 keyCount = QmetWord(bytes, QMET_KEY_COUNT);
    u32 recs     = keyCount ? QmetFollow(bytes, QMET_LAYER_RECS) : 0;
    for (u32 k = 0; k < keyCount; ++k) {
        u32 rec     = QmetFollow(bytes, recs + 4 * k);
        u32 layers  = QmetWord(bytes, rec + 4);
        u32 opAt    = layers ? QmetFollow(bytes, rec + 8) : 0;
        u32 flagAt  = layers ? QmetFollow(bytes, rec + 20) : 0;
        u32 arrayAt = layers ? QmetFollow(bytes, rec + 24) : 0;
        for (u32 i = 0; i < layers; ++i) {
            // Below the three special indices a texture array index names
            // nothing the material side can bind.
            const i32 texArray = (i32)QmetWord(bytes, arrayAt + 4 * i);
            if (texArray < QMET_TEX_ARRAY_LOWEST) {
                LogPrint(LOG_ERROR, "ModelEffects: layer %u of effect 0x%x has texture array index %d", i,
                         QmetWord(bytes, QmetFollow(bytes, QMET_KEYS) + 4 * k), texArray);
                return false;
            }
            u32 o = opAt + 4 * i, f = flagAt + 4 * i;
            if (c.structure.Get(o) || c.structure.Get(f) || flags.Get(o))
                return false;
            ops.Set(o);
            if (ops.Get(f))
                return false;
            flags.Set(f);
        }
    }
    for (u32 at = 0; at + 4 <= byteCount; at += 4) {
        if (ops.Get(at)) {
            u32 op = (u32)QmetTranslateOp(QmetWord(bytes, at));
            memcpy(bytes + at, &op, 4);
        }
        else if (flags.Get(at)) {
            u32 converted = ModelTexFlagsConvert(QmetWord(bytes, at));
            memcpy(bytes + at, &converted, 4);
        }
    }
    return true;
}

//============================================================================
// Tables
//============================================================================
ModelEffectTable * ModelEffectTableGet (u32 table) {
    ASSERT(table < MODEL_EFFECT_TABLES);
    return &s_tables[table];
}

ModelEffectTable * ModelEffectTableFor (u32 geomFlags) {
    return &s_tables[(geomFlags & 0x40) ? MODEL_EFFECT_TABLE_2 : MODEL_EFFECT_TABLE_1];
}

const wchar_t * ModelEffectsArtRoot () {
    return s_artRoot;
}

bool ModelEffectTableIsArchive (const ModelEffectTable * table) {
    return table->table && (table->table[QMET_FLAGS] & QMET_FLAG_ARCHIVE);
}

void ModelEffectTableClear (u32 index) {
    ModelEffectTable * table = ModelEffectTableGet(index);
    for (HGrTexture texture : table->textures)
        HandleCloseSafe(texture);
    for (HGrTexture texture : table->colors)
        HandleCloseSafe(texture);
    table->textures.Free();
    table->colors.Free();
    table->table = nullptr;
    table->bytes.Free();
}

bool ModelEffectsInitialize (u32 index, const wchar_t * path) {
    ModelEffectTableClear(index);
    ModelEffectTable * table = ModelEffectTableGet(index);
    const u8 * loaded = nullptr;
    if (!ModelEffectsRead(path, &table->bytes, &loaded) || !ModelEffectsFixup(table->bytes.Data(), table->bytes.Count())) {
        wchar_t * name = FileDisplayName(path ? path : L"");
        LogPrint(LOG_ERROR, "ModelEffectsInitialize() failed on file '%S'", name);
        MemFree(name);
        table->bytes.Free();
        table->table = nullptr;
        return false;
    }
    table->table = loaded;

    wchar_t root[MODEL_PATH_CHARS];
    if (OsGetEnvironment(L"ArtRoot", root, arrsize(root)) && root[0])
        StrCopy(s_artRoot, root, arrsize(s_artRoot));
    else
        StrCopy(s_artRoot, L"C:\\art\\", arrsize(s_artRoot));

    const u8 * bytes = table->table;
    u32        count = QmetWord(bytes, QMET_TEX_COUNT);
    table->textures.GrowZeroed(count);
    for (u32 t = 0; t < count; ++t) {
        wchar_t name[MODEL_PATH_CHARS];
        if (ModelEffectTexturePath(table, t, name, arrsize(name)))
            table->textures[t] = GrTextureCreateFromFile(name, 0);
    }

    u32 at;
    count = QmetWord(bytes, QMET_COLOR_COUNT);
    at    = count ? QmetFollow(bytes, QMET_COLORS) : 0;
    table->colors.GrowZeroed(count);
    for (u32 i = 0; i < count; ++i) {
        u32 argb         = QmetWord(bytes, at + 4 * i);
        table->colors[i] = GrBuildSolidColorTexture(&argb);
    }
    return true;
}

bool ModelEffectTexturePath (const ModelEffectTable * table, u32 index, wchar_t * dest, unsigned destChars) {
    const u8 * bytes = table->table;
    ASSERT(bytes && index < QmetWord(bytes, QMET_TEX_COUNT));
    u32 at = QmetFollow(bytes, QMET_TEXTURES) + 4 * index;
    if (ModelEffectTableIsArchive(table)) {
        u32     id = QmetWord(bytes, at);
        wchar_t idPath[3];
        if (!id || !MakeArchiveFilePath(id, idPath)) {
            LogPrint(LOG_ERROR, "ModelEffects: texture %u of the table names no archive file", index);
            return false;
        }
        StrCopy(dest, idPath, destChars);
        return true;
    }
    const wchar_t * relative = (const wchar_t *)(bytes + QmetFollow(bytes, at));
    if (!PathIsSafeJoinName(relative, false) || ExtractArchiveFileId(relative)) {
        LogPrint(LOG_ERROR, "ModelEffects: texture %u of the table has a name outside the art root", index);
        return false;
    }
    PathAddFilename(dest, s_artRoot, relative, destChars);
    return true;
}

void ModelTexInitialize (u32 fileId, const wchar_t * path) {
    ModelEffectTableClear(MODEL_EFFECT_TABLE_1);
    ModelEffectTableClear(MODEL_EFFECT_TABLE_2);
    if (fileId) {
        wchar_t idPath[3];
        if (MakeArchiveFilePath(fileId, idPath))
            ModelEffectsInitialize(MODEL_EFFECT_TABLE_1, idPath);
    }
    if (path)
        ModelEffectsInitialize(MODEL_EFFECT_TABLE_2, path);
}

//============================================================================
// Lookups
//============================================================================
static bool QmetFindKey (const u8 * bytes, u32 key, u32 * index) {
    u32 count = QmetWord(bytes, QMET_KEY_COUNT);
    if (!count)
        return false;
    u32 keys = QmetFollow(bytes, QMET_KEYS);
    u32 lo = 0, hi = count;
    while (lo < hi) {
        u32 mid   = lo + (hi - lo) / 2;
        u32 value = QmetWord(bytes, keys + 4 * mid);
        if (value == key) {
            *index = mid;
            return true;
        }
        if (value < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

bool ModelEffectHasKey (const ModelEffectTable * table, u32 key, u32 * recordFlags) {
    ASSERT(table);
    u32 k;
    if (!table->table || !QmetFindKey(table->table, key, &k))
        return false;
    if (recordFlags) {
        u32 rec      = QmetFollow(table->table, QmetFollow(table->table, QMET_LAYER_RECS) + 4 * k);
        *recordFlags = QmetWord(table->table, rec);
    }
    return true;
}

int ModelEffectLookupLayers (ModelEffectTable * table, u32 key, u32 * layerCount, HGrTexture textures[], i32 texOps[],
                             u32 layerFlags[], i32 valuesA[], i32 valuesB[], u32 textureCount, u32 * resultFlags,
                             u32 * recordFlags) {
    ASSERT_TEXT(table, "effectTable");
    const u8 * bytes = table->table;
    u32        k;
    if (!bytes || !QmetFindKey(bytes, key, &k))
        return 0;
    u32 rec    = QmetFollow(bytes, QmetFollow(bytes, QMET_LAYER_RECS) + 4 * k);
    u32 flags  = QmetWord(bytes, rec);
    u32 layers = QmetWord(bytes, rec + 4);
    for (u32 i = 0; i < layers && *layerCount < MDLEXP_MAX_MTL_SHADERS; ++i) {
        u32        type  = QmetWord(bytes, QmetFollow(bytes, rec + 12) + 4 * i);
        u32        index = QmetWord(bytes, QmetFollow(bytes, rec + 16) + 4 * i);
        HGrTexture texture;
        if (type == 0 && index < table->colors.Count())
            texture = table->colors[index];
        else if (type == 1 && index < table->textures.Count())
            texture = table->textures[index];
        else if (type == 2)
            texture = nullptr;
        else {
            LogPrint(LOG_ERROR, "ModelEffects: layer %u of effect 0x%x has texture kind %u index %u: skipped", i, key,
                     type, index);
            continue;
        }
        u32 n          = (*layerCount)++;
        textures[n]    = texture;
        texOps[n]      = (i32)QmetWord(bytes, QmetFollow(bytes, rec + 8) + 4 * i);
        layerFlags[n]  = QmetWord(bytes, QmetFollow(bytes, rec + 20) + 4 * i);
        valuesA[n]     = (i32)QmetWord(bytes, QmetFollow(bytes, rec + 24) + 4 * i);
        valuesB[n]     = (flags & MODEL_EFFECT_TEX_XFORM) ? (i32)textureCount : 0;
    }
    if (resultFlags) {
        if (flags & MODEL_EFFECT_TINT)
            *resultFlags |= 0x1000;
        if (flags & MODEL_EFFECT_TEX_XFORM)
            *resultFlags |= 0x800;
    }
    if (recordFlags)
        *recordFlags = flags;
    return 1;
}

// Case-insensitive order of two wide strings, ASCII letters folded.
static int QmetCompareI (const wchar_t * a, const wchar_t * b) {
    return StrCmpI(a, b);
}

bool ModelEffectFindBinary (const ModelEffectTable * table, u32 key, u32 materialId, const wchar_t * materialPath,
                            ModelEffectEntry * entry) {
    ASSERT(table && entry);
    const u8 * bytes = table->table;
    u32        k;
    if (!bytes || !QmetFindKey(bytes, key, &k))
        return false;
    u32 mtlCount = QmetWord(bytes, QMET_MTL_COUNT);
    if (!mtlCount)
        return false;
    bool archive = ModelEffectTableIsArchive(table);
    u32  keys    = QmetFollow(bytes, QMET_MTL_KEYS);
    u32  lo = 0, hi = mtlCount, found = mtlCount;
    while (lo < hi) {
        u32 mid = lo + (hi - lo) / 2;
        int order;
        if (archive) {
            u32 value = QmetWord(bytes, keys + 4 * mid);
            order     = value == materialId ? 0 : value < materialId ? -1 : 1;
        }
        else {
            if (!materialPath)
                return false;
            const wchar_t * value = (const wchar_t *)(bytes + QmetFollow(bytes, keys + 4 * mid));
            order                 = QmetCompareI(value, materialPath);
            if (!order && StrCmp(value, materialPath))
                return false;
        }
        if (!order) {
            found = mid;
            break;
        }
        if (order < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (found == mtlCount)
        return false;

    u32 at            = QmetFollow(bytes, QmetFollow(bytes, QMET_ENTRY_ARRAYS) + 4 * k) + QMET_ENTRY * found;
    u32 replacement   = QmetWord(bytes, at);
    entry->replacementId   = archive ? replacement : 0;
    entry->replacementPath = !archive && replacement ? (const wchar_t *)(bytes + QmetFollow(bytes, at)) : nullptr;
    entry->texCount        = QmetWord(bytes, at + 4);
    entry->texKind         = entry->texCount ? (const u32 *)(bytes + QmetFollow(bytes, at + 8)) : nullptr;
    entry->texIndex        = entry->texCount ? (const u32 *)(bytes + QmetFollow(bytes, at + 12)) : nullptr;
    entry->constCount      = QmetWord(bytes, at + 16);
    entry->constName       = entry->constCount ? (const u32 *)(bytes + QmetFollow(bytes, at + 20)) : nullptr;
    entry->constKind       = entry->constCount ? (const u32 *)(bytes + QmetFollow(bytes, at + 24)) : nullptr;
    entry->constValue      = entry->constCount ? (const u32 *)(bytes + QmetFollow(bytes, at + 28)) : nullptr;
    // An entry whose texture kinds the runtime does not know is no entry.
    for (u32 i = 0; i < entry->texCount; ++i)
        if (entry->texKind[i] != 1 && entry->texKind[i] != 2) {
            LogPrint(LOG_ERROR, "ModelEffects: binary entry of effect 0x%x has texture kind %u: skipped", key,
                     entry->texKind[i]);
            return false;
        }
    for (u32 i = 0; i < entry->texCount; ++i)
        if (entry->texKind[i] == 1 && entry->texIndex[i] >= table->textures.Count()) {
            LogPrint(LOG_ERROR, "ModelEffects: binary entry of effect 0x%x has table texture %u: skipped", key,
                     entry->texIndex[i]);
            return false;
        }
    return true;
}

const char * ModelEffectConstName (const ModelEffectTable * table, u32 nameIndex) {
    // Names an entry uses were checked when the table was read.
    const u8 * bytes = table->table;
    if (!bytes)
        return nullptr;
    u32 list = QmetFollow(bytes, QMET_CONST_NAMES);
    if ((u64)list + 4 * (u64)nameIndex + 4 > table->bytes.Count())
        return nullptr;
    return (const char *)(bytes + QmetFollow(bytes, list + 4 * nameIndex));
}

const u32 * ModelEffectConstValue (const ModelEffectTable * table, u32 valueIndex) {
    const u8 * bytes = table->table;
    if (!bytes)
        return nullptr;
    i64 at = (i64)QMET_CONST_VALUES + (i32)QmetWord(bytes, QMET_CONST_VALUES) + 16 * (i64)valueIndex;
    if (at < 0 || (at & 3) || (u64)at + 16 > table->bytes.Count()) {
        LogPrint(LOG_ERROR, "ModelEffects: constant value %u lies outside the table: skipped", valueIndex);
        return nullptr;
    }
    return (const u32 *)(bytes + at);
}
