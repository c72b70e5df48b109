// ModelHeaderChunk: the parser of a model file's expanded header chunk into the geometry record.
#include "Engine/Model/ModelChunkInt.h"
#include "Engine/Model/ModelHeaderInt.h"
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Mem.h"

#include <math.h>
#include <string.h>

// Offsets of the fixed head.
enum : u32 {
    HDR_HEAD_BYTES     = 84,
    HDR_VERSION        = 0,
    HDR_SECTIONS       = 8,
    HDR_SIGNATURE      = 12,
    HDR_VIS_SIGNATURE  = 16,
    HDR_LAYERED        = 24,
    HDR_BINARY         = 25,
    HDR_CONSTS         = 26,
    HDR_SHADERS        = 28,
    HDR_TEXTURES       = 29,
    HDR_UV_ANIMS       = 30,
    HDR_MTL_OPTION     = 32,
    HDR_CLASS_FLAGS    = 36,
    HDR_LIGHTS         = 48,
    HDR_STREAK_SYSTEMS = 49,
    HDR_STREAKS        = 50,
    HDR_CLOUD_BYTES    = 52,
    HDR_CLOUDS         = 56,
    HDR_EMITTERS       = 60,
    HDR_OB_ENTRIES     = 64,
    HDR_GEOSETS        = 68,
    HDR_VIS_TRACKS     = 72,
    HDR_COLLISIONS     = 76,
    HDR_LIGHT_ANIMS    = 80,
    HDR_LIGHTNINGS     = 82,
};

// Section flags.
enum : u32 {
    HDR_HAS_LIGHTS      = 0x2,
    HDR_HAS_CLOUDS      = 0x4,
    HDR_HAS_GEOSETS     = 0x8,
    HDR_HAS_COLLISIONS  = 0x10,
    HDR_HAS_CLOTHS      = 0x20,
    HDR_HAS_LIGHT_ANIMS = 0x40,
    HDR_HAS_LIGHTNINGS  = 0x80,
    HDR_HAS_VIS_LISTS   = 0x100,
    HDR_HAS_STREAKS     = 0x200,
};

#define LIGHT_BYTES          28
#define LIGHT_ANIM_HEAD      24
#define LIGHTS_MAX           4
#define GEOSETS_MAX          254
#define GEOSET_HEAD_BYTES    36
#define LIGHTNING_BYTES      48
#define LIGHTNING_SRC_BYTES  24
#define LIGHTNING_TGT_BYTES  16
#define STREAK_SYSTEM_BYTES  16
#define STREAK_BYTES         84
#define STREAK_SYSTEMS_MAX   32
#define CLOUD_BYTES          88
#define EMITTER_BYTES        80
#define OB_ENTRY_BYTES       20
#define EMITTER_BYTE_LIMIT   256     // clouds, and emitters of one cloud
#define TICKS_PER_SECOND     100000.0

//============================================================================
// Helpers
//============================================================================
float ModelHdrF32 (const u8 * p) {
    u32   w = ModelChunkU32(p);
    float f;
    memcpy(&f, &w, 4);
    return f;
}

void * ModelHdrAlloc (ModelHdrParse * p, u64 bytes) {
    void * block = MemAlloc((size_t)(bytes ? bytes : 1), MEM_ZERO, __FILE__, __LINE__);
    p->store->blocks.Add(block);
    return block;
}

void * ModelHdrCopy (ModelHdrParse * p, const void * from, u64 bytes) {
    void * block = ModelHdrAlloc(p, bytes);
    if (bytes)
        memcpy(block, from, (size_t)bytes);
    return block;
}

// Whether count records of at least minBytes each can still follow: no
// storage is sized by a count before the bytes behind it are known to be there.
static bool Room (const ModelHdrParse * p, u64 count, u64 minBytes) {
    return count * minBytes <= (u64)(p->c.size - p->c.at);
}

// A transform index of a streak system or cloud: -1 is unbound and counts
// as transform 1 (the root flag); below -1 is refused.
static bool NoteTransform (ModelHdrParse * p, i32 index) {
    if (index < -1)
        return false;
    if (index == -1) {
        p->geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM;
        if (p->info->transformCount < 1)
            p->info->transformCount = 1;
        return true;
    }
    if ((u32)index + 1 > p->info->transformCount)
        p->info->transformCount = (u32)index + 1;
    return true;
}

// Seconds to ticks of 1/100000 s, truncated; false for a time the ticks cannot hold.
static bool Ticks (float seconds, i32 * ticks) {
    const double t = (double)seconds * TICKS_PER_SECOND;
    if (!(t >= 0.0) || t > 2147483647.0)
        return false;
    *ticks = (i32)t;
    return true;
}

//============================================================================
// Lights
//============================================================================
static bool ReadLights (ModelHdrParse * p, u32 count) {
    if (count > LIGHTS_MAX)
        return false;
    const u8 * lights = ModelChunkTake(&p->c, count, LIGHT_BYTES);
    if (!lights)
        return false;
    static_assert(sizeof(ModelLightRec) == LIGHT_BYTES, "lights are kept whole");
    p->geom->m_lightCount = count;
    p->geom->m_lights     = (const ModelLightRec *)ModelHdrCopy(p, lights, (u64)count * LIGHT_BYTES);
    return true;
}

// A float track of count keys: times turned into ticks, values as they stand.
static bool FloatTrack (ModelHdrParse * p, u32 count, u32 valueBytes, ModelKeyTrack * track) {
    const u8 * times  = ModelChunkTake(&p->c, count, 4);
    const u8 * values = times ? ModelChunkTake(&p->c, count, valueBytes) : nullptr;
    if (!values)
        return false;
    i32 * ticks = (i32 *)ModelHdrAlloc(p, (u64)count * 4);
    for (u32 k = 0; k < count; ++k)
        if (!Ticks(ModelHdrF32(times + 4 * k), &ticks[k]))
            return false;
    track->keyCount = count;
    track->times    = ticks;
    if (valueBytes == 3) {
        // Colours are kept a word a key: the three bytes and a pad.
        u8 * colours = (u8 *)ModelHdrAlloc(p, (u64)count * 4);
        for (u32 k = 0; k < count; ++k)
            memcpy(colours + 4 * k, values + 3 * k, 3);
        track->values = colours;
    }
    else
        track->values = ModelHdrCopy(p, values, (u64)count * valueBytes);
    return true;
}

static bool ReadLightAnims (ModelHdrParse * p, u32 count) {
    if (!count)
        return true;
    if (!Room(p, count, LIGHT_ANIM_HEAD))
        return false;
    ModelLightAnim * anims = (ModelLightAnim *)ModelHdrAlloc(p, (u64)count * sizeof(ModelLightAnim));
    for (u32 i = 0; i < count; ++i) {
        const u8 * head = ModelChunkTake(&p->c, 1, LIGHT_ANIM_HEAD);
        if (!head)
            return false;
        // Light ids count from 1 and name a light of this header.
        const u32 lightId = ModelChunkU32(head);
        if (!lightId || lightId > p->geom->m_lightCount)
            return false;
        anims[i].lightId = lightId;
        if (!FloatTrack(p, ModelChunkU32(head + 8), 3, &anims[i].colour) ||
            !FloatTrack(p, ModelChunkU32(head + 12), 4, &anims[i].intensity) ||
            !FloatTrack(p, ModelChunkU32(head + 16), 4, &anims[i].rangeStart) ||
            !FloatTrack(p, ModelChunkU32(head + 20), 4, &anims[i].rangeEnd))
            return false;
    }
    p->geom->m_lightAnimCount = count;
    p->geom->m_lightAnims     = anims;
    return true;
}

//============================================================================
// Lightning systems, streak systems, visibility lists
//============================================================================
static bool ReadLightnings (ModelHdrParse * p, u32 count) {
    const u32  start   = p->c.at;
    const u8 * systems = ModelChunkTake(&p->c, count, LIGHTNING_BYTES);
    if (!systems)
        return false;
    u64 sources = 0, targets = 0;
    for (u32 i = 0; i < count; ++i) {
        sources += ModelChunkU32(systems + LIGHTNING_BYTES * i + 40);
        targets += ModelChunkU32(systems + LIGHTNING_BYTES * i + 44);
    }
    if (!sources || !targets)
        return false;
    if (!ModelChunkTake(&p->c, sources, LIGHTNING_SRC_BYTES) || !ModelChunkTake(&p->c, targets, LIGHTNING_TGT_BYTES))
        return false;
    p->info->lightningCount       = count;
    p->info->lightningSourceCount = (u32)sources;
    p->info->lightningTargetCount = (u32)targets;
    p->info->lightningBlock       = ModelHdrCopy(p, p->c.base + start, p->c.at - start);
    p->geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM;
    return true;
}

static bool ReadStreaks (ModelHdrParse * p, u32 systemCount, u32 recordCount) {
    if (!systemCount || systemCount > STREAK_SYSTEMS_MAX || !recordCount)
        return false;
    const u32  start   = p->c.at;
    const u8 * systems = ModelChunkTake(&p->c, systemCount, STREAK_SYSTEM_BYTES);
    if (!systems || !ModelChunkTake(&p->c, recordCount, STREAK_BYTES))
        return false;
    for (u32 i = 0; i < systemCount; ++i)
        if (!NoteTransform(p, (i32)ModelChunkU32(systems + STREAK_SYSTEM_BYTES * i + 8)))
            return false;
    p->info->streakSystemCount = systemCount;
    p->info->streakRecordCount = recordCount;
    p->info->streakBlock       = ModelHdrCopy(p, p->c.base + start, p->c.at - start);
    return true;
}

static bool ReadVisLists (ModelHdrParse * p, u32 count) {
    if (!count)
        return true;
    if (!Room(p, count, 4))
        return false;
    ModelVisList * lists = (ModelVisList *)ModelHdrAlloc(p, (u64)count * sizeof(ModelVisList));
    for (u32 i = 0; i < count; ++i) {
        const u8 * n       = ModelChunkTake(&p->c, 1, 4);
        const u8 * objects = n ? ModelChunkTake(&p->c, ModelChunkU32(n), 8) : nullptr;
        if (!objects)
            return false;
        lists[i].count   = ModelChunkU32(n);
        lists[i].objects = (const ModelVisObject *)ModelHdrCopy(p, objects, 8ull * lists[i].count);
    }
    p->geom->m_visListCount = count;
    p->geom->m_visLists     = lists;
    return true;
}

//============================================================================
// Geosets and collision meshes
//============================================================================
// Every index of every level is checked on each load: the highest is kept
// without an exit per index, so that the loop runs many indices a step.
static bool IndicesBelow (const u8 * indices, u32 count, u32 limit) {
    u32 highest = 0;
    for (u32 i = 0; i < count; ++i) {
        const u32 index = ModelChunkU16(indices + 2 * i);
        highest         = index > highest ? index : highest;
    }
    return !count || highest < limit;
}

static bool ReadGeoset (ModelHdrParse * p, ModelMeshPart * part, ModelMeshGeometry * g, u32 * seamCount,
                        const ModelSeam ** seams) {
    const u8 * head = ModelChunkTake(&p->c, 1, GEOSET_HEAD_BYTES);
    if (!head)
        return false;
    const u32 counts[3]      = { ModelChunkU32(head + 4), ModelChunkU32(head + 8), ModelChunkU32(head + 12) };
    const u32 vertexCount    = ModelChunkU32(head + 16);
    const u32 modelFvf       = ModelChunkU32(head + 20);
    const u32 groupCount     = ModelChunkU32(head + 24);
    const u32 transformCount = ModelChunkU32(head + 28);
    const u32 seamTotal      = ModelChunkU32(head + 32);
    if (!counts[0] || !vertexCount || !groupCount || !transformCount)
        return false;
    // Only the model word's own bits: anything above them would read as
    // further texture sets of the graphics word.
    if (modelFvf > 0xffff)
        return false;
    const GrFvf fvf        = MdlFvfToGrFvf(modelFvf);
    const u32   vertexSize = GrFvfGetVertexSize(fvf);
    if (!(fvf & GR_FVF_POSITION))
        return false;

    // A level with the previous level's count shares its list.
    const u16 * lists[3] = {};
    for (u32 level = 0; level < 3; ++level) {
        if (level && counts[level] == counts[level - 1]) {
            lists[level] = lists[level - 1];
            continue;
        }
        const u8 * indices = ModelChunkTake(&p->c, counts[level], 2);
        if (!indices || !IndicesBelow(indices, counts[level], vertexCount))
            return false;
        lists[level] = (const u16 *)ModelHdrCopy(p, indices, 2ull * counts[level]);
    }
    const u8 * vertices        = ModelChunkTake(&p->c, vertexCount, vertexSize);
    const u8 * groupTransforms = vertices ? ModelChunkTake(&p->c, groupCount, 4) : nullptr;
    const u8 * transforms      = groupTransforms ? ModelChunkTake(&p->c, transformCount, 4) : nullptr;
    const u8 * seamRecords     = transforms ? ModelChunkTake(&p->c, seamTotal, 12) : nullptr;
    if (!seamRecords)
        return false;
    // The groups share the transform list out among themselves exactly.
    u64 sum = 0;
    for (u32 i = 0; i < groupCount; ++i)
        sum += ModelChunkU32(groupTransforms + 4 * i);
    if (sum != transformCount)
        return false;
    for (u32 i = 0; i < transformCount; ++i) {
        const u32 index = ModelChunkU32(transforms + 4 * i);
        if (index == 0xffffffffu)
            return false;
        if (index + 1 > p->info->transformCount)
            p->info->transformCount = index + 1;
    }
    for (u32 i = 0; i < seamTotal; ++i)
        if (ModelChunkU32(seamRecords + 12 * i) >= vertexCount)
            return false;

    g->vertexCount          = vertexCount;
    g->vertexFvf            = fvf;
    g->vertices             = ModelHdrCopy(p, vertices, (u64)vertexCount * vertexSize);
    g->indices[0]           = lists[0];
    g->indices[1]           = lists[1];
    g->indices[2]           = lists[2];
    g->groupCount           = groupCount;
    g->groupTransformCounts = (const u32 *)ModelHdrCopy(p, groupTransforms, 4ull * groupCount);
    g->transformIndexCount  = transformCount;
    g->transformIndices     = (const u32 *)ModelHdrCopy(p, transforms, 4ull * transformCount);
    part->geoset            = g;
    part->material          = ModelChunkU16(head);
    part->reserved          = ModelChunkU16(head + 2);
    part->indexCounts[0]    = counts[0];
    part->indexCounts[1]    = counts[1];
    part->indexCounts[2]    = counts[2];
    *seamCount              = seamTotal;
    *seams                  = (const ModelSeam *)ModelHdrCopy(p, seamRecords, 12ull * seamTotal);
    return true;
}

static bool ReadGeosets (ModelHdrParse * p, u32 count) {
    if (count > GEOSETS_MAX)
        return false;
    ModelMeshPart *     parts      = (ModelMeshPart *)ModelHdrAlloc(p, (u64)count * sizeof(ModelMeshPart));
    ModelMeshGeometry * geometry   = (ModelMeshGeometry *)ModelHdrAlloc(p, (u64)count * sizeof(ModelMeshGeometry));
    u32 *               seamCounts = (u32 *)ModelHdrAlloc(p, (u64)count * 4);
    const ModelSeam **  seams      = (const ModelSeam **)ModelHdrAlloc(p, (u64)count * sizeof(ModelSeam *));
    for (u32 i = 0; i < count; ++i)
        if (!ReadGeoset(p, &parts[i], &geometry[i], &seamCounts[i], &seams[i]))
            return false;
    p->geom->m_meshPartCount   = count;
    p->geom->m_meshParts       = parts;
    p->info->geosetSeamCounts = seamCounts;
    p->info->geosetSeams      = seams;
    return true;
}

static bool ReadCollisions (ModelHdrParse * p, u32 count) {
    if (!count)
        return true;
    if (!Room(p, count, 8))
        return false;
    const u32             start  = p->c.at;
    ModelCollisionLayer * layers = (ModelCollisionLayer *)ModelHdrAlloc(p, (u64)count * sizeof(ModelCollisionLayer));
    for (u32 i = 0; i < count; ++i) {
        const u8 * head = ModelChunkTake(&p->c, 1, 8);
        if (!head)
            return false;
        const u32  indexCount  = ModelChunkU32(head);
        const u32  vertexCount = ModelChunkU32(head + 4);
        if (!indexCount || !vertexCount)
            return false;
        const u8 * indices  = ModelChunkTake(&p->c, indexCount, 2);
        const u8 * vertices = indices ? ModelChunkTake(&p->c, vertexCount, 12) : nullptr;
        if (!vertices || !IndicesBelow(indices, indexCount, vertexCount))
            return false;
        layers[i].indexCount  = indexCount;
        layers[i].indices     = (const u16 *)ModelHdrCopy(p, indices, 2ull * indexCount);
        layers[i].vertexCount = vertexCount;
        layers[i].vertices    = (const Vec3 *)ModelHdrCopy(p, vertices, 12ull * vertexCount);
    }
    p->geom->m_collisionCount  = count;
    p->geom->m_collisionLayers = layers;
    p->info->collisionBlock    = ModelHdrCopy(p, p->c.base + start, p->c.at - start);
    p->info->collisionBytes    = p->c.at - start;
    return true;
}

//============================================================================
// Clouds
//============================================================================
static bool ReadClouds (ModelHdrParse * p, u32 bytes, u32 clouds, u32 emitters, u32 obEntries) {
    if (!bytes)
        return true;
    // Each emitter names its cloud and its rank in it with a byte.
    if (!clouds || !emitters || clouds > EMITTER_BYTE_LIMIT)
        return false;
    const u64 expect = (u64)CLOUD_BYTES * clouds + (u64)EMITTER_BYTES * emitters + (u64)(OB_ENTRY_BYTES + 4) * obEntries;
    if (expect != bytes)
        return false;
    const u8 * cloudRecs   = ModelChunkTake(&p->c, clouds, CLOUD_BYTES);
    const u8 * emitterRecs = cloudRecs ? ModelChunkTake(&p->c, emitters, EMITTER_BYTES) : nullptr;
    const u8 * obRecs      = emitterRecs ? ModelChunkTake(&p->c, obEntries, OB_ENTRY_BYTES) : nullptr;
    const u8 * obTypes     = obRecs ? ModelChunkTake(&p->c, obEntries, 4) : nullptr;
    if (!obTypes)
        return false;

    // Clouds take the emitters one after the other in file order.
    const u32 materials = p->geom->m_layeredMtlCount + p->geom->m_binaryMtlCount;
    u8 *      ofCloud   = (u8 *)ModelHdrAlloc(p, emitters);
    u64       used      = 0;
    for (u32 i = 0; i < clouds; ++i) {
        const u8 * cloud = cloudRecs + CLOUD_BYTES * i;
        if (!NoteTransform(p, (i32)ModelChunkU32(cloud + 4)))
            return false;
        if (ModelChunkU32(cloud + 8) >= materials)
            return false;
        const u32 uses = ModelChunkU32(cloud + 80);
        if (used + uses > emitters || uses > EMITTER_BYTE_LIMIT)
            return false;
        for (u32 e = 0; e < uses; ++e)
            ofCloud[used + e] = (u8)i;
        used += uses;
    }

    // The used emitters in action point order (a stable order for equal
    // points), each with its cloud and its rank within it.
    u32 * order = (u32 *)ModelHdrAlloc(p, 4ull * emitters);
    for (u32 e = 0; e < emitters; ++e)
        order[e] = e;
    for (u32 i = 1; i < (u32)used; ++i) {
        const u32 moving = order[i];
        const u8  key    = emitterRecs[EMITTER_BYTES * moving + 16];
        u32       j      = i;
        for (; j > 0 && emitterRecs[EMITTER_BYTES * order[j - 1] + 16] > key; --j)
            order[j] = order[j - 1];
        order[j] = moving;
    }
    u8 * sorted = (u8 *)ModelHdrAlloc(p, (u64)EMITTER_BYTES * emitters);
    u8 * cloud  = (u8 *)ModelHdrAlloc(p, emitters);
    u8 * rank   = (u8 *)ModelHdrAlloc(p, emitters);
    u32 * ranks = (u32 *)ModelHdrAlloc(p, 4ull * clouds);
    for (u32 e = 0; e < emitters; ++e) {
        memcpy(sorted + EMITTER_BYTES * e, emitterRecs + EMITTER_BYTES * order[e], EMITTER_BYTES);
        if (e < used) {
            cloud[e] = ofCloud[order[e]];
            rank[e]  = (u8)ranks[cloud[e]]++;
        }
    }

    u32 * types = (u32 *)ModelHdrAlloc(p, 4ull * obEntries);
    for (u32 i = 0; i < obEntries; ++i) {
        const u32 type = ModelChunkU32(obTypes + 4 * i);
        types[i]       = type <= 3 ? type : 0;
    }

    // Every cloud's material draws as a particle material.
    for (u32 i = 0; i < clouds; ++i)
        ModelHdrMarkCloudMaterial(p, ModelChunkU32(cloudRecs + CLOUD_BYTES * i + 8));

    p->info->cloudCount   = clouds;
    p->info->emitterCount = emitters;
    p->info->cloudBlock   = ModelHdrCopy(p, cloudRecs, (u64)CLOUD_BYTES * clouds);
    p->info->emitterUsed  = (u32)used;
    p->info->emitterBlock = sorted;
    p->info->emitterCloud = cloud;
    p->info->emitterRank  = rank;
    p->info->obEntryCount = obEntries;
    p->info->obEntries    = ModelHdrCopy(p, obRecs, (u64)OB_ENTRY_BYTES * obEntries);
    p->info->obTypes      = types;
    return true;
}

//============================================================================
// The chunk
//============================================================================
u32 ModelHeaderParse (const void * chunk, unsigned bytes, const ModelHeaderLists & lists, ModelFileData * geom,
                      ModelHeaderInfo * info, ModelChunkStore * store) {
    *info        = ModelHeaderInfo();
    const u8 * h = (const u8 *)chunk;
    if (!chunk || bytes <= 3 || ModelChunkU32(h + HDR_VERSION) != MDL_CHUNK_VERSION)
        return MDL_PARSE_VERSION;
    if (bytes < HDR_HEAD_BYTES)
        return MDL_PARSE_SHORT_HEAD;

    ModelHdrParse p;
    p.c     = ModelChunkCursor { h, bytes, HDR_HEAD_BYTES };
    p.store = store;
    p.geom  = geom;
    p.info  = info;
    p.lists = lists;

    const u32 sections   = ModelChunkU32(h + HDR_SECTIONS);
    const u32 classFlags = ModelChunkU32(h + HDR_CLASS_FLAGS);
    info->skelSignature  = ModelChunkU32(h + HDR_SIGNATURE);
    info->visSignature   = ModelChunkU32(h + HDR_VIS_SIGNATURE);
    info->classFlags     = classFlags;
    geom->m_fileFlags    = classFlags;

    ModelHdrMtlCounts mtl;
    mtl.layered   = h[HDR_LAYERED];
    mtl.binary    = h[HDR_BINARY];
    mtl.consts    = ModelChunkU16(h + HDR_CONSTS);
    mtl.shaders   = h[HDR_SHADERS];
    mtl.textures  = h[HDR_TEXTURES];
    mtl.uvAnims   = ModelChunkU16(h + HDR_UV_ANIMS);
    mtl.option    = ModelChunkU32(h + HDR_MTL_OPTION);
    if (mtl.layered == 255 || mtl.binary == 255 || mtl.consts >= 256 || mtl.shaders >= 128 || mtl.uvAnims >= 256 ||
        mtl.option > 7)
        return MDL_PARSE_MATERIALS;

    if ((sections & HDR_HAS_LIGHTS) && !ReadLights(&p, h[HDR_LIGHTS]))
        return MDL_PARSE_LIGHTS;
    if ((sections & HDR_HAS_LIGHT_ANIMS) && !ReadLightAnims(&p, ModelChunkU16(h + HDR_LIGHT_ANIMS)))
        return MDL_PARSE_LIGHTS;
    if (!ModelHdrReadLayered(&p, mtl))
        return MDL_PARSE_MATERIALS;
    if (!ModelHdrReadBinary(&p, mtl))
        return MDL_PARSE_MATERIALS;
    if ((sections & HDR_HAS_CLOTHS) && !ModelHdrReadCloths(&p))
        return MDL_PARSE_CLOTHS;
    if ((sections & HDR_HAS_LIGHTNINGS) && !ReadLightnings(&p, ModelChunkU16(h + HDR_LIGHTNINGS)))
        return MDL_PARSE_LIGHTNING;
    if ((sections & HDR_HAS_GEOSETS) && !ReadGeosets(&p, ModelChunkU32(h + HDR_GEOSETS)))
        return MDL_PARSE_GEOSETS;
    if (!(sections & HDR_HAS_GEOSETS) && ModelChunkU32(h + HDR_GEOSETS) > GEOSETS_MAX)
        return MDL_PARSE_GEOSETS;
    if ((sections & HDR_HAS_COLLISIONS) && !ReadCollisions(&p, ModelChunkU16(h + HDR_COLLISIONS)))
        return MDL_PARSE_GEOSETS;
    // Section 0x400 has no reader: a header that carries one fails the
    // size check below.
    if ((sections & HDR_HAS_STREAKS) && !ReadStreaks(&p, h[HDR_STREAK_SYSTEMS], h[HDR_STREAKS]))
        return MDL_PARSE_STREAKS;
    if ((sections & HDR_HAS_VIS_LISTS) && !ReadVisLists(&p, ModelChunkU32(h + HDR_VIS_TRACKS)))
        return MDL_PARSE_VIS_LISTS;
    if ((sections & HDR_HAS_CLOUDS) &&
        !ReadClouds(&p, ModelChunkU32(h + HDR_CLOUD_BYTES), ModelChunkU32(h + HDR_CLOUDS),
                    ModelChunkU32(h + HDR_EMITTERS), ModelChunkU32(h + HDR_OB_ENTRIES)))
        return MDL_PARSE_CLOUDS;
    if (p.c.at != bytes)
        return MDL_PARSE_SIZE;
    ModelHdrReadEffects(&p);

    u32 & flags = geom->m_geometryFlags;
    if (info->cloudCount || info->clothCount || info->lightningCount)
        flags |= MODEL_GEOMETRY_FLAG_ANIMATED;
    if (classFlags & 0x8000)
        flags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM;
    if (classFlags & 0x10000)
        flags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM;
    if (classFlags & 0x1000)
        flags |= MDL_GEOM_FLAG_CLASS_1000;
    return MDL_PARSE_OK;
}
