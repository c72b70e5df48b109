// ModelMtlBinary: a model file's binary materials: material files with the model's textures and constants, replaced by the effects table's entries.
#include "Engine/Model/ModelMatInt.h"

#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"
#include "Engine/Model/ModelInt.h"

HGrMaterial ModelMtlLoadFile (const wchar_t * basePath, const wchar_t * materialFile, u32 textureCount,
                              const HGrTexture textures[], u32 constCount, const i32 constants[], u32 flags) {
    ASSERT(materialFile);
    bool archivedBase = basePath && ExtractArchiveFileId(basePath);
    if (!PathIsSafeJoinName(materialFile, archivedBase)) {
        LogPrint(LOG_ERROR, "MdlTex: a material file name leaves its folder");
        return nullptr;
    }
    wchar_t path[MODEL_PATH_CHARS];
    StrCopy(path, materialFile, arrsize(path));
    if (basePath && !archivedBase && !ExtractArchiveFileId(materialFile)) {
        wchar_t folder[MODEL_PATH_CHARS];
        PathRemoveFilename(folder, basePath, arrsize(folder));
        if (folder[0] && PathIsRelative(materialFile)) {
            wchar_t joined[MODEL_PATH_CHARS];
            PathAddFilename(joined, folder, materialFile, arrsize(joined));
            if (!PathFromString(path, joined, arrsize(path)))
                return nullptr;
            StrLower(path);
        }
    }
    return GrMaterialLoad(path, textureCount, textures, constCount, constants,
                          flags | (ModelGetTextureQuality() ? 0 : 0x4000));
}

// False (logged) for a material whose ranges leave the file's arrays.
static bool BinaryCheck (const ModelMtlFile * file, u32 mtlIndex, u32 firstTexRef, u32 firstConst) {
    const ModelBinaryMtl & mtl = file->binary[mtlIndex];
    if (mtl.nameIndex < file->mtlFileCount && mtl.texRefCount <= MDLEXP_MAX_MTL_SHADERS
        && (u64)firstTexRef + mtl.texRefCount <= file->texRefTotal && (u64)firstConst + mtl.constCount <= file->constTotal)
        return true;
    wchar_t * name = FileDisplayName(file->path);
    LogPrint(LOG_ERROR, "MdlTex: binary material %u of '%S' names data it does not have: fallback used", mtlIndex, name);
    MemFree(name);
    return false;
}

static void BinaryConstants (const ModelMtlFile * file, u32 mtlIndex, u32 firstConst, i32 * constants) {
    for (u32 i = 0; i < file->binary[mtlIndex].constCount; ++i)
        constants[i] = (i32)file->consts[firstConst + i].value;
}

HGrMaterial ModelMtlBuildBinary (const ModelMtlFile * file, u32 mtlIndex, u32 firstTexRef,
                                 const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS], u32 firstConst, u32 buildFlags,
                                 u32 key, const ModelEffectTable * table, ModelEffectEntry * entry, bool * found) {
    ASSERT_TEXT(entry && found, "effect");
    *found = false;
    if (!BinaryCheck(file, mtlIndex, firstTexRef, firstConst))
        return ModelMtlFallback();
    const ModelBinaryMtl & mtl          = file->binary[mtlIndex];
    const wchar_t *        materialFile = file->mtlFileNames[mtl.nameIndex];
    const wchar_t *        basePath     = file->path;
    HGrTexture             textures[MDLEXP_MAX_MTL_SHADERS];
    u32                    texCount = 0;
    wchar_t                replacement[MODEL_PATH_CHARS];

    if (key && table && table->table) {
        if (!ModelEffectHasKey(table, key, nullptr)) {
            LogPrint(LOG_ERROR, "no effect found for 0x%x", key);
            return ModelMtlFallback();
        }
        if (ModelEffectTableIsArchive(table)) {
            u32 id = ExtractArchiveFileId(materialFile);
            if (!ModelEffectFindBinary(table, key, id, nullptr, entry) || !entry->replacementId) {
                LogPrint(LOG_ERROR, "binary material 0x%x lacks effect entry for for 0x%x", id, key);
                return ModelMtlFallback();
            }
            wchar_t idPath[3];
            if (!MakeArchiveFilePath(entry->replacementId, idPath))
                return ModelMtlFallback();
            StrCopy(replacement, idPath, arrsize(replacement));
            basePath = nullptr;
        }
        else {
            wchar_t full[MODEL_PATH_CHARS], relative[MODEL_PATH_CHARS] = L"";
            wchar_t folder[MODEL_PATH_CHARS], joined[MODEL_PATH_CHARS];
            PathRemoveFilename(folder, file->path, arrsize(folder));
            PathAddFilename(joined, folder, materialFile, arrsize(joined));
            if (PathIsSafeJoinName(materialFile, false) && PathFromString(full, joined, arrsize(full)))
                OsPathMakeRelative(relative, ModelEffectsArtRoot(), true, full, arrsize(relative));
            if (!relative[0]) {
                wchar_t * name = FileDisplayName(file->path);
                LogPrint(LOG_ERROR, "unable to create effect key for model %S", name);
                MemFree(name);
                return ModelMtlFallback();
            }
            StrLower(relative);
            // The table's keys are relative paths without a leading ".\".
            const wchar_t * keyPath = relative;
            if (keyPath[0] == L'.' && (keyPath[1] == L'\\' || keyPath[1] == L'/'))
                keyPath += 2;
            if (!ModelEffectFindBinary(table, key, 0, keyPath, entry) || !entry->replacementPath
                || !entry->replacementPath[0]) {
                LogPrint(LOG_ERROR, "binary material '%S' lacks effect entry for 0x%x", keyPath, key);
                return ModelMtlFallback();
            }
            StrCopy(replacement, entry->replacementPath, arrsize(replacement));
            basePath = ModelEffectsArtRoot();
        }
        materialFile = replacement;
        if (entry->texCount > MDLEXP_MAX_MTL_SHADERS) {
            LogPrint(LOG_ERROR, "MdlTex: effect 0x%x gives a material %u textures: fallback used", key, entry->texCount);
            return ModelMtlFallback();
        }
        for (u32 i = 0; i < entry->texCount; ++i) {
            u32 index = entry->texIndex[i];
            if (entry->texKind[i] == 1)
                textures[texCount++] = table->textures[index];
            else if (index < mtl.texRefCount) {
                const ModelTexRef & ref = file->texRefs[firstTexRef + index];
                textures[texCount++]    = ModelMtlLayerTexture(file, ref.selector, ref.pathIndex, blitTexs);
            }
            else {
                LogPrint(LOG_ERROR, "MdlTex: effect 0x%x names texture %u of a material of %u: fallback used", key,
                         index, mtl.texRefCount);
                return ModelMtlFallback();
            }
        }
        *found = true;
    }
    else {
        for (u32 i = 0; i < mtl.texRefCount; ++i) {
            const ModelTexRef & ref = file->texRefs[firstTexRef + i];
            textures[texCount++]    = ModelMtlLayerTexture(file, ref.selector, ref.pathIndex, blitTexs);
        }
    }

    TArray<i32> constants;
    constants.GrowZeroed(mtl.constCount);
    BinaryConstants(file, mtlIndex, firstConst, constants.Data());
    HGrMaterial material = ModelMtlLoadFile(basePath, materialFile, texCount, textures, mtl.constCount,
                                            constants.Data(), buildFlags | mtl.flags);
    if (!material) {
        wchar_t * name = FileDisplayName(file->path);
        LogPrint(LOG_ERROR, "MdlTex: binary material %u of '%S' cannot be loaded: fallback used", mtlIndex, name);
        MemFree(name);
        return ModelMtlFallback();
    }
    return material;
}

HGrMaterial ModelMtlBuildBinaryMipDebug (const ModelMtlFile * file, u32 mtlIndex, u32 firstTexRef, u32 firstConst) {
    if (!BinaryCheck(file, mtlIndex, firstTexRef, firstConst))
        return ModelMtlFallback();
    const ModelBinaryMtl & mtl = file->binary[mtlIndex];
    HGrTexture             textures[MDLEXP_MAX_MTL_SHADERS];
    for (u32 i = 0; i < mtl.texRefCount; ++i) {
        u32 index   = file->texRefs[firstTexRef + i].pathIndex & 0x7F;
        textures[i] = index < file->debugTexs.Count() && file->debugTexs[index] ? file->debugTexs[index]
                                                                              : ModelMtlPlaceholder(1);
    }
    TArray<i32> constants;
    constants.GrowZeroed(mtl.constCount);
    BinaryConstants(file, mtlIndex, firstConst, constants.Data());
    HGrMaterial material = ModelMtlLoadFile(file->path, file->mtlFileNames[mtl.nameIndex], mtl.texRefCount, textures,
                                            mtl.constCount, constants.Data(), mtl.flags);
    return material ? material : ModelMtlFallback();
}
