// ModelMtlSet: the material sets of a model file, shared per key among its instances and kept 10 s after their last release, and the effect ids that key them.
#include "Engine/Model/ModelMatInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrTex.h"

// A set stays this long (model ticks of 1/100000 s) after its last release.
#define MTLSET_LINGER 1000000u
// The material clock keeps to the positive half of 32 bits: beyond it every
// waiting set goes at once and the clock starts again.
#define MTLSET_CLOCK_LIMIT 0x7FFFFFFFu

struct ModelMtlSet {
    ModelMtlSet *      fileNext;
    ModelMtlSet *      filePrev;
    ModelMtlSet *      ageNext;
    ModelMtlSet *      agePrev;
    ModelMtlFile *     file;
    u32                variant;
    HGrTexture         blitTexs[MODEL_NUM_TEX_BLITIDS];
    u32                buildFlags;
    u32                resultFlags;
    u32                mtlCount;
    HGrMaterial *      mtls;
    u32 *              constFirst;     // per material: its range in animConsts
    u32 *              constEnd;
    ModelEffectEntry * entries;        // per material: the entry it was built with
    u8 *               hasEntry;
    const u8 *         tableData;      // the effects table the entries point into
    TArray<u32>        animConsts;
    u32                refCount;
    u32                releaseTime;
};

static u32           s_liveSets;
static u32           s_builtSets;
static ModelMtlSet * s_ageHead;
static ModelMtlSet * s_ageTail;
static u32           s_clock;

//============================================================================
// Lists
//============================================================================
static void SetAgeUnlink (ModelMtlSet * set) {
    (set->agePrev ? set->agePrev->ageNext : s_ageHead) = set->ageNext;
    (set->ageNext ? set->ageNext->agePrev : s_ageTail) = set->agePrev;
    set->ageNext = set->agePrev = nullptr;
}

static void SetAgeAppend (ModelMtlSet * set) {
    set->agePrev = s_ageTail;
    set->ageNext = nullptr;
    (s_ageTail ? s_ageTail->ageNext : s_ageHead) = set;
    s_ageTail = set;
}

static void SetFileUnlink (ModelMtlSet * set) {
    ModelMtlFile * file = set->file;
    if (set->filePrev)
        set->filePrev->fileNext = set->fileNext;
    else
        file->mtls = set->fileNext;
    if (set->fileNext)
        set->fileNext->filePrev = set->filePrev;
    set->fileNext = set->filePrev = nullptr;
}

static void SetFileAppend (ModelMtlSet * set) {
    ModelMtlFile * file = set->file;
    ModelMtlSet *  last = file->mtls;
    while (last && last->fileNext)
        last = last->fileNext;
    set->filePrev = last;
    set->fileNext = nullptr;
    (last ? last->fileNext : file->mtls) = set;
}

static void SetFree (ModelMtlSet * set) {
    ASSERT_TEXT(!set->refCount, "!refCount");
    for (u32 i = 0; i < set->mtlCount; ++i)
        HandleCloseSafe(set->mtls[i]);
    for (HGrTexture texture : set->blitTexs)
        HandleCloseSafe(texture);
    SetAgeUnlink(set);
    SetFileUnlink(set);
    MemFree(set->mtls);
    MemFree(set->constFirst);
    MemFree(set->constEnd);
    MemFree(set->entries);
    MemFree(set->hasEntry);
    delete set;
    --s_liveSets;
}

//============================================================================
// Building a set
//============================================================================
u32 ModelMtlSetBuildFlags (u32 flags) {
    u32 build = (flags & 0x20) || ModelTexGetNestSyncLoad() ? 0 : 2;
    if (flags & 0x40)
        build += 0x1000;
    if (flags & 0x80)
        build |= 0x100;
    if (flags & 0x100)
        build |= 0x800;
    return build;
}

// Records constants of kind 4 of an entry; an index beyond the file's
// constants is recorded as 0 (or left out, `skipBeyond`).
static void SetRecordEntryConsts (ModelMtlSet * set, const ModelBinaryMtl & mtl, const ModelEffectEntry & entry,
                                  bool skipBeyond) {
    for (u32 c = 0; c < entry.constCount; ++c) {
        if (entry.constKind[c] != MODEL_EFFECT_CONST_ANIMATED)
            continue;
        u64 index = (u64)entry.constValue[c] + mtl.firstAnimConst;
        if (index < set->file->animConstCount)
            set->animConsts.Add((u32)index);
        else if (skipBeyond)
            LogPrint(LOG_ERROR, "MdlTex: effect constant %llu beyond the model's %u: skipped", (unsigned long long)index,
                     set->file->animConstCount);
        else
            set->animConsts.Add(0);
    }
}

static void SetRecordOwnConsts (ModelMtlSet * set, const ModelBinaryMtl & mtl) {
    u32 end = mtl.endAnimConst < set->file->animConstCount ? mtl.endAnimConst : set->file->animConstCount;
    for (u32 index = mtl.firstAnimConst; index < end; ++index)
        set->animConsts.Add(index);
}

static void SetBuild (ModelMtlSet * set, u32 texCount) {
    ModelMtlFile *     file   = set->file;
    ModelEffectTable * table  = ModelEffectTableFor(file->geomFlags);
    u32                key    = set->variant;
    set->tableData            = table->table;
    if (key == (u32)-1)
        ModelTexMakeDebug(file);

    u32 layer = 0;
    for (u32 m = 0; m < file->layeredCount; ++m) {
        HGrMaterial material;
        if (key == (u32)-1)
            material = ModelMtlBuildMipDebug(file, layer, m);
        else if (key == (u32)-2)
            material = (HGrMaterial)HandleDuplicate(ModelMtlShared(MODEL_MTL_DEBUG_WHITE));
        else if (key == 1)
            material = ModelMtlBuildTranslucent(file, layer, m, set->blitTexs, texCount, set->buildFlags,
                                                &set->resultFlags);
        else if (key == 2)
            material = ModelMtlBuildExtraLayer(file, layer, set->blitTexs, m, set->buildFlags);
        else
            material = ModelMtlBuildLayered(file, m, layer, key, set->blitTexs, texCount, set->buildFlags,
                                            &set->resultFlags);
        ASSERT_TEXT(material, "newMtls->mtls[i]");
        set->mtls[m] = material;
        layer += file->layered[m].shaderCount;
    }

    u32 firstRef = 0, firstConst = 0;
    for (u32 b = 0; b < file->binaryCount; ++b) {
        const ModelBinaryMtl & mtl   = file->binary[b];
        u32                    index = file->layeredCount + b;
        HGrMaterial            material;
        set->constFirst[index] = set->animConsts.Count();
        if (key == (u32)-1) {
            material = ModelMtlBuildBinaryMipDebug(file, b, firstRef, firstConst);
            SetRecordOwnConsts(set, mtl);
        }
        else if (key == (u32)-2)
            material = (HGrMaterial)HandleDuplicate(ModelMtlShared(MODEL_MTL_DEBUG_WHITE));
        else {
            bool found = false;
            material   = ModelMtlBuildBinary(file, b, firstRef, set->blitTexs, firstConst, set->buildFlags, key, table,
                                             &set->entries[index], &found);
            set->hasEntry[index] = found;
            if (key == 1) {
                if (found)
                    SetRecordEntryConsts(set, mtl, set->entries[index], true);
            }
            else if (key != 2) {
                u32 recordFlags = 0;
                if (key && ModelEffectHasKey(table, key, &recordFlags) && (recordFlags & MODEL_EFFECT_TINT))
                    set->resultFlags |= 0x1000;
                if (found)
                    SetRecordEntryConsts(set, mtl, set->entries[index], false);
                else
                    SetRecordOwnConsts(set, mtl);
            }
        }
        ASSERT_TEXT(material, "newMtls->mtls[m_layeredMtls.mtlCount + i]");
        set->mtls[index]     = material;
        set->constEnd[index] = set->animConsts.Count();
        firstRef += mtl.texRefCount;
        firstConst += mtl.constCount;
    }
    if (key == 1)
        set->resultFlags |= 0x20000000;
}

static ModelMtlSet * SetCreate (ModelMtlFile * file, u32 variant, const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS],
                                u32 buildFlags, u32 texCount) {
    ModelMtlSet * set = new ModelMtlSet();
    set->file         = file;
    set->variant      = variant;
    set->buildFlags   = buildFlags;
    set->refCount     = 1;
    set->animConsts.SetChunk(64);
    for (u32 i = 0; i < MODEL_NUM_TEX_BLITIDS; ++i)
        set->blitTexs[i] = blitTexs[i] ? GrTextureDuplicate(blitTexs[i]) : nullptr;
    u32 n            = file->layeredCount + file->binaryCount;
    set->mtlCount    = n;
    set->mtls        = (HGrMaterial *)MemAlloc(sizeof(HGrMaterial) * (n ? n : 1), MEM_ZERO, __FILE__, __LINE__);
    set->constFirst  = (u32 *)MemAlloc(sizeof(u32) * (n ? n : 1), MEM_ZERO, __FILE__, __LINE__);
    set->constEnd    = (u32 *)MemAlloc(sizeof(u32) * (n ? n : 1), MEM_ZERO, __FILE__, __LINE__);
    set->entries     = (ModelEffectEntry *)MemAlloc(sizeof(ModelEffectEntry) * (n ? n : 1), MEM_ZERO, __FILE__, __LINE__);
    set->hasEntry    = (u8 *)MemAlloc(n ? n : 1, MEM_ZERO, __FILE__, __LINE__);
    SetBuild(set, texCount);
    ++s_liveSets;
    ++s_builtSets;
    return set;
}

//============================================================================
// Interface
//============================================================================
static bool SetMatches (const ModelMtlSet * set, u32 variant, const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS],
                        u32 buildFlags) {
    if (set->variant != variant || set->buildFlags != buildFlags)
        return false;
    // Instances hold their own handles (duplicates): a texture is the data behind them.
    for (u32 i = 0; i < MODEL_NUM_TEX_BLITIDS; ++i)
        if (set->blitTexs[i] != blitTexs[i]
            && (!set->blitTexs[i] || !blitTexs[i]
                || IGrTextureFromHandle(set->blitTexs[i])->m_data != IGrTextureFromHandle(blitTexs[i])->m_data))
            return false;
    return true;
}

static void SetTake (ModelMtlFile * file, ModelMtlSet * set, ModelMtlSet ** holder, u32 * flags) {
    if (*holder) {
        *flags &= ~(*holder)->resultFlags;
        ModelMtlSetRelease(file, *holder);
    }
    *flags |= set->resultFlags;
    *holder = set;
}

void ModelMtlSetAcquire (ModelMtlFile * file, u32 variant, const HGrTexture blitTexs[MODEL_NUM_TEX_BLITIDS],
                         u32 texCount, ModelMtlSet ** holder, u32 * flags) {
    ASSERT(file && holder && flags);
    ASSERT_TEXT(blitTexs, "blitTexs");
    if (!ModelTexIsInitialized())
        ModelTexCreateDefaults();
    u32 buildFlags = ModelMtlSetBuildFlags(*flags);
    for (ModelMtlSet * set = file->mtls; set; set = set->fileNext) {
        if (!SetMatches(set, variant, blitTexs, buildFlags))
            continue;
        if (!set->refCount)
            SetAgeUnlink(set);
        ++set->refCount;
        SetTake(file, set, holder, flags);
        return;
    }
    ModelMtlSet * set = SetCreate(file, variant, blitTexs, buildFlags, texCount);
    SetFileAppend(set);
    SetTake(file, set, holder, flags);
}

void ModelMtlSetRelease (ModelMtlFile * file, ModelMtlSet * set) {
    ASSERT(file && set && set->file == file);
    ASSERT_TEXT(set->refCount, "mtl->refCount");
    --set->refCount;
    SetFileUnlink(set);
    SetFileAppend(set);
    if (!set->refCount) {
        set->releaseTime = s_clock;
        SetAgeAppend(set);
    }
}

void ModelMtlSetAge (u32 elapsed) {
    if ((u64)s_clock + elapsed > MTLSET_CLOCK_LIMIT) {
        s_clock = 0;
        ModelMtlSetFreeAll();
        return;
    }
    s_clock += elapsed;
    while (s_ageHead && s_clock - s_ageHead->releaseTime >= MTLSET_LINGER)
        SetFree(s_ageHead);
}

void ModelMtlSetFreeAll () {
    while (s_ageHead)
        SetFree(s_ageHead);
}

void ModelMtlFileRelease (ModelMtlFile * file) {
    ASSERT(file);
    for (ModelMtlSet * set = file->mtls; set;) {
        ModelMtlSet * next = set->fileNext;
        if (!set->refCount)
            SetFree(set);
        set = next;
    }
    ASSERT_TEXT(!file->mtls, "a model file's material set outlived its models");
    for (HGrTexture & texture : file->baseTexs)
        texture = (HGrTexture)HandleCloseSafe(texture);
    for (HGrTexture & texture : file->debugTexs)
        texture = (HGrTexture)HandleCloseSafe(texture);
    for (u32 i = 0; i < MODEL_NUM_TEX_BLITIDS; ++i) {
        file->slotTexs[i]   = (HGrTexture)HandleCloseSafe(file->slotTexs[i]);
        file->secondTexs[i] = (HGrTexture)HandleCloseSafe(file->secondTexs[i]);
    }
    file->baseTexs.Free();
    file->debugTexs.Free();
}

//============================================================================
// What a set holds
//============================================================================
void ModelMtlSetGetCounts (u32 * live, u32 * built) {
    *live  = s_liveSets;
    *built = s_builtSets;
}

u32 ModelMtlSetCount (const ModelMtlSet * set) {
    return set->mtlCount;
}

HGrMaterial ModelMtlSetMaterial (const ModelMtlSet * set, u32 index) {
    ASSERT(index < set->mtlCount);
    return set->mtls[index];
}

u32 ModelMtlSetResultFlags (const ModelMtlSet * set) {
    return set->resultFlags;
}

u32 ModelMtlSetRefCount (const ModelMtlSet * set) {
    return set->refCount;
}

const ModelEffectEntry * ModelMtlSetEntry (const ModelMtlSet * set, u32 index) {
    ASSERT(index < set->mtlCount);
    // Entries point into the table the set was built against: a table
    // loaded since leaves them none.
    const ModelEffectTable * table = ModelEffectTableFor(set->file->geomFlags);
    if (!set->hasEntry[index] || table->table != set->tableData)
        return nullptr;
    return &set->entries[index];
}

void ModelMtlSetAnimConsts (const ModelMtlSet * set, u32 index, const u32 ** consts, u32 * count) {
    ASSERT(index < set->mtlCount);
    *consts = set->animConsts.Data() + set->constFirst[index];
    *count  = set->constEnd[index] - set->constFirst[index];
}

//============================================================================
// Effect ids: four bytes in descending order, 0 for empty places
//============================================================================
bool ModelEffectIdInsert (u8 ids[4], u32 id) {
    ASSERT_TEXT(id <= 255, "id<=255");
    // The first byte not above id: the bytes descend, so a binary search finds it.
    u32 lo = 0, hi = 4;
    while (lo < hi) {
        u32 mid = (lo + hi) / 2;
        if (ids[mid] <= id)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == 4 || ids[lo] == id)
        return false;
    for (u32 i = 3; i > lo; --i)
        ids[i] = ids[i - 1];
    ids[lo] = (u8)id;
    return true;
}

bool ModelEffectIdErase (u8 ids[4], u32 id) {
    ASSERT_TEXT(id <= 255, "id<=255");
    for (u32 at = 0; at < 4; ++at)
        if (ids[at] == id && id) {
            for (u32 i = at; i < 3; ++i)
                ids[i] = ids[i + 1];
            ids[3] = 0;
            return true;
        }
    return false;
}

u32 ModelEffectIdWord (const u8 ids[4]) {
    return (u32)ids[0] | (u32)ids[1] << 8 | (u32)ids[2] << 16 | (u32)ids[3] << 24;
}
