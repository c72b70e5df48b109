// ModelObj: the model object behind HModel: creation and destruction, the model clock, the purge of unused file data and the accessors.
#include "Engine/Model/ModelChunkInt.h"
#include "Engine/Model/ModelForTest.h"
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTexMod.h"

#include <math.h>

// In expiry order.
static TArray<CModelFile *> s_unused;
static u32               s_liveModels;
static u32               s_startFlag;      // the cache-retention switch
static u32               s_clock;          // model time, wrapping
static u32               s_purgeTicks;
static u32               (*s_clockForTest)();

static const float kInfinity = INFINITY;

static u32 NowMs () {
    return s_clockForTest ? s_clockForTest() : TimeGetMs();
}

//============================================================================
// File objects no model uses
//============================================================================
void ModelFileTakeInstance (CModelFile * file) {
    if (file->m_unused) {
        for (unsigned i = 0; i < s_unused.Count(); ++i)
            if (s_unused[i] == file) {
                s_unused.DeleteOrdered(i);
                break;
            }
        file->m_unused = false;
    }
    ++file->m_instanceCount;
}

void ModelFileReleaseInstance (CModelFile * file) {
    ASSERT(file->m_instanceCount > 0);
    if (--file->m_instanceCount)
        return;
    ASSERT_TEXT(!file->m_unused, "!s_unused.IsLinked(this)");
    s_unused.Add(file);
    file->m_unused = true;
    file->m_expiry = NowMs() + 1000;
}

static void DestroyUnused () {
    // A private skeleton's end releases its shared one onto this list.
    for (unsigned i = 0; i < s_unused.Count(); ++i)
        delete s_unused[i];
    s_unused.SetCountExact(0);
}

// From the head, every object whose expiry has passed; they were appended
// in expiry order.
static void PurgeUnused () {
    u32      now     = NowMs();
    unsigned expired = 0;
    while (expired < s_unused.Count() && (i32)(now - s_unused[expired]->m_expiry) > 0)
        delete s_unused[expired++];
    s_unused.DeleteRange(0, expired);
}

//============================================================================
// The model object
//============================================================================
CModel::CModel (CModelSkel * skel, CModelGeom * geom, u32 createFlags, const Vec3 & position)
    : m_geom(nullptr), m_skel(nullptr), m_position(position), m_forward { 0, 1, 0 }, m_up { 0, 0, -1 }, m_scale(1.0f),
      m_grModel(nullptr), m_grEffectModel(nullptr), m_impostor(0), m_impostorDistance(kInfinity), m_fadeInStart(0),
      m_linkedChildren(0), m_mainPlay(), m_blendPlay(), m_mtl(), m_visibleBits(0xffffffffu),
      m_targetOpacity(255), m_currentOpacity(255), m_stateFlags((createFlags & 0xff) | 0x4020000), m_displayFlags(0),
      m_effectParams() {
    ASSERT_TEXT(!m_geom, "!m_geom");
    m_effectParams[3][0] = 0.4f;
    m_effectParams[3][1] = 0.4f;
    m_effectParams[3][2] = 0.5f;
    m_effectParams[3][3] = 1.0f;
    MemCopy(m_mtl.settings[3], m_effectParams[3], sizeof(m_mtl.settings[3]));
    ++s_liveModels;
    ModelFileTakeInstance(geom);
    ModelFileTakeInstance(skel);
    m_geom = geom;
    m_skel = skel;

    m_actionPoints.SetCount(skel->m_attachCount);
    for (ModelActionPoint & point : m_actionPoints)
        point = ModelActionPoint { Vec3 { kInfinity, kInfinity, kInfinity }, Vec3 { 0, 0, 0 }, 1, 0, nullptr };
    if (skel->m_seqCount) {
        m_mainPlay.seq  = &skel->m_seqs[0];
        m_mainPlay.time = skel->m_seqs[0].startTime;
    }
    // A refused file's data is never read.
    if (!(createFlags & MODEL_CREATE_NO_IMPOSTOR) && skel->m_valid && geom->m_valid &&
        (skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR)) {
        m_impostor = ModelImpostorCreate(geom, skel, &m_position, m_forward.x, m_forward.y, m_forward.z, &m_up,
                                         MODEL_IMPOSTOR_ANGLES, createFlags & 0x40);
        m_stateFlags |= MODEL_STATE_IMPOSTOR;
        m_impostorDistance = skel->m_impostorDistance * skel->m_impostorDistance;
    }
}

CModel::~CModel () {
    // The blit textures go with the sets.
    ModelMtlInstanceRelease(&m_mtl, &m_geom->m_mtlFile);
    ModelReleaseEffects(this);
    ModelUnlinkAll(this);
    for (ModelActionPoint & point : m_actionPoints)
        delete point.children;
    m_actionPoints.SetCountExact(0);
    if (m_grModel)
        GrModelClose(m_grModel);
    if (m_grEffectModel)
        GrModelClose(m_grEffectModel);
    ModelImpostorDestroy(m_impostor);
    m_impostor = 0;
    ModelFileReleaseInstance(m_geom);
    ModelFileReleaseInstance(m_skel);
    ASSERT(s_liveModels);
    if (!--s_liveModels && !s_startFlag) {
        DestroyUnused();
        ModelTexShutdown();
    }
}

CModel * ModelFromHandle (HModel model, const char * assertText) {
    CModel * object = static_cast<CModel *>(HandleGetObject(model, MODEL_KEY));
    ASSERT_TEXT(object, assertText);
    return object;
}

HModel ModelMakeHandle (CModel * model) {
    return HandleCreate(model, "HModel", MODEL_KEY, nullptr, nullptr);
}

void ModelAddRef (CModel * model) {
    ++model->m_refCount;
}

void ModelRelease (CModel * model) {
    i32 prevCount = model->m_refCount--;
    ASSERT_TEXT(prevCount > 0, "prevCount");
    if (prevCount == 1)
        delete model;
}

//============================================================================
// Creation
//============================================================================
HModel ModelCreate (const wchar_t * fileName, const Vec3 & position, u32 createFlags, const HGrTexture * blitTextures) {
    ASSERT_TEXT(fileName, "fileName");
    CModelGeom * geom = nullptr;
    CModelSkel * skel = nullptr;
    ModelFileLoad(fileName, &geom, &skel);
    CModel * model = new CModel(skel, geom, createFlags, position);
    if (blitTextures)
        for (unsigned i = 0; i < MODEL_NUM_TEX_BLITIDS; ++i)
            if (blitTextures[i])
                model->m_mtl.blitTexs[i] = GrTextureDuplicate(blitTextures[i]);
    ModelBuildInstance(model);
    return ModelMakeHandle(model);
}

HModel ModelCreateSimple (const wchar_t * fileName, const Vec3 & position) {
    return ModelCreate(fileName, position, 0, nullptr);
}

HModel ModelCreateFromSkeleton (const wchar_t * skelFileName, const Vec3 & position, u32 createFlags,
                                const HGrTexture * blitTextures) {
    ASSERT_TEXT(skelFileName, "skelFileName");
    CModelSkel * shared = nullptr;
    ModelFileLoad(skelFileName, nullptr, &shared);
    // Several geometry files are composed onto a copy of its own.
    CModelSkel * skel = ModelSkelMakePrivate(shared);
    CModelGeom * geom = new CModelGeom(L"");
    geom->m_valid     = true;
    CModel * model    = new CModel(skel, geom, createFlags | MODEL_CREATE_NO_IMPOSTOR, position);
    if (blitTextures)
        for (unsigned i = 0; i < MODEL_NUM_TEX_BLITIDS; ++i)
            if (blitTextures[i])
                model->m_mtl.blitTexs[i] = GrTextureDuplicate(blitTextures[i]);
    ModelBuildInstance(model);
    return ModelMakeHandle(model);
}

//============================================================================
// The clock
//============================================================================
void ModelAdvanceTime (float seconds) {
    // The frame time is ours, but a stalled or wild one must not step the
    // clock by half its range or more: differences of times must stay signed.
    double ticks = (double)seconds * MODEL_TICKS_PER_SECOND;
    u32    step  = !(ticks > 0) ? 0 : ticks >= 2147483647.0 ? 0x7fffffffu : (u32)ticks;
    ModelImpostorUpdate(s_clock);
    s_clock += step;
    ModelPreloadStep();
    s_purgeTicks += step;
    if (s_purgeTicks > 999999) {
        s_purgeTicks = 0;
        PurgeUnused();
    }
    ModelMtlSetAge(step);
}

u32 ModelGetTime () {
    return s_clock;
}

void ModelSetStartFlag (u32 value) {
    s_startFlag = value;
}

u32 ModelGetStartFlag () {
    return s_startFlag;
}

void ModelShutdown () {
    // Its models release their files onto the unused list.
    ModelPreloadShutdown();
    DestroyUnused();
    ModelSeqFallbackDestroy();
    ModelTexShutdown();
    ModelChunkStoreFreeKept();
}

//============================================================================
// Accessors
//============================================================================
bool ModelIsReady (HModel model) {
    return (ModelFromHandle(model)->m_stateFlags & MODEL_STATE_READY) != 0;
}

bool ModelIsComplete (HModel model) {
    return (ModelFromHandle(model)->m_stateFlags & MODEL_STATE_COMPLETE) != 0;
}

void ModelGetFileName (HModel model, unsigned chars, wchar_t * buffer) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(buffer, "filename");
    ASSERT(chars);
    StrCopy(buffer, object->m_skel->m_fileName, chars);
}

u32 ModelGetFileFlags (HModel model) {
    return ModelFromHandle(model)->m_geom->m_fileFlags;
}

u32 ModelGetFileFlags2 (HModel model) {
    return ModelFromHandle(model)->m_skel->m_flags2;
}

float ModelGetFileScale (HModel model) {
    float scale = ModelFromHandle(model)->m_skel->m_scale;
    return scale ? scale : 1.0f;
}

u32 ModelGetSkeletonValue (HModel model) {
    return ModelFromHandle(model)->m_skel->m_attachKey;
}

void ModelGetSkeletonInfo (HModel model, TArray<u32> * attachmentIds) {
    const CModelSkel * skel = ModelFromHandle(model)->m_skel;
    for (u32 i = 0; i < skel->m_attachCount; ++i)
        attachmentIds->Add(skel->m_attach[i].id);
}

void ModelGetBoundsCorner (HModel model, unsigned index, float * x, float * y, float * z) {
    const CModelSkel * skel = ModelFromHandle(model)->m_skel;
    ASSERT(index < 2);
    *x = skel->m_bounds[index].x;
    *y = skel->m_bounds[index].y;
    *z = skel->m_bounds[index].z;
}

float ModelGetScale (HModel model) {
    return ModelFromHandle(model)->m_scale;
}

void ModelSetScale (HModel model, float scale) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(scale > 0, "scale>0");
    ASSERT_TEXT(scale < 10000.0f, "scale<10000.0f");
    object->m_scale = scale;
    object->m_stateFlags |= MODEL_STATE_DIRTY;
}

void ModelSetSortGroup (HModel model, u32 group) {
    CModel * object = ModelFromHandle(model);
    if (object->m_grModel)
        GrModelSetSortGroup(object->m_grModel, group);
    if (object->m_grEffectModel)
        GrModelSetSortGroup(object->m_grEffectModel, group);
}

void ModelSetCullDistance (HModel model, float distance) {
    CModel * object = ModelFromHandle(model);
    if (!(object->m_stateFlags & MODEL_STATE_READY) || !(object->m_skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR))
        return;
    if (!distance)
        distance = object->m_skel->m_impostorDistance;
    object->m_impostorDistance = distance * fabsf(distance);
    if (distance == kInfinity) {
        object->m_stateFlags |= MODEL_STATE_DIRTY;
        object->m_stateFlags &= ~MODEL_STATE_IMPOSTOR;
    }
    else if (object->m_impostor)
        object->m_stateFlags |= MODEL_STATE_IMPOSTOR;
}

void ModelSetOpacity (HModel model, u32 opacity) {
    ModelApplyTargetOpacity(ModelFromHandle(model), opacity & 0xff);
}

void ModelGetBlitTexture (HModel model, u32 blitTexId, HGrTexture * slotTexture, HGrTexture * secondTexture) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(blitTexId < MODEL_NUM_TEX_BLITIDS, "blitTexId < MODEL_NUM_TEX_BLITIDS");
    if (slotTexture)
        *slotTexture = object->m_mtl.blitTexs[blitTexId] ? HandleDuplicate(object->m_mtl.blitTexs[blitTexId]) : nullptr;
    if (secondTexture) {
        HGrTexture second = object->m_geom->m_mtlFile.secondTexs[blitTexId];
        *secondTexture    = second ? HandleDuplicate(second) : nullptr;
    }
}

void ModelUpdateBlitTexture (HModel model, u32 blitTexId) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(blitTexId < MODEL_NUM_TEX_BLITIDS, "blitTexId < MODEL_NUM_TEX_BLITIDS");
    HGrTexture own = object->m_geom->m_mtlFile.slotTexs[blitTexId];
    if (object->m_mtl.blitTexs[blitTexId] && own)
        GrTextureCopy(object->m_mtl.blitTexs[blitTexId], Coord2u { 0, 0 }, own, 0);
}

void ModelSetBlitTexture (HModel model, u32 blitTexId, HGrTexture texture) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(blitTexId < MODEL_NUM_TEX_BLITIDS, "blitTexId < MODEL_NUM_TEX_BLITIDS");
    ModelBlitTextureApply(&object->m_mtl, &object->m_geom->m_mtlFile, object->m_skel->m_texAnimCount,
                          &object->m_stateFlags, blitTexId, texture);
    ModelApplyMaterials(object);
}

void ModelGetSoundFiles (HModel model, u32 key, TArray<const wchar_t *> * files) {
    const CModelSkel * skel = ModelFromHandle(model)->m_skel;
    ASSERT_TEXT(files, "files");
    // The first entry with the key; the validation pass checked the order.
    u32 lo = ModelLowerBound(skel->m_soundFiles, skel->m_soundFileCount, key,
                             [](const ModelSoundFile & file) { return file.key; });
    for (; lo < skel->m_soundFileCount && skel->m_soundFiles[lo].key == key; ++lo)
        files->Add(skel->m_soundFiles[lo].path);
}

void ModelSetSoundVariable (HModel model, u32 key, u32 value) {
    CModel *                     object = ModelFromHandle(model);
    TArray<ModelSoundVariable> & vars   = object->m_soundVariables;
    u32 lo = ModelLowerBound(vars.Data(), vars.Count(), key, [](const ModelSoundVariable & var) { return var.key; });
    if (lo < vars.Count() && vars[lo].key == key) {
        if (vars[lo].value == value)
            return;
        vars[lo].value = value;
    }
    else
        vars.Insert(lo, ModelSoundVariable { key, value });
    // New sounds take all variables when they start.
    ModelApplySoundVariable(object, key, value);
}

//============================================================================
// Test seams
//============================================================================
void ModelSetClockForTest (u32 (*clock)()) {
    s_clockForTest = clock;
}

u32 ModelGetLiveCountForTest () {
    return s_liveModels;
}

u32 ModelGetUnusedCountForTest () {
    return s_unused.Count();
}
