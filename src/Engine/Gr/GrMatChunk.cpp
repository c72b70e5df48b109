// GrMatChunk: the chunks of material bytes read safely: the material header, the fixed-function stages and the precompiled-shader chunk with its technique choice.
#include "Engine/Gr/GrMatFile.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrStage.h"

#include <string.h>

//============================================================================
// Chunks
//============================================================================
static u32 ReadU32 (const u8 * p) {
    u32 value;
    memcpy(&value, p, 4);
    return value;
}

static unsigned PopCount (u32 value) {
    return (unsigned)__builtin_popcount(value);
}

static i32 ReadI32 (const u8 * p) {
    i32 value;
    memcpy(&value, p, 4);
    return value;
}

const void * IGrMatFindChunkInBytes (const void * bytes, u32 byteCount, u32 tag) {
    if (!bytes)
        return nullptr;
    const u8 * p = (const u8 *)bytes;
    // 64-bit positions: a size near 4 GB must not wrap back into the file.
    for (u64 pos = 8; pos + 8 <= byteCount;) {
        u64 size = ReadU32(p + pos + 4);
        if (pos + 8 + size > byteCount)
            break;
        if (ReadU32(p + pos) == tag)
            return p + pos;
        pos += 8 + size;
    }
    return nullptr;
}

u32 IGrMatChunkSize (const void * chunk) {
    return ReadU32((const u8 *)chunk + 4);
}

const u8 * IGrMatChunkData (const void * chunk) {
    return (const u8 *)chunk + 8;
}

//============================================================================
// The material header
//============================================================================
static const u32 kSortOrders[12] = {1, 2, 3, 4, 7, 5, 6, 10, 11, 15, 16, 9};

static u32 HeaderFlags (u32 fileFlags) {
    u32 flags = 0;
    if (fileFlags & 0x1)
        flags |= 0x4000;
    if (fileFlags & (0x2 | 0x4))
        flags |= 0x80000;
    if (fileFlags & 0x8)
        flags |= 0x300000;
    if (fileFlags & 0x10)
        flags |= 0x40000000;
    if (fileFlags & 0x20)
        flags |= 0x20000;
    if (fileFlags & 0x40)
        flags |= 0x100000;
    if (fileFlags & 0x80)
        flags |= GR_SHADER_TRANSLUCENT;
    if (fileFlags & 0x100)
        flags |= GR_SHADER_SORTED_BLEND;
    return flags;
}

bool IGrMatFileReadHeader (const void * bytes, u32 byteCount, GrMatFileHeader * header) {
    const void * chunk = IGrMatFindChunkInBytes(bytes, byteCount, GR_MATFILE_CHUNK_GRMT);
    // The header is 24 bytes; anything shorter would have its masks read past the chunk.
    if (!chunk || IGrMatChunkSize(chunk) < 24)
        return false;
    const u8 * h = IGrMatChunkData(chunk);
    header->texArrayRange     = h[0];
    header->textureCount      = h[1];
    header->texTransformRange = h[2];
    header->sortOrder         = h[3] < 12 ? kSortOrders[h[3]] : 2;
    header->shaderFlags       = HeaderFlags(h[4] | ((u32)h[5] << 8));
    header->typeMask          = h[6] | ((u32)h[7] << 8);
    for (unsigned q = 0; q < 4; ++q)
        header->textureMask[q] = ReadU32(h + 8 + 4 * q);
    if (header->texArrayRange >= 9) {
        LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Material texArrayRange %u invalid.", header->texArrayRange);
        return false;
    }
    if (header->texTransformRange >= 9) {
        LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Material texTransformRange %u invalid.", header->texTransformRange);
        return false;
    }
    return true;
}

//============================================================================
// Fixed-function stages
//============================================================================
i32 IGrMatFileMapOp (u32 fileOp) {
    static const i32 s_ops[16] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 6};
    return fileOp < 16 ? s_ops[fileOp] : GR_TEXOP_LOAD;
}

u32 IGrMatFileMapStageFlags (u32 fileFlags) {
    static const u32 s_map[][2] = {
        {0x1, 0x1},           {0x2, 0x2},           {0x200000, 0x4},    {0x4, 0x8},        {0x8, 0x10},
        {0x10, 0x20},         {0x20, 0x40},         {0x40, 0x80},       {0x80, 0x100},     {0x100, 0x200},
        {0x200, 0x400},       {0x400, 0x800},       {0x800, 0x1000},    {0x1000, 0x2000},  {0x2000, 0x4000},
        {0x4000, 0x8000},     {0x10000, 0x20000},   {0x20000, 0x40000}, {0x100000, 0x200000},
    };
    u32 f = 0;
    for (const u32 * pair : s_map) {
        if (fileFlags & pair[0])
            f |= pair[1];
    }
    // Contradicting argument choices cancel out rather than pick one.
    if (PopCount(f & GR_TEXFLAG_OP_ARG_MASK) > 1)
        f &= ~(u32)GR_TEXFLAG_OP_ARG_MASK;
    if ((f & GR_TEXFLAG_ARG_COLOR_MASK) == GR_TEXFLAG_ARG_COLOR_MASK)
        f &= ~(u32)GR_TEXFLAG_ARG_COLOR_MASK;
    if ((f & GR_TEXFLAG_ARG_ALPHA_MASK) == GR_TEXFLAG_ARG_ALPHA_MASK)
        f &= ~(u32)GR_TEXFLAG_ARG_ALPHA_MASK;
    if (f & GR_TEXFLAG_OP_ARG_MASK) {
        if (!(f & (GR_TEXFLAG_ARG_COLOR_MASK | GR_TEXFLAG_ARG_ALPHA_MASK)))
            f &= ~(u32)GR_TEXFLAG_OP_ARG_MASK;
    } else {
        f &= ~0x7Fu;
    }
    // A layer that stands for no texture is only its op argument: without
    // one the stage planner has nothing to make of it, so the layer keeps
    // its texture.
    if (!(f & GR_TEXFLAG_OP_ARG_MASK))
        f &= ~(u32)GR_TEXFLAG_TEXTURE_IDENTITY;
    return f;
}

// The array of `count` words that the offset field at `field` leads to, or
// null when any of it lies outside the chunk data.
static const u8 * ChunkArray (const u8 * data, u32 dataBytes, u64 field, u64 count) {
    if (field + 4 > dataBytes)
        return nullptr;
    i64 pos = (i64)field + ReadI32(data + field);
    if (pos < 0 || (u64)pos + count * 4 > dataBytes)
        return nullptr;
    return data + pos;
}

bool IGrMatFileReadStagesFromBytes (const void * bytes, u32 byteCount, unsigned texTransformCount,
                                    const i32 texTransform[], GrMatFileStages * stages) {
    const void * chunk = IGrMatFindChunkInBytes(bytes, byteCount, GR_MATFILE_CHUNK_GRSN);
    if (!chunk)
        return false;
    const u8 * d         = IGrMatChunkData(chunk);
    u32        dataBytes = IGrMatChunkSize(chunk);
    u32        count     = dataBytes >= 24 ? ReadU32(d) : 0;
    const u8 * arrays[5] = {};
    bool       valid     = count != 0;
    for (unsigned i = 0; valid && i < 5; ++i) {
        arrays[i] = ChunkArray(d, dataBytes, 4 + 4 * i, count);
        valid     = arrays[i] != nullptr;
    }
    if (!valid) {
        LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Material stage data invalid; the material draws its default pass.");
        return false;
    }

    // Texture indices are checked against what the material expects; binding
    // refuses the material when fewer textures come.
    GrMatFileHeader header;
    u32 textureCount = IGrMatFileReadHeader(bytes, byteCount, &header) ? header.textureCount : 0;

    stages->texOp.resize(count);
    stages->texFlags.resize(count);
    stages->texArray.resize(count);
    stages->texLayer.resize(count);
    stages->texTransform.resize(count);
    for (u32 layer = 0; layer < count; ++layer) {
        stages->texOp[layer]    = IGrMatFileMapOp(ReadU32(arrays[0] + 4 * layer));
        stages->texFlags[layer] = IGrMatFileMapStageFlags(ReadU32(arrays[3] + 4 * layer) & 0xFFFFFF);

        i32 array = ReadI32(arrays[1] + 4 * layer);
        if (array < -3)
            array = -2;
        stages->texArray[layer] = array;
        // Projection applies to generated coordinates only, as for the layers a program makes: the
        // back-ends take a projected stage over a coordinate set as broken.
        if (array < 0)
            stages->texFlags[layer] |= GR_TEXFLAG_GENERATED_COORDS;
        else
            stages->texFlags[layer] &= ~(u32)GR_TEXFLAG_GEN_KEEP;

        i32 transform = ReadI32(arrays[2] + 4 * layer);
        if (transform != -1 && (transform < 0 || (u32)transform >= texTransformCount)) {
            LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Material stage transform index %d invalid.", transform);
            transform = -1;
        }
        stages->texTransform[layer] = transform == -1 ? -1 : texTransform[transform];

        i32 texture = ReadI32(arrays[4] + 4 * layer);
        if (texture < -1 || (texture >= 0 && (u32)texture >= textureCount)) {
            LogPrintOnce(LOG_ERROR, __FILE__, __LINE__, "Material stage texture index %d invalid.", texture);
            texture = -1;
        }
        stages->texLayer[layer] = texture;
    }

    return true;
}

//============================================================================
// Precompiled shader chunks
//============================================================================
namespace {

// Reads inside one chunk's data, every position checked in 64 bits.
struct Dx9sReader {
    const u8 * data;
    u64        bytes;

    bool Fits (i64 pos, u64 size) const { return pos >= 0 && (u64)pos + size <= bytes; }
    u32  Word (i64 pos) const { return ReadU32(data + pos); }
    // Where the offset field at `field` leads; -1 when the field itself is outside.
    i64  Follow (i64 field) const {
        if (!Fits(field, 4))
            return -1;
        return field + ReadI32(data + field);
    }
    // A table of `count` words that the field leads to, wholly inside.
    bool Table (i64 field, u64 count, i64 * pos) const {
        *pos = Follow(field);
        return Fits(*pos, count * 4);
    }
    bool Name (i64 pos) const {
        return Fits(pos, 1) && memchr(data + pos, 0, (size_t)(bytes - (u64)pos)) != nullptr;
    }
    // A state block: the masks, then exactly one word per set bit, naming only states in `known` (the
    // states the back-ends can return to a default; one mask word per mask of the block).
    bool StateBlock (i64 pos, u64 words, unsigned maskCount, const u32 known[]) const {
        if (!Fits(pos, words * 4) || words < maskCount)
            return false;
        u64 needed = maskCount;
        for (unsigned i = 0; i < maskCount; ++i) {
            u32 mask = Word(pos + 4 * i);
            if (mask & ~known[i])
                return false;
            needed += PopCount(mask);
        }
        return needed == words;
    }
};

// The render states (two masks: 0-31, 32-63) and sampler states a block may name: those with a default,
// because applying a later block returns every state it leaves out to its default.
static const u32 kDx9sRenderStates[2] = {
    (1u << 8) | (1u << 15) | (1u << 19) | (1u << 20) | (1u << 22) | (1u << 24) | (1u << 25) | (1u << 27),
    (1u << (34 - 32)) | (1u << (55 - 32)) | (1u << (56 - 32)),
};
static const u32 kDx9sSamplerStates[1] = {
    (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 8) | (1u << 10),
};

// The constant registers the back-ends keep a copy of: pixel c0-c7, vertex c0-c52.
enum : u32 {
    DX9S_PIXEL_REGISTERS  = 8,
    DX9S_VERTEX_REGISTERS = 53,
    DX9S_MAX_STAGES       = 7,
    DX9S_END_TOKEN        = 0x0000FFFF,
};

static bool Dx9sIdentifier (const char * name) {
    if (!((*name >= 'A' && *name <= 'Z') || (*name >= 'a' && *name <= 'z') || *name == '_'))
        return false;
    for (++name; *name; ++name) {
        char c = *name;
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// The high half of a shader's version token; the shader table must have been checked.
u32 Dx9sShaderKind (const Dx9sReader & r, u32 index) {
    i64 rec = r.Follow(r.Follow(12) + 4 * index);
    return r.Word(rec + 12 + ReadI32(r.data + rec + 12)) >> 16;
}

bool Dx9sCheck (const Dx9sReader & r) {
    if (r.bytes < 24)
        return false;
    u32 samplerCount   = r.Word(0);
    u32 shaderCount    = r.Word(8);
    u32 techniqueCount = r.Word(16);

    i64 table;
    if (samplerCount) {
        if (!r.Table(4, samplerCount, &table))
            return false;
        for (u32 i = 0; i < samplerCount; ++i) {
            i64 rec = r.Follow(table + 4 * i);
            if (!r.Fits(rec, 12))
                return false;
            u32 words = r.Word(rec + 4);
            i64 block;
            if (words && (!r.Table(rec + 8, words, &block) || !r.StateBlock(block, words, 1, kDx9sSamplerStates)))
                return false;
        }
    }
    if (shaderCount) {
        if (!r.Table(12, shaderCount, &table))
            return false;
        for (u32 i = 0; i < shaderCount; ++i) {
            i64 rec = r.Follow(table + 4 * i);
            if (!r.Fits(rec, 28))
                return false;
            // The back-ends hand the record alone to their shader caches,
            // so all it leads to must lie inside the record itself.
            u64 size = r.Word(rec + 4);
            if (size < 20 || !r.Fits(rec, 8 + size))
                return false;
            Dx9sReader s = {r.data + rec, 8 + size};
            u32 tokens = s.Word(8);
            i64 stream;
            if (!tokens || !s.Table(12, tokens, &stream))
                return false;
            // A version token, then the program up to its end token.
            u32 version = s.Word(stream);
            bool pixel = (version >> 16) == 0xFFFF;
            if (tokens < 2 || (!pixel && (version >> 16) != 0xFFFE) || s.Word(stream + 4 * (tokens - 1)) != DX9S_END_TOKEN)
                return false;
            u32 constants = s.Word(16);
            if (!constants)
                continue;
            i64 descriptors, names;
            if (!s.Table(20, constants, &descriptors) || !s.Table(24, constants, &names))
                return false;
            u32 registers = pixel ? DX9S_PIXEL_REGISTERS : DX9S_VERTEX_REGISTERS;
            for (u32 c = 0; c < constants; ++c) {
                u32 descriptor = s.Word(descriptors + 4 * c);
                i64 name       = s.Follow(names + 4 * c);
                if (descriptor < 0x10000 || (descriptor & 0xFFFF) + (descriptor >> 16) > registers || !s.Name(name)
                    || !Dx9sIdentifier((const char *)s.data + name))
                    return false;
            }
        }
    }
    if (techniqueCount) {
        if (!r.Table(20, techniqueCount, &table))
            return false;
        for (u32 t = 0; t < techniqueCount; ++t) {
            i64 tech = r.Follow(table + 4 * t);
            if (!r.Fits(tech, 28) || r.Word(tech) != GR_MATFILE_TECHNIQUE || !r.Name(r.Follow(tech + 8)))
                return false;
            u32 passCount = r.Word(tech + 16);
            i64 passTable;
            if (passCount && !r.Table(tech + 20, passCount, &passTable))
                return false;
            for (u32 p = 0; p < passCount; ++p) {
                i64 pass = r.Follow(passTable + 4 * p);
                if (!r.Fits(pass, 52) || r.Word(pass) != GR_MATFILE_PASS)
                    return false;
                u32 stateWords = r.Word(pass + 8);
                i64 states;
                if (stateWords
                    && (!r.Table(pass + 12, stateWords, &states) || !r.StateBlock(states, stateWords, 2, kDx9sRenderStates)))
                    return false;
                // The back-ends keep seven samplers and texture stages.
                u32 samplers = r.Word(pass + 16);
                i64 indices;
                if (samplers > DX9S_MAX_STAGES)
                    return false;
                if (samplers) {
                    if (!r.Table(pass + 20, samplers, &indices))
                        return false;
                    for (u32 s = 0; s < samplers; ++s) {
                        if (r.Word(indices + 4 * s) >= samplerCount)
                            return false;
                    }
                }
                // The pixel shader, and a vertex shader unless the index asks for a generated one, must be
                // programs of their kind.
                u32 pixelShader = r.Word(pass + 24), vertexShader = r.Word(pass + 28);
                if (pixelShader >= shaderCount || Dx9sShaderKind(r, pixelShader) != 0xFFFF)
                    return false;
                if (vertexShader < shaderCount && Dx9sShaderKind(r, vertexShader) != 0xFFFE)
                    return false;
                u32 coords = r.Word(pass + 32);
                if (coords > 7)
                    return false;
                i64 entries, mapping;
                if (coords && (!r.Table(pass + 36, coords, &entries) || !r.Table(pass + 40, coords, &mapping)))
                    return false;
            }
        }
    }
    return true;
}

} // namespace

bool IGrMatDx9sValidate (const void * chunk, u32 shaderId) {
    Dx9sReader reader = {IGrMatChunkData(chunk), IGrMatChunkSize(chunk)};
    if (Dx9sCheck(reader))
        return true;
    LogPrint(LOG_ERROR, "Invalid shader data for %u.", shaderId);
    return false;
}

int IGrMatDx9sChooseTechnique (const void * chunk, u32 shaderId, u32 qualityLevel, u32 capLevel0, u32 capLevel1) {
    if (!qualityLevel)
        return -1;
    Dx9sReader r = {IGrMatChunkData(chunk), IGrMatChunkSize(chunk)};
    u32 techniqueCount = r.Word(16);
    i64 table = r.Follow(20);
    int lastUsable = -1;
    for (u32 t = 0; t < techniqueCount; ++t) {
        i64 tech = r.Follow(table + 4 * t);
        u32 minimums = r.Word(tech + 24);
        if (capLevel0 < (minimums & 0xFFFF) || capLevel1 < (minimums >> 16))
            continue;
        lastUsable = (int)t;
        char quality = (char)r.data[r.Follow(tech + 8)];
        if (quality == 'h') {
            if (qualityLevel >= 3)
                return (int)t;
        } else if (quality == 'm') {
            if (qualityLevel >= 2)
                return (int)t;
        } else if (quality == 'l') {
            return (int)t;
        } else {
            LogPrint(LOG_ERROR, "Invalid shader technique name for %u.", shaderId);
            return (int)t;
        }
    }
    return lastUsable;
}
