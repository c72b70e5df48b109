// ModelFile: the shared objects of model files, the table that finds them by kind and name, and the one validation pass of their data.
#include "Engine/Model/ModelForTest.h"
#include "Engine/Model/ModelInt.h"

#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrStage.h"

#include <math.h>

namespace {

// A file served from memory until the loader reads real ones.
struct MemoryFile {
    wchar_t *             name;
    const ModelSkeletonData * skel;
    const ModelFileData * geom;
};

} // namespace

static TArray<MemoryFile>     s_memoryFiles;
// Every file object by (kind, name), names without regard to case.
static THash<CModelFile>       s_table;
static u64                     s_serials;

//============================================================================
// File objects
//============================================================================
static wchar_t * CopyName (const wchar_t * name) {
    unsigned  chars = StrLen(name) + 1;
    wchar_t * copy  = (wchar_t *)MemAlloc(chars * sizeof(wchar_t), 0, __FILE__, __LINE__);
    MemCopy(copy, name, chars * sizeof(wchar_t));
    return copy;
}

CModelFile::CModelFile (u32 kind, const wchar_t * fileName)
    : m_kind(kind), m_fileName(CopyName(fileName)), m_instanceCount(0), m_valid(false), m_flags(0), m_expiry(0),
      m_serial(++s_serials), m_unused(false) {
    ASSERT_TEXT(!m_instanceCount, "!m_instanceCount");
}

CModelFile::~CModelFile () {
    ASSERT(!m_instanceCount);
    // Out of the table before the name its key reads goes; private copies
    // and composed objects were never in it.
    if (m_tableLink.IsLinked())
        s_table.HashRemove(this);
    MemFree(m_fileName);
}

CModelSkel::CModelSkel (const wchar_t * fileName) : CModelFile(KIND_SKELETON, fileName), ModelSkeletonData() {
    for (Vec3 & b : m_bounds)
        b = Vec3 { 36.0f, 72.0f, 0.0f };
}

CModelSkel::~CModelSkel () {
    ModelSkelUnload(this);
    ModelSkelReleaseContents(this);
    ModelSkelReleaseCameras(this);
}

CModelGeom::CModelGeom (const wchar_t * fileName)
    : CModelFile(KIND_GEOMETRY, fileName), ModelFileData(), m_mtlFile(), m_checkedSkel(0), m_checkedResult(false) {
    m_mtlFile.path = m_fileName;
}

CModelGeom::~CModelGeom () {
    ModelGeomReleaseContents(this);
    ModelGeomUnload(this);
    ModelCollisionRelease(this);
    ModelHullsRelease(this);
    ModelMtlFileRelease(&m_mtlFile);
}

// The material side reads the file's material data through its own view.
static void GeomMtlView (const CModelGeom * g, ModelMtlFile * view) {
    view->path           = g->m_fileName;
    view->geomFlags      = g->m_geometryFlags;
    view->texCount       = g->m_texCount;
    view->texNames       = g->m_texPaths;
    view->layeredCount   = g->m_layeredMtlCount;
    view->layered        = g->m_layeredMtls;
    view->layerTotal     = g->m_layerCount;
    view->layers         = g->m_layers;
    view->binaryCount    = g->m_binaryMtlCount;
    view->binary         = g->m_binaryMtls;
    view->texRefTotal    = g->m_texRefCount;
    view->texRefs        = g->m_texRefs;
    view->animConstCount = g->m_animConstCount;
    view->constTotal     = g->m_constCount;
    view->consts         = g->m_consts;
    view->mtlFileCount   = g->m_mtlFileCount;
    view->mtlFileNames   = g->m_mtlFileNames;
}

wchar_t * ModelDisplayName (const CModelFile * file) {
    return FileDisplayName(file->m_fileName);
}

static void LogInvalid (const CModelFile * file, const char * why) {
    wchar_t * name = ModelDisplayName(file);
    LogPrint(LOG_ERROR, "Model: invalid model file '%S' (%s)", name, why);
    MemFree(name);
}

//============================================================================
// Validation: every index, count and track that the runtime reads
//============================================================================
static bool TrackValid (const ModelKeyTrack & track, bool needValues) {
    if (!track.keyCount)
        return true;
    if (track.keyCount < 2 || !track.times || (needValues && !track.values))
        return false;
    for (u32 i = 1; i < track.keyCount; ++i)
        if (track.times[i] <= track.times[i - 1])
            return false;
    return true;
}

// Scales are given to the transforms, which take only finite positive ones.
static bool ScaleKeysValid (const ModelKeyTrack & track) {
    const float * v = static_cast<const float *>(track.values);
    for (u32 i = 0; i < 3 * track.keyCount; ++i)
        if (!(v[i] > 0) || !isfinite(v[i]))
            return false;
    return true;
}

static bool NamedTracksValid (u32 count, const ModelNamedTrack * tracks) {
    if (count && !tracks)
        return false;
    for (u32 i = 0; i < count; ++i)
        if (!TrackValid(tracks[i].keys, true))
            return false;
    return true;
}

static bool DeformersValid (const ModelDeformerTable & table, u32 boneCount) {
    if (table.count && !table.records)
        return false;
    for (u32 i = 0; i < table.count; ++i) {
        const ModelDeformerRec & rec = table.records[i];
        if (rec.count && !rec.numbers)
            return false;
        if (i) {
            const ModelDeformerRec & prev = table.records[i - 1];
            if (rec.seqId < prev.seqId || (rec.seqId == prev.seqId && rec.variant <= prev.variant))
                return false;
        }
        for (u32 k = 0; k < rec.count; ++k)
            if (!rec.numbers[k] || rec.numbers[k] > boneCount)
                return false;
    }
    return true;
}

static bool FiniteNonNegative (float value) {
    return isfinite(value) && value >= 0;
}

static bool NamesSafe (u32 count, const wchar_t * const * names, bool archived) {
    if (count && !names)
        return false;
    for (u32 i = 0; i < count; ++i)
        if (!names[i] || !PathIsSafeJoinName(names[i], archived))
            return false;
    return true;
}

// Spawn events are searched by time: they must be in time order.
static bool SpawnsValid (const ModelSpawnList & list, u32 fileNameCount) {
    if (list.count && !list.events)
        return false;
    for (u32 i = 0; i < list.count; ++i) {
        const ModelSpawnEvent & e = list.events[i];
        if ((i && e.time < list.events[i - 1].time) || e.fileIndex >= fileNameCount)
            return false;
    }
    return true;
}

// Sound and spawn events, the sound paths and the files spawned.
static const char * EventProblem (const CModelSkel * s, bool archived) {
    if (s->m_soundEventCount && (!s->m_soundEventSeqs || !s->m_soundEvents))
        return "sound events";
    for (u32 i = 0; i < s->m_soundEventCount; ++i) {
        // Found by a binary search on the sequence index.
        if (i && s->m_soundEventSeqs[i] < s->m_soundEventSeqs[i - 1])
            return "sound event order";
        const ModelSoundEvent & e = s->m_soundEvents[i];
        if (e.pathIndex >= s->m_soundPathCount)
            return "sound path index";
        if (!FiniteNonNegative(e.distance))
            return "sound distance";
    }
    if (!NamesSafe(s->m_soundPathCount, s->m_soundPaths, archived))
        return "sound path";
    if (!NamesSafe(s->m_fileNameCount, s->m_fileNames, archived))
        return "spawned file name";
    if (!SpawnsValid(s->m_spawns, s->m_fileNameCount))
        return "spawn events";
    for (u32 i = 0; s->m_lineageSpawns && i < s->m_lineageCount; ++i)
        if (!SpawnsValid(s->m_lineageSpawns[i], s->m_fileNameCount))
            return "spawn events";
    return nullptr;
}

// The pictures of an impostor look at the model from eyes at the impostor
// distance: it must be finite and not zero (the eyes would stand straight
// above the model), and the bounds that frame the picture finite.
static bool ImpostorBoundsFit (const CModelSkel * s) {
    const float  d = s->m_impostorDistance;
    const Vec3 & b = s->m_bounds[0];
    return isfinite(d) && d > 0 && FiniteNonNegative(b.x) && isfinite(b.y) && isfinite(b.z);
}

// The reason a skeleton is refused, or null.
static const char * SkelProblem (const CModelSkel * s) {
    if (!FiniteNonNegative(s->m_scale) || s->m_scale >= 10000.0f)
        return "scale";
    if (isnan(s->m_impostorDistance) || s->m_impostorDistance < 0)
        return "impostor distance";
    if ((s->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR) && !ImpostorBoundsFit(s))
        return "impostor bounds";
    if (s->m_lineageCount && (!s->m_lineageNames || !s->m_lineageDeformers))
        return "lineage";
    for (u32 i = 0; i < s->m_lineageCount; ++i)
        if (!s->m_lineageNames[i] || !s->m_lineageNames[i][0])
            return "lineage";
    if (s->m_seqCount && !s->m_seqs)
        return "sequences";
    for (u32 i = 0; i < s->m_seqCount; ++i) {
        const ModelSeqRec & seq = s->m_seqs[i];
        if (i && seq.id < s->m_seqs[i - 1].id)
            return "sequence order";
        if (seq.owner > s->m_lineageCount)
            return "sequence owner";
        if (seq.endTime < seq.startTime)
            return "sequence times";
    }
    if (!DeformersValid(s->m_deformers, s->m_boneCount))
        return "deformers";
    for (u32 i = 0; i < s->m_lineageCount; ++i)
        // A lineage member's bones are its own file's: only the numbering from 1 is checked here.
        if (!DeformersValid(s->m_lineageDeformers[i], 0xffffffffu))
            return "lineage deformers";
    if (s->m_boneCount && !s->m_bones)
        return "bones";
    u32 depth  = 0;
    u32 points = 0;
    // A composited skeleton names each bone's parent in the low byte (the
    // combination of its part files makes the stack encoding) and each
    // point its bone.
    const bool composited = (s->m_skeletonFlags & MODEL_SKELETON_FLAG_COMPOSITED) != 0;
    for (u32 i = 0; i < s->m_boneCount; ++i) {
        const ModelBone & bone = s->m_bones[i];
        u32               pop  = bone.flags & MODEL_BONE_POP_MASK;
        if (composited) {
            if (pop > i)
                return "bone parent";
        }
        else {
            if (pop > depth)
                return "pop count";
            depth = depth - pop + 1;
            if (depth > MODEL_BONE_DEPTH_MAX)
                return "bone depth";
            points += (bone.flags & MODEL_BONE_ATTACH_MASK) >> MODEL_BONE_ATTACH_SHIFT;
        }
        if (!TrackValid(bone.position, true) || !TrackValid(bone.rotation, true) || !TrackValid(bone.scale, true))
            return "bone track";
        if (!ScaleKeysValid(bone.scale))
            return "bone scale";
    }
    if (s->m_attachCount && !s->m_attach)
        return "attachment count";
    if (composited) {
        for (u32 i = 0; i < s->m_attachCount; ++i)
            if (s->m_attach[i].words[0] >= s->m_boneCount || s->m_attach[i].words[1] > s->m_visTrackCount)
                return "attachment bone";
    }
    else {
        if (s->m_finalPop > depth)
            return "pop count";
        if (points != s->m_attachCount)
            return "attachment count";
    }
    if (s->m_texAnimCount && !s->m_texAnims)
        return "texture animations";
    for (u32 i = 0; i < s->m_texAnimCount; ++i)
        if (!TrackValid(s->m_texAnims[i].translation, true) || !TrackValid(s->m_texAnims[i].scale, true))
            return "texture animation track";
    if (!NamedTracksValid(s->m_colourTrackCount, s->m_colourTracks) ||
        !NamedTracksValid(s->m_scalarTrackCount, s->m_scalarTracks) ||
        !NamedTracksValid(s->m_byteTrackCount, s->m_byteTracks) ||
        !NamedTracksValid(s->m_floatTrackCount, s->m_floatTracks))
        return "track";
    if (s->m_visTrackCount > 32)
        return "more than 32 visibility tracks";
    if (s->m_visTrackCount && !s->m_visTracks)
        return "visibility tracks";
    for (u32 i = 0; i < s->m_visTrackCount; ++i)
        if (s->m_visTracks[i].initial > 1 || !TrackValid(s->m_visTracks[i].keys, false))
            return "visibility track";
    if (s->m_soundFileCount && !s->m_soundFiles)
        return "sound files";
    bool archived = ExtractArchiveFileId(s->m_fileName) != 0;
    for (u32 i = 0; i < s->m_soundFileCount; ++i) {
        const ModelSoundFile & f = s->m_soundFiles[i];
        if (i && f.key < s->m_soundFiles[i - 1].key)
            return "sound file order";
        if (!f.path || !PathIsSafeJoinName(f.path, archived))
            return "sound file name";
    }
    if (s->m_markerCount && !s->m_markers)
        return "markers";
    for (u32 i = 0; i < s->m_markerCount; ++i)
        if (!FiniteNonNegative(s->m_markers[i].range))
            return "marker range";
    return EventProblem(s, archived);
}

static bool MaterialValid (u32 index, const CModelGeom * g) {
    return (u64)index < (u64)g->m_layeredMtlCount + g->m_binaryMtlCount;
}

static bool VecFinite (const Vec3 & v) {
    return isfinite(v.x) && isfinite(v.y) && isfinite(v.z);
}

static bool RangeValid (const float range[2]) {
    return isfinite(range[0]) && isfinite(range[1]) && range[0] <= range[1];
}

static bool FvfValid (u32 fvf) {
    const u32 sets = (fvf & GR_FVF_TEXCOORD_MASK) >> 8;
    return (fvf & GR_FVF_POSITION) && !(fvf & ~(u32)(0x7f | GR_FVF_TEXCOORD_MASK)) && !(sets & (sets + 1));
}

// The highest of count indices, kept without an exit per index so that the
// loop runs many a step: every load checks every index.
static u32 HighestIndex (const u16 * indices, u32 count) {
    u32 highest = 0;
    for (u32 i = 0; i < count; ++i)
        highest = indices[i] > highest ? indices[i] : highest;
    return highest;
}

static const char * MeshProblem (const ModelMeshPart & part) {
    const ModelMeshGeometry * g = part.geoset;
    if (!g || !g->vertexCount || g->vertexCount > 65536 || !g->vertices || !FvfValid(g->vertexFvf))
        return "mesh vertices";
    for (u32 level = 0; level < 3; ++level) {
        if (part.indexCounts[level] && !g->indices[level])
            return "mesh indices";
        if (part.indexCounts[level] && HighestIndex(g->indices[level], part.indexCounts[level]) >= g->vertexCount)
            return "mesh index";
    }
    if (g->groupCount > 1 && !(g->vertexFvf & GR_FVF_GROUP))
        return "mesh groups";
    if (g->groupTransformCounts) {
        u64 sum = 0;
        for (u32 i = 0; i < (g->groupCount ? g->groupCount : 1); ++i) {
            if (!g->groupTransformCounts[i])
                return "mesh group transforms";
            sum += g->groupTransformCounts[i];
        }
        if (sum > (u64)(g->transformIndexCount > g->groupCount ? g->transformIndexCount : g->groupCount))
            return "mesh group transforms";
    }
    if (g->transformIndexCount && !g->transformIndices)
        return "mesh slots";
    for (u32 i = 0; i < g->transformIndexCount; ++i)
        if (g->transformIndices[i] >= MODEL_MESH_SLOT_MAX)
            return "mesh slot";
    return nullptr;
}

static const char * CloudProblem (const ModelCloudRec & c) {
    if (!FiniteNonNegative(c.scale))
        return "cloud scale";
    if (!RangeValid(c.lifetime) || !(c.lifetime[0] > 0) || !isfinite(c.drag) || (c.flags & ~3u) ||
        !VecFinite(c.force) || !VecFinite(c.acceleration))
        return "cloud parameters";
    const u32 * f = c.flipbook;
    if (!f[0]) {
        if (f[1] || f[2] || f[3] || c.flipbookFps != 0)
            return "flipbook";
    }
    else if (!f[1] || !f[3] || (u64)f[0] * f[1] > 4096 || (u64)f[2] + f[3] > (u64)f[0] * f[1] ||
             !FiniteNonNegative(c.flipbookFps))
        return "flipbook";
    return nullptr;
}

static const char * EmitterProblem (const ModelEmitterRec & e) {
    if (!(e.period > 0) || !isfinite(e.period) || !VecFinite(e.velocity) || !RangeValid(e.spread) ||
        !RangeValid(e.inherit) ||
        !RangeValid(e.radial) || !RangeValid(e.randomSpeed) || !RangeValid(e.mass) || !(e.mass[0] > 0))
        return "emitter parameters";
    return nullptr;
}

static const char * ClothProblem (const ModelClothRec & c) {
    if (!c.rigidness || c.rigidness > 31)
        return "cloth rigidness";
    if (!isfinite(c.weight))
        return "cloth weight";
    if ((c.vertexCount && !c.vertices) || (c.indexCount && !c.indices) || (c.groupCount && !c.groupTransformCounts) || (c.valueCount && !c.groupValues) ||
        (c.constraintCount && (!c.constraintPairs || !c.restLengths)) ||
        (c.colliderCount && !c.colliders))
        return "cloth records";
    if (!(c.flags & MODEL_CLOTH_NO_REDUCED) && ((c.lodIndexCount && !c.lodIndices) ||
                                                (c.lodVertexCount < c.vertexCount && (!c.lodWeights || !c.lodVertices))))
        return "cloth reduced level";
    if ((c.flags & MODEL_CLOTH_SOFT_LOCKS) &&
        (c.lockCount > c.vertexCount || c.softLockCount != c.vertexCount - c.lockCount || (c.softLockCount && !c.softLocks)))
        return "cloth soft locks";
    return nullptr;
}

static const char * LightningProblem (const ModelLightningRec & l) {
    if (!RangeValid(l.lifetime) || !l.segments || l.segments > 256 || !isfinite(l.rejitterRate) ||
        !isfinite(l.scrollRate) || !isfinite(l.repeatLength) || !isfinite(l.halfWidth) || !isfinite(l.jitter))
        return "lightning parameters";
    if (l.sourceCount > 32 || l.targetCount > 32 || (l.sourceCount && !l.sources) || (l.targetCount && !l.targets))
        return "lightning ends";
    for (u32 i = 0; i < l.sourceCount; ++i)
        if (!RangeValid(l.sources[i].spread) || !(l.sources[i].period > 0) || !isfinite(l.sources[i].period))
            return "lightning ends";
    for (u32 i = 0; i < l.targetCount; ++i)
        if (!RangeValid(l.targets[i].spread))
            return "lightning ends";
    return nullptr;
}

static const char * GeomProblem (const CModelGeom * g) {
    if ((g->m_meshPartCount && !g->m_meshParts) || (g->m_cloudCount && !g->m_clouds) ||
        (g->m_emitterCount && !g->m_emitters) || (g->m_clothCount && !g->m_cloths) ||
        (g->m_lightningCount && !g->m_lightnings) || (g->m_streakSystemCount && !g->m_streakSystems) ||
        (g->m_streakCount && !g->m_streakEmitters) || (g->m_lightCount && !g->m_lights) ||
        (g->m_layeredMtlCount && !g->m_layeredMtls) || (g->m_binaryMtlCount && !g->m_binaryMtls) ||
        (g->m_texCount && !g->m_texPaths) || (g->m_visListCount && !g->m_visLists) ||
        (g->m_collisionCount && !g->m_collisionLayers))
        return "missing records";
    if ((g->m_lightAnimCount && !g->m_lightAnims) || (g->m_constCount && !g->m_consts) ||
        (g->m_paramAnimCount && !g->m_paramAnims))
        return "missing records";
    if (g->m_rootSlot < 0 || g->m_rootSlot >= MODEL_MESH_SLOT_MAX)
        return "root slot";
    for (u32 i = 0; i < g->m_cloudCount; ++i)
        if (g->m_clouds[i].transformSlot >= MODEL_MESH_SLOT_MAX)
            return "cloud slot";
    for (u32 i = 0; i < g->m_streakSystemCount; ++i)
        if (g->m_streakSystems[i].transformSlot >= MODEL_MESH_SLOT_MAX)
            return "streak slot";
    for (u32 i = 0; i < g->m_collisionCount; ++i) {
        const ModelCollisionLayer & layer = g->m_collisionLayers[i];
        // Their geosets take 16-bit indices.
        if (layer.vertexCount > 0xffff || (layer.vertexCount && !layer.vertices) ||
            (layer.indexCount && !layer.indices) || layer.indexCount % 3)
            return "collision layer";
        for (u32 k = 0; k < layer.indexCount; ++k)
            if (layer.indices[k] >= layer.vertexCount)
                return "collision layer index";
        // Within reach of any world: the casts' products of coordinates stay finite.
        for (u32 k = 0; k < layer.vertexCount; ++k)
            if (!(fabsf(layer.vertices[k].x) <= 1e7f) || !(fabsf(layer.vertices[k].y) <= 1e7f) ||
                !(fabsf(layer.vertices[k].z) <= 1e7f))
                return "collision layer vertex";
    }
    for (u32 i = 0; i < g->m_meshPartCount; ++i) {
        if (!MaterialValid(g->m_meshParts[i].material, g))
            return "material index";
        if (const char * why = MeshProblem(g->m_meshParts[i]))
            return why;
    }
    for (u32 i = 0; i < g->m_cloudCount; ++i)
        if (const char * why = CloudProblem(g->m_clouds[i]))
            return why;
    for (u32 i = 0; i < g->m_emitterCount; ++i)
        if (const char * why = EmitterProblem(g->m_emitters[i]))
            return why;
    for (u32 i = 0; i < g->m_clothCount; ++i)
        if (const char * why = ClothProblem(g->m_cloths[i]))
            return why;
    for (u32 i = 0; i < g->m_lightningCount; ++i)
        if (const char * why = LightningProblem(g->m_lightnings[i]))
            return why;
    for (u32 i = 0; i < g->m_streakCount; ++i) {
        const ModelStreakEmitterRec & e = g->m_streakEmitters[i];
        if (!(e.lifeTime > 0) || !isfinite(e.lifeTime) || !(e.period > 0) || !isfinite(e.period) ||
            !isfinite(e.textureScale))
            return "streak parameters";
    }
    for (u32 i = 0; i < g->m_lightCount; ++i) {
        const ModelLightRec & l = g->m_lights[i];
        if (!isfinite(l.intensity) || !isfinite(l.rangeStart) || !isfinite(l.rangeEnd) || !VecFinite(l.local))
            return "light parameters";
    }
    for (u32 i = 0; i < g->m_lightAnimCount; ++i) {
        const ModelLightAnim & a = g->m_lightAnims[i];
        if (!a.lightId || a.lightId > g->m_lightCount)
            return "light id";
        if (!TrackValid(a.colour, true) || !TrackValid(a.intensity, true) || !TrackValid(a.rangeStart, true) ||
            !TrackValid(a.rangeEnd, true))
            return "light track";
    }
    for (u32 i = 0; i < g->m_cloudCount; ++i)
        if (!MaterialValid(g->m_clouds[i].material, g))
            return "material index";
    for (u32 i = 0; i < g->m_clothCount; ++i)
        if (!MaterialValid(g->m_cloths[i].material, g))
            return "material index";
    for (u32 i = 0; i < g->m_lightningCount; ++i)
        if (!MaterialValid(g->m_lightnings[i].material, g))
            return "material index";
    for (u32 i = 0; i < g->m_streakSystemCount; ++i)
        if (!MaterialValid(g->m_streakSystems[i].material, g))
            return "material index";
    for (u32 i = 0; i < g->m_emitterCount; ++i)
        if (g->m_emitters[i].cloud >= g->m_cloudCount)
            return "emitter cloud";
    for (u32 i = 0; i < g->m_streakCount; ++i)
        if (g->m_streakEmitters[i].system >= g->m_streakSystemCount)
            return "streak system";
    if (g->m_visListCount > 32)
        return "more than 32 visibility tracks";
    for (u32 i = 0; i < g->m_visListCount; ++i) {
        const ModelVisList & list = g->m_visLists[i];
        if (list.count && !list.objects)
            return "visibility objects";
        for (u32 k = 0; k < list.count; ++k) {
            const ModelVisObject & o = list.objects[k];
            u32                    limit;
            switch (o.type) {
                case MODEL_VIS_MESH:
                case MODEL_VIS_MESH_ALSO: limit = g->m_meshPartCount; break;
                case MODEL_VIS_LIGHT: limit = g->m_lightCount; break;
                case MODEL_VIS_CLOUD: limit = g->m_cloudCount; break;
                case MODEL_VIS_CLOTH: limit = g->m_clothCount; break;
                // Checked against the skeleton it is used with.
                case MODEL_VIS_ATTACHMENT: limit = 0xffffffffu; break;
                default: return "visibility type";
            }
            if (o.index >= limit)
                return "visibility index";
        }
    }
    bool archived = ExtractArchiveFileId(g->m_fileName) != 0;
    for (u32 i = 0; i < g->m_texCount; ++i)
        if (!g->m_texPaths[i] || !PathIsSafeJoinName(g->m_texPaths[i], archived))
            return "texture name";
    // The material records themselves (layer counts, shader ids, texture and
    // constant indices) are checked by the material side, which reads them.
    ModelMtlFile view;
    GeomMtlView(g, &view);
    return ModelMtlFileProblem(&view);
}

bool ModelValidateSkel (const CModelSkel * skel) {
    const char * why = SkelProblem(skel);
    if (why)
        LogInvalid(skel, why);
    return !why;
}

bool ModelValidateGeom (const CModelGeom * geom) {
    const char * why = GeomProblem(geom);
    if (why)
        LogInvalid(geom, why);
    else
        // Weight divides the wind: such a cloth hangs from its locks unsimulated.
        for (u32 i = 0; i < geom->m_clothCount; ++i)
            if (geom->m_cloths[i].weight == 0) {
                wchar_t * name = ModelDisplayName(geom);
                LogPrint(LOG_ERROR, "Model: '%S' cloth %u has weight 0: not simulated", name, i);
                MemFree(name);
            }
    return !why;
}

// Every texture transform a layer or binding reads must be a slot the
// model has: a texture animation of the skeleton or a reserved slot.
static const char * TexSlotProblem (const CModelGeom * g, const CModelSkel * s) {
    for (u32 i = 0; i < g->m_layerCount; ++i) {
        if (g->m_layers.flags[i] & GR_TEXFLAG_TRANSFORM) {
            if ((u32)g->m_layers.valueB[i] >= s->m_texAnimCount)
                return "layer texture animation index";
        }
        else if (g->m_layerTexAnims && g->m_layerTexAnims[i] && !ModelTexAnimFind(s, g->m_layerTexAnims[i]))
            return "layer texture animation name";
    }
    for (u32 i = 0; i < g->m_constCount; ++i) {
        const ModelConstRec & b = g->m_consts[i];
        const u32 reserve = (b.flags & MODEL_TEX_BINDING_PROJECTION) ? MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM
                                                                     : MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM;
        if (b.name ? !ModelTexAnimFind(s, b.name) : !(g->m_geometryFlags & reserve))
            return "texture binding slot";
    }
    return nullptr;
}

static const char * PairProblem (const CModelGeom * g, const CModelSkel * s) {
    if (const char * why = TexSlotProblem(g, s))
        return why;
    if (g->m_visListCount > s->m_visTrackCount)
        return "visibility lists without tracks";
    for (u32 i = 0; i < g->m_visListCount; ++i)
        for (u32 k = 0; k < g->m_visLists[i].count; ++k) {
            const ModelVisObject & o = g->m_visLists[i].objects[k];
            if (o.type == MODEL_VIS_ATTACHMENT && o.index >= s->m_attachCount)
                return "visibility index";
        }
    // Without any colour tracks a named one reads as white; with some it must be one of them.
    if (g->m_mtlColours && s->m_colourTrackCount)
        for (u32 i = 0; i < g->m_layeredMtlCount + g->m_binaryMtlCount; ++i)
            if (g->m_mtlColours[i].track > s->m_colourTrackCount)
                return "colour track index";
    // Emitters and streak emitters are placed with their points, in point order.
    for (u32 i = 0; i < g->m_emitterCount; ++i) {
        u32 point = g->m_emitters[i].attachPoint;
        if (point >= s->m_attachCount || (i && point < g->m_emitters[i - 1].attachPoint))
            return "emitter attachment point";
    }
    for (u32 i = 0; i < g->m_streakCount; ++i) {
        u32 point = g->m_streakEmitters[i].attachPoint;
        if (point >= s->m_attachCount || (i && point < g->m_streakEmitters[i - 1].attachPoint))
            return "streak attachment point";
    }
    for (u32 i = 0; i < g->m_lightningCount; ++i) {
        const ModelLightningRec & l = g->m_lightnings[i];
        for (u32 k = 0; k < l.sourceCount; ++k)
            if (l.sources[k].attachPoint >= s->m_attachCount)
                return "lightning attachment point";
        for (u32 k = 0; k < l.targetCount; ++k)
            if (l.targets[k].attachPoint >= s->m_attachCount)
                return "lightning attachment point";
    }
    // A bone that carries a light places the next light.
    u32 lightBones = 0;
    for (u32 i = 0; i < s->m_boneCount; ++i)
        lightBones += (s->m_bones[i].flags & MODEL_BONE_LIGHT) != 0;
    if (lightBones > g->m_lightCount)
        return "light bones";
    return nullptr;
}

bool ModelValidatePair (const CModelGeom * geom, const CModelSkel * skel) {
    if (!geom->m_valid || !skel->m_valid)
        return false;
    // Checked once per pairing, so a refusal is logged once.
    CModelGeom * cache = const_cast<CModelGeom *>(geom);
    if (cache->m_checkedSkel != skel->m_serial) {
        const char * why       = PairProblem(geom, skel);
        cache->m_checkedSkel   = skel->m_serial;
        cache->m_checkedResult = !why;
        if (why)
            LogInvalid(geom, why);
    }
    return cache->m_checkedResult;
}

//============================================================================
// Loading
//============================================================================
static const MemoryFile * FindMemory (const wchar_t * name) {
    for (const MemoryFile & f : s_memoryFiles)
        if (!StrCmpI(f.name, name))
            return &f;
    return nullptr;
}

void ModelFileSetMemoryForTest (const wchar_t * fileName, const ModelSkeletonData * skel, const ModelFileData * geom) {
    for (unsigned i = 0; i < s_memoryFiles.Count(); ++i)
        if (!StrCmpI(s_memoryFiles[i].name, fileName)) {
            MemFree(s_memoryFiles[i].name);
            s_memoryFiles.DeleteOrdered(i);
            break;
        }
    if (skel || geom)
        s_memoryFiles.Add(MemoryFile { CopyName(fileName), skel, geom });
}

static u32 TableHash (u32 kind, const wchar_t * name) {
    return StrHashI(name) + kind;
}

CModelFile * ModelFileFind (u32 kind, const wchar_t * fileName) {
    return (CModelFile *)s_table.FindIf(TableHash(kind, fileName), [kind, fileName](void * node) {
        const CModelFile * file = (const CModelFile *)node;
        return file->m_kind == kind && !StrCmpI(file->m_fileName, fileName);
    });
}

// Entered before its file is read: a second request finds it, loaded or not.
static void Enter (CModelFile * file) {
    if (!s_table.SlotCount()) {
        s_table.SetLinkOffset((u32)((const u8 *)&file->m_tableLink - (const u8 *)file));
        s_table.HashSetSlotCount(256);
    }
    s_table.HashAdd(file, TableHash(file->m_kind, file->m_fileName));
}

CModelGeom * ModelFileEnterGeom (const wchar_t * fileName) {
    CModelGeom * geom = new CModelGeom(fileName);
    Enter(geom);
    GeomMtlView(geom, &geom->m_mtlFile);
    return geom;
}

CModelSkel * ModelFileEnterSkel (const wchar_t * fileName) {
    CModelSkel * skel = new CModelSkel(fileName);
    Enter(skel);
    return skel;
}

bool ModelFileIsLoaded (u32 kind, const wchar_t * fileName) {
    return ModelFileFind(kind, fileName) != nullptr;
}

void ModelGeomFinishLoad (CModelGeom * geom, bool parsed) {
    geom->m_valid = parsed && ModelValidateGeom(geom);
    if (!geom->m_valid) {
        *static_cast<ModelFileData *>(geom) = ModelFileData();
        ModelGeomUnload(geom);
    }
    geom->m_checkedSkel = 0;
    GeomMtlView(geom, &geom->m_mtlFile);
}

bool ModelFileLoadFromMemory (const wchar_t * fileName, CModelGeom * geom, CModelSkel * skel) {
    const MemoryFile * source = FindMemory(fileName);
    if (!source)
        return false;
    if (skel) {
        skel->m_valid = false;
        if (source->skel) {
            *static_cast<ModelSkeletonData *>(skel) = *source->skel;
            skel->m_valid                        = ModelValidateSkel(skel);
        }
        if (!skel->m_valid) {
            *static_cast<ModelSkeletonData *>(skel) = ModelSkeletonData();
            for (Vec3 & b : skel->m_bounds)
                b = Vec3 { 36.0f, 72.0f, 0.0f };
        }
    }
    if (geom) {
        geom->m_valid = false;
        if (source->geom) {
            *static_cast<ModelFileData *>(geom) = *source->geom;
            geom->m_valid                        = ModelValidateGeom(geom);
        }
        if (!geom->m_valid)
            *static_cast<ModelFileData *>(geom) = ModelFileData();
        GeomMtlView(geom, &geom->m_mtlFile);
    }
    return true;
}

void ModelGeomAdopt (CModelGeom * geom, const ModelFileData * data) {
    ModelGeomReleaseContents(geom);
    ModelMtlFileRelease(&geom->m_mtlFile);
    *static_cast<ModelFileData *>(geom) = data ? *data : ModelFileData();
    geom->m_valid                        = !data || ModelValidateGeom(geom);
    if (!geom->m_valid)
        *static_cast<ModelFileData *>(geom) = ModelFileData();
    geom->m_checkedSkel = 0;
    GeomMtlView(geom, &geom->m_mtlFile);
}

u32 ModelSubmodelFirst (const ModelFileData * geom, u32 kind) {
    ASSERT(kind <= MODEL_SUBMODEL_KINDS);
    const u32 counts[MODEL_SUBMODEL_KINDS] = { geom->m_meshPartCount, geom->m_cloudCount, geom->m_clothCount,
                                               geom->m_lightningCount, geom->m_streakSystemCount };
    u32 first = 0;
    for (u32 k = 0; k < kind; ++k)
        first += counts[k];
    return first;
}

u32 ModelSubmodelCount (const ModelFileData * geom) {
    return ModelSubmodelFirst(geom, MODEL_SUBMODEL_KINDS);
}
