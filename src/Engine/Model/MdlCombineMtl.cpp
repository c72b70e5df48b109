// MdlCombineMtl: the combiner's materials: combo sets found by material and track, the combined texture and material-file path tables, and the written material tables.
#include "Engine/Model/MdlCombineInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

//============================================================================
// Path tables
//============================================================================
static u32 PathHash (const wchar_t * path) {
    u32 hash = 2166136261u;
    for (; *path; ++path) {
        wchar_t c = *path;
        if (c >= L'A' && c <= L'Z')
            c = (wchar_t)(c - L'A' + L'a');
        hash = (hash ^ (u32)c) * 16777619u;
    }
    return hash;
}

static bool IsRelative (const wchar_t * path) {
    if (path[0] == L'\\' || path[0] == L'/')
        return false;
    const bool drive = ((path[0] >= L'a' && path[0] <= L'z') || (path[0] >= L'A' && path[0] <= L'Z')) && path[1] == L':';
    return !drive && !ExtractArchiveFileId(path);
}

// The entry of the path (relative ones against the part's folder), added
// with the next index when new.
static u32 PathEnter (MdlCombinePathTable * paths, const MdlCombinePart * part, const wchar_t * path) {
    wchar_t resolved[MODEL_PATH_CHARS];
    if (part->folder[0] && IsRelative(path)) {
        // The part's check kept folder and name within the buffer.
        StrCopy(resolved, part->folder, MODEL_PATH_CHARS);
        const unsigned at = StrLen(resolved);
        StrCopy(resolved + at, path, MODEL_PATH_CHARS - at);
    }
    else
        StrCopy(resolved, path, MODEL_PATH_CHARS);
    const u32 hash = PathHash(resolved);
    for (i32 at = MdlCombineIndexFirst(&paths->index, hash); at >= 0; at = MdlCombineIndexNext(&paths->index, at))
        if (!StrCmpI(paths->entries[(u32)at].path, resolved))
            return paths->entries[(u32)at].index;
    const unsigned chars = StrLen(resolved) + 1;
    wchar_t *      copy  = (wchar_t *)MEM_ALLOC(chars * sizeof(wchar_t));
    MemCopy(copy, resolved, chars * sizeof(wchar_t));
    const unsigned nameChars = StrLen(path) + 1;
    wchar_t *      name      = (wchar_t *)MEM_ALLOC(nameChars * sizeof(wchar_t));
    MemCopy(name, path, nameChars * sizeof(wchar_t));
    const u32 index = paths->entries.Count();
    paths->entries.Add(MdlCombinePath { index, copy, name });
    MdlCombineIndexAdd(&paths->index, hash);
    paths->bytes += nameChars * sizeof(wchar_t);
    return index;
}

void MdlCombinePathsTruncate (MdlCombinePathTable * paths, u32 count, u64 bytes) {
    for (u32 i = count; i < paths->entries.Count(); ++i) {
        MemFree(paths->entries[i].path);
        MemFree(paths->entries[i].name);
    }
    if (count < paths->entries.Count())
        paths->entries.SetCountExact(count);
    MdlCombineIndexTruncate(&paths->index, count);
    paths->bytes = bytes;
}

void MdlCombinePathsFree (MdlCombinePathTable * paths) {
    MdlCombinePathsTruncate(paths, 0, 0);
}

// Count, then the pointers followed by the strings, in table order.
static const wchar_t * const * WriteTable (ComboTable * table, const MdlCombinePathTable * paths) {
    const u32 count = paths->entries.Count();
    u8 *      block = (u8 *)MdlCombineAlloc(table, (u64)count * sizeof(wchar_t *) + paths->bytes);
    wchar_t ** ptrs = (wchar_t **)block;
    wchar_t *  text = (wchar_t *)(block + (u64)count * sizeof(wchar_t *));
    for (u32 i = 0; i < count; ++i) {
        const unsigned chars = StrLen(paths->entries[i].name) + 1;
        MemCopy(text, paths->entries[i].name, chars * sizeof(wchar_t));
        ptrs[i] = text;
        text += chars;
    }
    return ptrs;
}

void MdlCombineWritePaths (ComboTable * table) {
    CModelGeom * dest      = table->dest;
    dest->m_texCount       = table->texPaths.entries.Count();
    dest->m_texPaths       = WriteTable(table, &table->texPaths);
    dest->m_mtlFileCount   = table->qmatPaths.entries.Count();
    dest->m_mtlFileNames   = WriteTable(table, &table->qmatPaths);
}

//============================================================================
// Combo sets
//============================================================================
// The part's first layer of a layered material, or first texture reference
// of a binary one (the part's check bounded the sums).
static u32 FirstOf (const ModelFileData * g, bool layered, u32 mtl) {
    u32 first = 0;
    for (u32 m = 0; m < mtl; ++m)
        first += layered ? g->m_layeredMtls[m].shaderCount : g->m_binaryMtls[m].texRefCount;
    return first;
}

static bool BlitMissing (u32 slot, const HGrTexture * blitTextures) {
    return slot < MODEL_NUM_TEX_BLITIDS && !(blitTextures && blitTextures[slot]);
}

// A texture's entry: a blit slot's first path stands for every texture of the slot.
static i32 TextureEnter (ComboTable * t, const MdlCombinePart * part, u32 selector, u32 pathWord) {
    const u32       slot = selector & 0x1f;
    const wchar_t * path = part->geom->m_texPaths[pathWord & 0x7f];
    if (slot < MODEL_NUM_TEX_BLITIDS) {
        if (t->blitSlots[slot] >= 0)
            return t->blitSlots[slot];
        t->blitSlots[slot] = (i32)PathEnter(&t->texPaths, part, path);
        if (!t->blitUsed[slot]) {
            t->blitUsed[slot] = true;
            ++t->blitUsedCount;
        }
        return t->blitSlots[slot];
    }
    return (i32)PathEnter(&t->texPaths, part, path);
}

static const u32 * BinaryConsts (const MdlCombinePart * part) {
    return part->info ? part->info->binaryConstValues : nullptr;
}
static const u32 * BinaryUvAnims (const MdlCombinePart * part) {
    return part->info ? part->info->uvAnims : nullptr;
}
static u32 UvAnimFirst (const ModelFileData * g, u32 mtl) {
    u32 first = 0;
    for (u32 m = 0; m < mtl; ++m)
        first += g->m_binaryMtls[m].unused1[1];
    return first;
}

static bool ComboSetEqual (const ComboSet * a, const ComboSet * b) {
    if (a->mtlType != b->mtlType || a->visTrack != b->visTrack || a->texCount != b->texCount)
        return false;
    const ModelFileData * ga = a->file->geom;
    const ModelFileData * gb = b->file->geom;
    if (a->mtlType == BINARY_MTL) {
        const ModelBinaryMtl & ma = ga->m_binaryMtls[a->srcMtl];
        const ModelBinaryMtl & mb = gb->m_binaryMtls[b->srcMtl];
        // The combined material file, not the files' own numbers: those of
        // two files may agree for different material files.
        if (a->qmatIndex != b->qmatIndex || ma.flags != mb.flags || ma.unused0 != mb.unused0 ||
            ma.unused1[0] != mb.unused1[0] || ma.unused1[1] != mb.unused1[1] || ma.constCount != mb.constCount)
            return false;
        for (u32 k = 0; k < a->texCount; ++k) {
            const ModelTexRef & ra = ga->m_texRefs[a->firstShader + k];
            const ModelTexRef & rb = gb->m_texRefs[b->firstShader + k];
            if (a->texPathIndex[k] != b->texPathIndex[k] || ra.pathIndex != rb.pathIndex ||
                (ra.selector & 0x1f) != (rb.selector & 0x1f) || ra.unused != rb.unused)
                return false;
        }
        const u32 * ca = BinaryConsts(a->file);
        const u32 * cb = BinaryConsts(b->file);
        for (u32 k = 0; k < ma.constCount; ++k)
            if (ca[2 * (ma.firstAnimConst + k)] != cb[2 * (mb.firstAnimConst + k)] ||
                ca[2 * (ma.firstAnimConst + k) + 1] != cb[2 * (mb.firstAnimConst + k) + 1])
                return false;
        const u32 * ua = BinaryUvAnims(a->file);
        const u32 * ub = BinaryUvAnims(b->file);
        const u32   fa = UvAnimFirst(ga, a->srcMtl), fb = UvAnimFirst(gb, b->srcMtl);
        for (u32 k = 0; k < ma.unused1[1]; ++k)
            if (ua[2 * (fa + k)] != ub[2 * (fb + k)] || ua[2 * (fa + k) + 1] != ub[2 * (fb + k) + 1])
                return false;
        return true;
    }
    const ModelLayeredMtl & ma = ga->m_layeredMtls[a->srcMtl];
    const ModelLayeredMtl & mb = gb->m_layeredMtls[b->srcMtl];
    if (ma.flags != mb.flags || ma.texFlags != mb.texFlags || ma.sortOrder != mb.sortOrder ||
        ma.unused[0] != mb.unused[0] || ma.pixelShaderId != mb.pixelShaderId)
        return false;
    for (u32 k = 0; k < a->texCount; ++k) {
        const u32 la = a->firstShader + k, lb = b->firstShader + k;
        if (a->texPathIndex[k] != b->texPathIndex[k] || ga->m_layers.pathIndex[la] != gb->m_layers.pathIndex[lb] ||
            (ga->m_layers.selector[la] & 0x1f) != (gb->m_layers.selector[lb] & 0x1f) ||
            ga->m_layers.flags[la] != gb->m_layers.flags[lb] || ga->m_layers.valueA[la] != gb->m_layers.valueA[lb] ||
            ga->m_layers.valueB[la] != gb->m_layers.valueB[lb] || ga->m_layers.texOp[la] != gb->m_layers.texOp[lb])
            return false;
    }
    // The colour track a material carries is part of its look.
    const ModelMtlColour none {};
    const ModelMtlColour & ka = ga->m_mtlColours ? ga->m_mtlColours[a->srcMtl] : none;
    const ModelMtlColour & kb = gb->m_mtlColours ? gb->m_mtlColours[b->srcMtl] : none;
    return ka.track == kb.track && ka.flags == kb.flags;
}

ComboSet * ComboSetAcquire (ComboTable * t, const MdlCombinePart * file, u32 mtlIndex, u32 geometryFlags,
                            u32 visTrack, const HGrTexture blitTextures[MODEL_NUM_TEX_BLITIDS]) {
    const ModelFileData * g       = file->geom;
    const bool            layered = mtlIndex < g->m_layeredMtlCount;
    const u32             mtl     = layered ? mtlIndex : mtlIndex - g->m_layeredMtlCount;
    ASSERT_TEXT(layered || mtl < g->m_binaryMtlCount, "mtlIndex < layeredMtls.mtlCount+binaryMtls.mtlCount");
    const u32 first = FirstOf(g, layered, mtl);
    const u32 count = layered ? g->m_layeredMtls[mtl].shaderCount : g->m_binaryMtls[mtl].texRefCount;

    if (geometryFlags & MDL_COMBINE_GEOM_BLIT_RULE)
        for (u32 k = 0; k < count; ++k) {
            const u32 selector = layered ? g->m_layers.selector[first + k] : g->m_texRefs[first + k].selector;
            if (BlitMissing(selector & 0x1f, blitTextures))
                return nullptr;
        }

    ComboSet * c   = new ComboSet();
    c->mtlType     = layered ? LAYERED_MTL : BINARY_MTL;
    c->file        = file;
    c->srcMtl      = mtl;
    c->firstShader = first;
    c->visTrack    = visTrack;
    c->texCount    = count;
    c->qmatIndex   = -1;
    c->mtlIndex    = -1;
    u32 key;
    if (layered) {
        key = g->m_layeredMtls[mtl].flags;
        for (u32 k = 0; k < count; ++k) {
            const u32 l         = first + k;
            c->srcPathWord[k]    = g->m_layers.pathIndex[l];
            c->texTransformId[k] = (u32)g->m_layers.valueB[l];
            c->texPathIndex[k]   = TextureEnter(t, file, g->m_layers.selector[l], c->srcPathWord[k]);
            key ^= (u32)g->m_layers.texOp[l] ^ g->m_layers.flags[l];
            key = MdlCombineRotl3(key);
        }
    }
    else {
        c->qmatIndex = (i32)PathEnter(&t->qmatPaths, file, g->m_mtlFileNames[g->m_binaryMtls[mtl].nameIndex]);
        key          = (u32)c->qmatIndex;
        for (u32 k = 0; k < count; ++k) {
            const ModelTexRef & ref = g->m_texRefs[first + k];
            c->srcPathWord[k]       = ref.pathIndex;
            c->texPathIndex[k]      = TextureEnter(t, file, ref.selector, ref.pathIndex);
            key ^= (u32)c->texPathIndex[k];
            key = MdlCombineRotl3(key);
        }
    }
    c->key = key;
    for (i32 at = MdlCombineIndexFirst(&t->setIndex, key); at >= 0; at = MdlCombineIndexNext(&t->setIndex, at))
        if (ComboSetEqual(t->sets[(u32)at], c)) {
            delete c;
            return t->sets[(u32)at];
        }
    t->sets.Add(c);
    MdlCombineIndexAdd(&t->setIndex, key);
    if (layered) {
        ++t->layeredMtlCount;
        t->shaderCount += count;
    }
    else {
        const ModelBinaryMtl & m = g->m_binaryMtls[mtl];
        ++t->binaryMtlCount;
        t->binaryTextureCount += count;
        t->binaryMtlConstCount += m.constCount;
        t->binaryMtlUVAnimCount += m.unused1[1];
    }
    return c;
}

//============================================================================
// Material tables
//============================================================================
void MdlCombineWriteMaterials (ComboTable * t) {
    CModelGeom * dest = t->dest;
    const u32    materials = t->layeredMtlCount + t->binaryMtlCount;

    ModelLayeredMtl * layered  = (ModelLayeredMtl *)MdlCombineAlloc(t, (u64)t->layeredMtlCount * sizeof(ModelLayeredMtl));
    const u64         shaders  = t->shaderCount;
    u32 *             selector = (u32 *)MdlCombineAlloc(t, 4 * shaders);
    u32 *             flags    = (u32 *)MdlCombineAlloc(t, 4 * shaders);
    i32 *             valueA   = (i32 *)MdlCombineAlloc(t, 4 * shaders);
    u32 *             unused   = (u32 *)MdlCombineAlloc(t, 4 * shaders);
    i32 *             valueB   = (i32 *)MdlCombineAlloc(t, 4 * shaders);
    i32 *             texOp    = (i32 *)MdlCombineAlloc(t, 4 * shaders);
    u32 *             path     = (u32 *)MdlCombineAlloc(t, 4 * shaders);
    ModelBinaryMtl *  binary   = (ModelBinaryMtl *)MdlCombineAlloc(t, (u64)t->binaryMtlCount * sizeof(ModelBinaryMtl));
    ModelTexRef *     refs     = (ModelTexRef *)MdlCombineAlloc(t, (u64)t->binaryTextureCount * sizeof(ModelTexRef));
    u32 *             consts   = (u32 *)MdlCombineAlloc(t, 8ull * t->binaryMtlConstCount);
    u32 *             names    = (u32 *)MdlCombineAlloc(t, 4ull * t->binaryMtlConstCount);
    u32 *             uvAnims  = (u32 *)MdlCombineAlloc(t, 8ull * t->binaryMtlUVAnimCount);
    ModelMtlColour *  colours  = nullptr;
    for (const ComboSet * c : t->sets)
        if (c->file->geom->m_mtlColours) {
            colours = (ModelMtlColour *)MdlCombineAlloc(t, (u64)materials * sizeof(ModelMtlColour));
            break;
        }

    u32 mtlIndex = 0, shaderIndex = 0, binaryIndex = 0, refIndex = 0, constIndex = 0, uvIndex = 0;
    for (const ComboSet * c : t->sets) {
        const ModelFileData * g = c->file->geom;
        if (colours && g->m_mtlColours)
            colours[c->mtlIndex] = g->m_mtlColours[c->mtlType == LAYERED_MTL ? c->srcMtl : g->m_layeredMtlCount + c->srcMtl];
        if (c->mtlType != LAYERED_MTL)
            continue;
        ASSERT((u32)c->mtlIndex == mtlIndex);
        layered[mtlIndex]           = g->m_layeredMtls[c->srcMtl];
        layered[mtlIndex].unused[1] = 0;
        for (u32 k = 0; k < c->texCount; ++k, ++shaderIndex) {
            const u32 l           = c->firstShader + k;
            selector[shaderIndex] = g->m_layers.selector[l];
            flags[shaderIndex]    = g->m_layers.flags[l];
            valueA[shaderIndex]   = g->m_layers.valueA[l];
            unused[shaderIndex]   = 0;
            valueB[shaderIndex]   = g->m_layers.valueB[l];
            texOp[shaderIndex]    = g->m_layers.texOp[l];
            path[shaderIndex]     = (u32)c->texPathIndex[k] | (c->srcPathWord[k] & ~0x7fu);
        }
        ++mtlIndex;
    }
    ASSERT_TEXT(t->layeredMtlCount == mtlIndex, "tbl.layeredMtlCount==mtlIndex");
    ASSERT_TEXT(t->shaderCount == shaderIndex, "tbl.shaderCount==shaderIndex");

    for (const ComboSet * c : t->sets) {
        if (c->mtlType != BINARY_MTL)
            continue;
        const ModelFileData *  g   = c->file->geom;
        const ModelBinaryMtl & src = g->m_binaryMtls[c->srcMtl];
        ModelBinaryMtl &       out = binary[binaryIndex++];
        out                = src;
        out.nameIndex      = (u32)c->qmatIndex;
        out.firstAnimConst = constIndex;
        out.endAnimConst   = constIndex + src.constCount;
        for (u32 k = 0; k < c->texCount; ++k, ++refIndex) {
            const ModelTexRef & ref = g->m_texRefs[c->firstShader + k];
            refs[refIndex].unused    = ref.unused;
            refs[refIndex].pathIndex = (u32)c->texPathIndex[k] | (c->srcPathWord[k] & ~0x7fu);
            refs[refIndex].selector  = ref.selector;
        }
        const ModelHeaderInfo * info = c->file->info;
        for (u32 k = 0; k < src.constCount; ++k, ++constIndex) {
            consts[2 * constIndex]     = info->binaryConstValues[2 * (src.firstAnimConst + k)];
            consts[2 * constIndex + 1] = info->binaryConstValues[2 * (src.firstAnimConst + k) + 1];
            names[constIndex]          = info->binaryConstNames ? info->binaryConstNames[src.firstAnimConst + k] : 0;
        }
        const u32 firstUv = UvAnimFirst(g, c->srcMtl);
        for (u32 k = 0; k < src.unused1[1]; ++k, ++uvIndex) {
            uvAnims[2 * uvIndex]     = info->uvAnims[2 * (firstUv + k)];
            uvAnims[2 * uvIndex + 1] = info->uvAnims[2 * (firstUv + k) + 1];
        }
    }
    ASSERT(binaryIndex == t->binaryMtlCount && refIndex == t->binaryTextureCount &&
           constIndex == t->binaryMtlConstCount && uvIndex == t->binaryMtlUVAnimCount);

    dest->m_layeredMtlCount = t->layeredMtlCount;
    dest->m_layeredMtls     = layered;
    dest->m_layerCount      = t->shaderCount;
    dest->m_layers          = ModelMtlLayers { selector, flags, valueA, unused, valueB, texOp, path };
    dest->m_binaryMtlCount  = t->binaryMtlCount;
    dest->m_binaryMtls      = binary;
    dest->m_texRefCount     = t->binaryTextureCount;
    dest->m_texRefs         = refs;
    dest->m_mtlColours      = colours;
    ModelHeaderInfo & info  = dest->m_load->info;
    info.binaryConstCount   = t->binaryMtlConstCount;
    info.binaryConstValues  = consts;
    info.binaryConstNames   = names;
    info.uvAnimCount        = t->binaryMtlUVAnimCount;
    info.uvAnims            = uvAnims;
}
