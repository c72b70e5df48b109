// ModelHeaderMtl: the layered and binary material sections of the header chunk and their value tables.
#include "Engine/Model/ModelHeaderInt.h"

#include "Base/Rtl/Hash.h"

#include <string.h>

#define PIXEL_SHADER_QMAT   8      // a binary material's shader; not a layered one's
#define PATH_INDEX_MASK     0x7f
#define TEXFLAG_NO_PATH     0x200000   // the texture has no path of its own
#define TEXFLAG_TRANSFORM   0x800
#define TEX_ARRAY_SPECIAL   -3         // -1 .. -3 are special and kept

//============================================================================
// Value tables
//============================================================================
u32 ModelHdrMtlFlags (u32 m, u32 * second) {
    u32 first = 0;
    if (m & 0x1)
        first |= 0x80;
    if (m & 0x2)
        first |= 0x20000;
    if (m & 0x4)
        first |= 0x80000;
    if ((m & 0x6) == 0x6)
        first |= 0x40000;
    if (m & 0x8)
        first |= 0x40;
    *second = (m & 0x2) | ((m >> 2) & 0xc);
    return first;
}

u32 ModelHdrShaderIndex (u32 stored) {
    static const u8 s_shaders[11] = { 0, 1, 2, 3, 4, 5, 5, 5, 11, 11, 15 };
    stored &= 0x7f;
    return stored < 11 ? s_shaders[stored] : 0;
}

u32 ModelHdrTexOp (u32 stored) {
    static const u8 s_ops[13] = { 0, 3, 4, 5, 7, 8, 13, 14, 1, 2, 9, 10, 6 };
    return stored < 13 ? s_ops[stored] : 0;
}

u32 ModelHdrTexSlot (u32 slotByte, u32 pathWord) {
    static const u8 s_slots[7] = { 6, 0, 1, 2, 3, 4, 5 };
    const u32 low = slotByte & 0x1f;
    if (low > 6)
        return 6;
    // Blit slot 4 needs a cube path.
    if (low == 5 && !(pathWord & 0x80))
        return 6;
    return s_slots[low] | (slotByte & 0x20);
}

// A texture's path word names a path of the list unless the texture has none.
static bool PathFits (const ModelHdrParse * p, u32 pathWord, u32 convertedFlags) {
    return (convertedFlags & TEXFLAG_NO_PATH) || (pathWord & PATH_INDEX_MASK) < p->lists.texPathCount;
}

//============================================================================
// Layered materials
//============================================================================
bool ModelHdrReadLayered (ModelHdrParse * p, const ModelHdrMtlCounts & counts) {
    const u32  n       = counts.layered;
    const u32  shaders = counts.shaders;
    const u8 * records = ModelChunkTake(&p->c, n, 8);
    if (!records)
        return false;
    u32 sum = 0;
    for (u32 m = 0; m < n; ++m) {
        if (records[8 * m + 6] == PIXEL_SHADER_QMAT)
            return false;
        sum += records[8 * m + 7];
    }
    if (sum != shaders)
        return false;
    const u8 * texFlags   = ModelChunkTake(&p->c, shaders, 2);
    const u8 * texArrays  = texFlags ? ModelChunkTake(&p->c, shaders, 1) : nullptr;
    const u8 * transforms = texArrays ? ModelChunkTake(&p->c, shaders, 4) : nullptr;
    const u8 * ops        = transforms ? ModelChunkTake(&p->c, shaders, 1) : nullptr;
    const u8 * paths      = ops ? ModelChunkTake(&p->c, shaders, 1) : nullptr;
    const u8 * slots      = paths && counts.option ? ModelChunkTake(&p->c, shaders, 1) : nullptr;
    if (!paths || (counts.option && !slots))
        return false;

    ModelLayeredMtl * mtls     = (ModelLayeredMtl *)ModelHdrAlloc(p, (u64)n * sizeof(ModelLayeredMtl));
    u8 *              shaderIx = (u8 *)ModelHdrAlloc(p, n);
    u32 *             selector = (u32 *)ModelHdrAlloc(p, 4ull * shaders);
    u32 *             flags    = (u32 *)ModelHdrAlloc(p, 4ull * shaders);
    i32 *             valueA   = (i32 *)ModelHdrAlloc(p, 4ull * shaders);
    u32 *             unused   = (u32 *)ModelHdrAlloc(p, 4ull * shaders);
    i32 *             valueB   = (i32 *)ModelHdrAlloc(p, 4ull * shaders);
    i32 *             texOp    = (i32 *)ModelHdrAlloc(p, 4ull * shaders);
    u32 *             path     = (u32 *)ModelHdrAlloc(p, 4ull * shaders);
    u32               layer    = 0;
    for (u32 m = 0; m < n; ++m) {
        const u8 * r = records + 8 * m;
        u32        second;
        mtls[m].flags         = ModelHdrMtlFlags(r[0], &second);
        mtls[m].shaderCount   = r[7];
        mtls[m].sortOrder     = ModelHdrShaderIndex(r[1]);
        mtls[m].unused[0]     = ModelChunkU32(r + 2);
        mtls[m].pixelShaderId = r[6];
        shaderIx[m]           = (u8)mtls[m].sortOrder;
        u32 all = 0;
        for (u32 s = 0; s < r[7]; ++s, ++layer) {
            const u32 converted = ModelTexFlagsConvert(ModelChunkU16(texFlags + 2 * layer));
            const i32 texArray  = (i8)texArrays[layer];
            const u32 transform = ModelChunkU32(transforms + 4 * layer);
            const u32 pathWord  = paths[layer];
            if (texArray < TEX_ARRAY_SPECIAL)
                return false;
            if (!PathFits(p, pathWord, converted))
                return false;
            if (texArray < 0 && !(converted & TEXFLAG_TRANSFORM)) {
                // A special array reads the projection: it has no transform of its own.
                if (transform)
                    return false;
                p->geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM;
            }
            selector[layer] = slots ? ModelHdrTexSlot(slots[layer], pathWord) : 6;
            flags[layer]    = converted;
            valueA[layer]   = texArray;
            valueB[layer]   = (i32)transform;
            texOp[layer]    = (i32)ModelHdrTexOp(ops[layer]);
            path[layer]     = pathWord;
            all |= converted;
        }
        if (all & 0x60)
            second |= 0x1;
        mtls[m].texFlags = second;
    }
    p->layered                   = mtls;
    p->geom->m_layeredMtlCount   = n;
    p->geom->m_layeredMtls       = mtls;
    p->geom->m_layerCount        = shaders;
    p->geom->m_layers.selector   = selector;
    p->geom->m_layers.flags      = flags;
    p->geom->m_layers.valueA     = valueA;
    p->geom->m_layers.unused     = unused;
    p->geom->m_layers.valueB     = valueB;
    p->geom->m_layers.texOp      = texOp;
    p->geom->m_layers.pathIndex  = path;
    p->info->layeredShaderIndex  = shaderIx;
    return true;
}

//============================================================================
// Binary materials
//============================================================================
bool ModelHdrReadBinary (ModelHdrParse * p, const ModelHdrMtlCounts & counts) {
    const u32  n       = counts.binary;
    const u8 * records = ModelChunkTake(&p->c, n, 9);
    if (!records)
        return false;
    u32 textures = 0, consts = 0, uvAnims = 0;
    for (u32 m = 0; m < n; ++m) {
        const u8 * r = records + 9 * m;
        // The material file comes from the list.
        if (r[1] >= p->lists.mtlFileCount)
            return false;
        textures += r[6];
        consts += r[7];
        uvAnims += r[8];
    }
    if (textures != counts.textures || consts != counts.consts || uvAnims != counts.uvAnims)
        return false;
    const u8 * texFlags = ModelChunkTake(&p->c, textures, 2);
    const u8 * paths    = texFlags ? ModelChunkTake(&p->c, textures, 1) : nullptr;
    const u8 * slots    = paths && counts.option ? ModelChunkTake(&p->c, textures, 1) : nullptr;
    const u8 * constA   = paths && (!counts.option || slots) ? ModelChunkTake(&p->c, consts, 4) : nullptr;
    const u8 * constB   = constA ? ModelChunkTake(&p->c, consts, 4) : nullptr;
    if (!constB)
        return false;
    u32 * names = (u32 *)ModelHdrAlloc(p, 4ull * consts);
    for (u32 k = 0; k < consts; ++k) {
        const char * name = (const char *)p->c.base + p->c.at;
        const u32    left = p->c.size - p->c.at;
        const void * end  = memchr(name, 0, left);
        if (!end)
            return false;
        const u32 length = (u32)((const char *)end - name);
        names[k]         = StrHashA(name, length);
        ModelChunkTake(&p->c, length + 1, 1);
    }
    const u8 * uvA = ModelChunkTake(&p->c, uvAnims, 4);
    const u8 * uvB = uvA ? ModelChunkTake(&p->c, uvAnims, 4) : nullptr;
    if (!uvB)
        return false;

    ModelBinaryMtl * mtls = (ModelBinaryMtl *)ModelHdrAlloc(p, (u64)n * sizeof(ModelBinaryMtl));
    ModelTexRef *    refs = (ModelTexRef *)ModelHdrAlloc(p, (u64)textures * sizeof(ModelTexRef));
    u32              tex = 0, constAt = 0;
    for (u32 m = 0; m < n; ++m) {
        const u8 * r = records + 9 * m;
        u32        second;
        mtls[m].flags          = ModelHdrMtlFlags(r[0], &second);
        mtls[m].unused0        = second | 0x1;
        mtls[m].nameIndex      = r[1];
        mtls[m].texRefCount    = r[6];
        mtls[m].unused1[0]     = ModelChunkU32(r + 2);
        mtls[m].unused1[1]     = r[8];
        mtls[m].firstAnimConst = constAt;
        mtls[m].endAnimConst   = constAt + r[7];
        mtls[m].constCount     = r[7];
        constAt += r[7];
        for (u32 t = 0; t < r[6]; ++t, ++tex) {
            const u32 converted = ModelTexFlagsConvert(ModelChunkU16(texFlags + 2 * tex));
            if (!PathFits(p, paths[tex], converted))
                return false;
            refs[tex].unused    = converted;
            refs[tex].pathIndex = paths[tex];
            refs[tex].selector  = slots ? ModelHdrTexSlot(slots[tex], paths[tex]) : 6;
        }
    }
    u32 * constValues = (u32 *)ModelHdrAlloc(p, 8ull * consts);
    for (u32 k = 0; k < consts; ++k) {
        constValues[2 * k]     = ModelChunkU32(constA + 4 * k);
        constValues[2 * k + 1] = ModelChunkU32(constB + 4 * k);
    }
    u32 * uv = (u32 *)ModelHdrAlloc(p, 8ull * uvAnims);
    for (u32 k = 0; k < uvAnims; ++k) {
        uv[2 * k]     = ModelChunkU32(uvA + 4 * k);
        uv[2 * k + 1] = ModelChunkU32(uvB + 4 * k);
        // A uv animation of no texture animation reads the identity slot.
        if (!uv[2 * k + 1])
            p->geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM;
    }
    p->binary                   = mtls;
    p->geom->m_binaryMtlCount   = n;
    p->geom->m_binaryMtls       = mtls;
    p->geom->m_texRefCount      = textures;
    p->geom->m_texRefs          = refs;
    p->info->binaryConstCount   = consts;
    p->info->binaryConstValues  = constValues;
    p->info->binaryConstNames   = names;
    p->info->uvAnimCount        = uvAnims;
    p->info->uvAnims            = uv;
    return true;
}

void ModelHdrMarkCloudMaterial (ModelHdrParse * p, u32 material) {
    if (material < p->geom->m_layeredMtlCount) {
        ModelLayeredMtl & m = p->layered[material];
        m.texFlags |= 0x8;
        if (m.sortOrder == 0 || m.sortOrder == 11)
            m.sortOrder = 15;
        return;
    }
    material -= p->geom->m_layeredMtlCount;
    if (material < p->geom->m_binaryMtlCount)
        p->binary[material].unused0 |= 0x8;
}
