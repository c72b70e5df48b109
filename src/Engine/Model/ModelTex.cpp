// ModelTex: the textures a model file's materials name, the blit slots an instance fills from them, the mip-level debug form, and the model texture switches.
#include "Engine/Model/ModelMatInt.h"

#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Model/ModelInt.h"

#include <string.h>

static u32 s_quality;
static int s_nestSyncLoad;

//============================================================================
// Switches
//============================================================================
void ModelSetTextureQuality (u32 mode) {
    if (mode != s_quality)
        ModelMtlSetFreeAll();
    s_quality = mode;
}

u32 ModelGetTextureQuality () {
    return s_quality;
}

void ModelTexNestSyncLoad (int flag) {
    s_nestSyncLoad += flag ? 1 : -1;
    ASSERT(s_nestSyncLoad >= 0);
}

u32 ModelTexGetNestSyncLoad () {
    return (u32)s_nestSyncLoad;
}

//============================================================================
// Texture names
//============================================================================
bool ModelTexResolve (const wchar_t * modelPath, const wchar_t * name, wchar_t * dest, unsigned destChars) {
    ASSERT(modelPath && dest && destChars);
    dest[0] = 0;
    if (!name)
        return false;
    bool archived = ExtractArchiveFileId(modelPath) != 0;
    if (!PathIsSafeJoinName(name, archived)) {
        wchar_t * model = FileDisplayName(modelPath);
        LogPrint(LOG_ERROR, "MdlTex: model '%S' names a texture outside its folder", model);
        MemFree(model);
        return false;
    }
    if (archived) {
        StrCopy(dest, name, destChars);
        return true;
    }
    wchar_t folder[MODEL_PATH_CHARS];
    PathRemoveFilename(folder, modelPath, arrsize(folder));
    if (!folder[0] || !PathIsRelative(name) || ExtractArchiveFileId(name)) {
        StrCopy(dest, name, destChars);
        return true;
    }
    wchar_t joined[MODEL_PATH_CHARS];
    PathAddFilename(joined, folder, name, arrsize(joined));
    if (!PathFromString(dest, joined, destChars))
        return false;
    StrLower(dest);
    return true;
}

HGrTexture ModelTexLoad (const wchar_t * modelPath, const wchar_t * name, bool cube, u32 texFlags) {
    wchar_t path[MODEL_PATH_CHARS];
    if (!ModelTexResolve(modelPath, name, path, arrsize(path)) || !path[0])
        return nullptr;
    return cube ? GrTextureCubeCreateFromFile(path, texFlags) : GrTextureCreateFromFile(path, texFlags);
}

//============================================================================
// Debug forms
//============================================================================
// Colour pairs {first, second} of levels 1, 2 and 3 and beyond.
static const u16 s_levelColors[3][2] = {{0xF800, 0xF000}, {0x07E0, 0x07D0}, {0x001F, 0x001E}};

static bool TexIsPowerOfTwo (u32 v) {
    return v && !(v & (v - 1));
}

HGrTexture MdlTex (const wchar_t * modelPath, const wchar_t * name) {
    wchar_t path[MODEL_PATH_CHARS];
    void ** bits    = nullptr;
    unsigned format = GR_FORMATS;
    Coord2u  dims   = {0, 0};
    u32      levels = 0;
    if (ModelTexResolve(modelPath, name, path, arrsize(path)) && path[0]) {
        wchar_t * display = FileDisplayName(path);
        if (!GrImageLoadFile(path, &bits, nullptr, &format, &dims, &levels)) {
            LogPrint(LOG_ERROR, "MdlTex: can't load texture '%S'", display);
            bits = nullptr;
        }
        else if (!TexIsPowerOfTwo(dims.x) || !TexIsPowerOfTwo(dims.y)) {
            LogPrint(LOG_ERROR, "MdlTex: Invalid texture dimensions for '%S'", display);
            GrImageFree(bits);
            bits = nullptr;
        }
        MemFree(display);
    }
    if (bits && (format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXT3 || format == GR_FORMAT_DXT5)) {
        u32 blockBytes = format == GR_FORMAT_DXT1 ? 8 : 16;
        u32 colorAt    = format == GR_FORMAT_DXT1 ? 0 : 8;
        u32 level      = 1;
        for (; level < levels && (dims.x >> level) && (dims.y >> level); ++level) {
            u32 w = dims.x >> level, h = dims.y >> level;
            u32 blocks = w * h / 16;
            const u16 * pair = s_levelColors[level < 3 ? level - 1 : 2];
            u8 * at = (u8 *)bits[level];
            for (u32 b = 0; b < blocks; ++b, at += blockBytes) {
                u16 color[2];
                memcpy(color, at + colorAt, 4);
                // A DXT1 block keeps its mode: the larger colour stays first
                // when it was first.
                bool fourColor = format != GR_FORMAT_DXT1 || color[0] > color[1];
                u16  put[2]    = {fourColor ? pair[0] : pair[1], fourColor ? pair[1] : pair[0]};
                memcpy(at + colorAt, put, 4);
            }
        }
        // The core builds the whole chain unless told the count: the levels
        // past the walk are not wanted.
        return GrTextureCreate(bits, format, dims, level, GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_FORCE_MIP_LEVELS);
    }
    if (bits)
        GrImageFree(bits);
    HGrTexture white = ModelMtlWhiteTexture();
    return white ? GrTextureDuplicate(white) : nullptr;
}

HGrTexture ModelTexCreateWhiteDxt (u32 texFlags) {
    const Coord2u dims  = {4, 4};
    void **       bits  = ImgMemAllocFormat(GR_FORMAT_DXT1, dims, 3, nullptr);
    const u8      block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA, 0xAA};
    for (u32 level = 0; level < 3; ++level)
        memcpy(bits[level], block, sizeof(block));
    return GrTextureCreate(bits, GR_FORMAT_DXT1, dims, 3, texFlags | GR_TEXTURE_TRANSFER_OWNERSHIP);
}

void ModelTexMakeDebug (ModelMtlFile * file) {
    if (file->debugTexs.Count() == file->texCount)
        return;
    file->debugTexs.GrowZeroed(file->texCount);
    for (u32 i = 0; i < file->texCount; ++i)
        if (!file->debugTexs[i])
            file->debugTexs[i] = MdlTex(file->path, file->texNames[i]);
}

//============================================================================
// A file's textures and an instance's blit slots
//============================================================================
static void TexFillSlot (ModelMtlFile * file, u32 selector, u32 pathIndex, u32 h, bool cube, u32 slotFlag,
                         HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS], u32 modelFlags) {
    u32 index = pathIndex & 0x7F;
    u32 slot  = selector & 0x1F;
    if (index >= file->texCount)
        return;
    if (slot >= MODEL_NUM_TEX_BLITIDS) {
        if (!file->baseTexs[index])
            file->baseTexs[index] = ModelTexLoad(file->path, file->texNames[index], (pathIndex & 0x80) != 0, h);
        return;
    }
    if (blitTexs[slot])
        return;
    if (!file->slotTexs[slot] && !(modelFlags & 0x1)) {
        u32 flags = (cube ? h : h | 0x40) | (slotFlag ? 0x80 : 0);
        file->slotTexs[slot] = ModelTexLoad(file->path, file->texNames[index], cube, flags);
        if ((selector & 0x20) && !file->secondTexs[slot] && index + 1 < file->texCount)
            file->secondTexs[slot] = ModelTexLoad(file->path, file->texNames[index + 1], false, 0);
    }
    if (file->slotTexs[slot])
        blitTexs[slot] = GrTextureDuplicate(file->slotTexs[slot]);
}

void ModelTexLoadForFile (ModelMtlFile * file, u32 slotFlag, HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS],
                          u32 modelFlags) {
    ASSERT(file && blitTexs);
    if (file->baseTexs.Count() < file->texCount)
        file->baseTexs.GrowZeroed(file->texCount - file->baseTexs.Count());
    u32 layer = 0;
    for (u32 m = 0; m < file->layeredCount; ++m) {
        const ModelLayeredMtl & mtl = file->layered[m];
        // Counts the validation pass let through; a material beyond the
        // layer arrays names nothing more.
        if (mtl.shaderCount >= MDLEXP_MAX_MTL_SHADERS || (u64)layer + mtl.shaderCount > file->layerTotal)
            break;
        u32 h = (mtl.texFlags & 0x8) ? 0x20 : 0;
        for (u32 i = 0; i < mtl.shaderCount; ++i, ++layer) {
            u32 pathIndex = file->layers.pathIndex[layer];
            TexFillSlot(file, file->layers.selector[layer], pathIndex, h, (pathIndex & 0x80) != 0, slotFlag,
                        blitTexs, modelFlags);
        }
    }
    for (u32 r = 0; r < file->texRefTotal; ++r) {
        const ModelTexRef & ref = file->texRefs[r];
        TexFillSlot(file, ref.selector, ref.pathIndex, 0, (ref.pathIndex & 0x80) != 0, slotFlag, blitTexs,
                    modelFlags);
    }
}
