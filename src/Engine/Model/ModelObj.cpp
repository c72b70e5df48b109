// ModelObj: the model object behind HModel: creation and destruction, the model clock, the purge of unused file data and the accessors.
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
static ModelComponentProc s_components;

static const float kInfinity = INFINITY;

static u32 NowMs () {
    return s_clockForTest ? s_clockForTest() : TimeGetMs();
}

//============================================================================
// File objects no model uses
//============================================================================
static void TakeInstance (CModelFile * file) {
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
    for (CModelFile * file : s_unused)
        delete file;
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
    TakeInstance(geom);
    TakeInstance(skel);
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
    // LEAST STAND-IN: the light handles, event and ambient sounds, cloths,
    // clouds, lightnings and streaks are closed here once the instance
    // build creates them.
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

// 255 x the component, truncated; the base colour is set by callers, so a
// value outside 0..1 (or not a number) is held to a byte.
static u32 ColourByte (float component) {
    float value = 255.0f * component;
    return value >= 255.0f ? 255u : value > 0 ? (u32)value : 0u;
}

// Components in submodel order, with the base colour and the current
// opacity on each.
static HGrModel AssembleGrModel (CModel * model) {
    const CModelGeom * geom   = model->m_geom;
    const u32          counts[MODEL_SUBMODEL_KINDS] = { geom->m_meshPartCount, geom->m_cloudCount, geom->m_clothCount,
                                                        geom->m_lightningCount, geom->m_streakSystemCount };
    TArray<HGrGeometry> geometry;
    TArray<HGrMaterial> materials;
    TArray<u32>         colours;
    const float *       base   = model->m_effectParams[3];
    const u32           colour = (model->m_currentOpacity << 24) | (ColourByte(base[0]) << 16) |
                       (ColourByte(base[1]) << 8) | ColourByte(base[2]);
    for (u32 kind = 0; kind < MODEL_SUBMODEL_KINDS; ++kind)
        for (u32 i = 0; i < counts[kind]; ++i) {
            HGrGeometry g = nullptr;
            HGrMaterial m = nullptr;
            s_components(model, kind, i, &g, &m);
            geometry.Add(g);
            materials.Add(ModelComponentMaterial(model, kind, i));
            colours.Add(colour);
        }
    return GrModelCreate(geometry.Count(), geometry.Data(), materials.Data(), nullptr, colours.Data());
}

// The file's textures and the model's opaque and translucent sets; the
// translucent set's result flags are not the model's.
static void AcquireMaterials (CModel * model) {
    ModelMtlFile * file     = &model->m_geom->m_mtlFile;
    u32            texCount = model->m_skel->m_texAnimCount;
    ModelTexLoadForFile(file, (model->m_stateFlags & 0x80) != 0, model->m_mtl.blitTexs, model->m_stateFlags);
    ModelMtlSetAcquire(file, 0, model->m_mtl.blitTexs, texCount, &model->m_mtl.opaque, &model->m_stateFlags);
    u32 dropped = model->m_stateFlags;
    ModelMtlSetAcquire(file, 1, model->m_mtl.blitTexs, texCount, &model->m_mtl.translucent, &dropped);
}

// LEAST STAND-IN for the instance build: a model of valid data is ready, has
// its material sets and its graphics model is assembled from the test's
// components; the build of the components, lights and sounds, and the
// placeholder sphere of a model that is not ready, come with the instance
// build.
void ModelBuildInstance (CModel * model) {
    ASSERT_TEXT(!model->m_grModel, "!m_grModel");
    const CModelGeom * geom = model->m_geom;
    const CModelSkel * skel = model->m_skel;
    bool usable = ModelValidatePair(geom, skel) && skel->m_seqCount && ModelSubmodelCount(geom);
    if (!usable) {
        model->m_stateFlags &= ~MODEL_STATE_READY;
        return;
    }
    model->m_stateFlags |= MODEL_STATE_READY;
    AcquireMaterials(model);
    if (skel->m_colourTrackCount)
        model->m_stateFlags |= MODEL_STATE_SKEL_COLOURS | MODEL_STATE_ANIMATED;
    if (s_components)
        model->m_grModel = AssembleGrModel(model);
    model->m_displayFlags = 1u | ((model->m_stateFlags & MODEL_CREATE_SHOW_AT_ONCE) ? (u32)MODEL_STATE_SHOWN : 0u);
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
    CModelSkel * skel = nullptr;
    ModelFileLoad(skelFileName, nullptr, &skel);
    // LEAST STAND-IN: the model takes the shared skeleton; the instance
    // build gives it a private copy with its lineage, onto which several
    // geometry files are composed.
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
    // LEAST STAND-IN: the loader's preload queue is serviced here.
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
    // LEAST STAND-IN: the loader's pending preload records are destroyed here.
    DestroyUnused();
    ModelSeqFallbackDestroy();
    ModelTexShutdown();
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
    u32 lo = 0, hi = skel->m_soundFileCount;
    while (lo < hi) {
        u32 mid = lo + (hi - lo) / 2;
        if (skel->m_soundFiles[mid].key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (; lo < skel->m_soundFileCount && skel->m_soundFiles[lo].key == key; ++lo)
        files->Add(skel->m_soundFiles[lo].path);
}

void ModelSetSoundVariable (HModel model, u32 key, u32 value) {
    CModel *                     object = ModelFromHandle(model);
    TArray<ModelSoundVariable> & vars   = object->m_soundVariables;
    u32                          lo = 0, hi = vars.Count();
    while (lo < hi) {
        u32 mid = lo + (hi - lo) / 2;
        if (vars[mid].key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < vars.Count() && vars[lo].key == key) {
        if (vars[lo].value == value)
            return;
        vars[lo].value = value;
    }
    else
        vars.Insert(lo, ModelSoundVariable { key, value });
    // LEAST STAND-IN: the variable is applied to every event and ambient
    // sound of the model here (SndScriptSetVariable), once the model starts
    // sounds; new sounds take all variables when they start.
}

//============================================================================
// Test seams
//============================================================================
void ModelSetComponentsForTest (ModelComponentProc proc) {
    s_components = proc;
}

void ModelSetClockForTest (u32 (*clock)()) {
    s_clockForTest = clock;
}

u32 ModelGetLiveCountForTest () {
    return s_liveModels;
}

u32 ModelGetUnusedCountForTest () {
    return s_unused.Count();
}
