// ModelHeaderFx: the header's effect blocks (clouds and their emitters, streak systems and streaks, lightning systems) read into the geometry's runtime records.
#include "Engine/Model/ModelChunkInt.h"
#include "Engine/Model/ModelHeaderInt.h"
#include "Engine/Model/ModelInt.h"

// The words of the blocks the runtime reads. The header walk has already
// placed every block and checked its counts against the chunk; the values
// themselves are checked by the geometry's validation, as for any model.
enum : u32 {
    // Cloud, 88 bytes.
    CLOUD_FLAGS        = 0,
    CLOUD_TRANSFORM    = 4,
    CLOUD_MATERIAL     = 8,
    CLOUD_SCALE        = 12,
    CLOUD_FORCE        = 16,
    CLOUD_ACCELERATION = 28,
    CLOUD_DRAG         = 40,
    CLOUD_LIFETIME     = 44,
    CLOUD_SCALE_ANIM   = 52,
    CLOUD_FLIPBOOK     = 56,
    CLOUD_FLIPBOOK_FPS = 72,
    CLOUD_BYTES        = 88,
    // Emitter, 80 bytes; its action point is the byte at 16.
    EMIT_SHAPE         = 0,
    EMIT_PERIOD        = 4,
    EMIT_SPREAD        = 8,
    EMIT_POINT         = 16,
    EMIT_VELOCITY      = 20,
    EMIT_INHERIT       = 32,
    EMIT_RADIAL        = 40,
    EMIT_RANDOM_SPEED  = 48,
    EMIT_MASS          = 56,
    EMIT_BYTES         = 80,
    // Streak system, 16 bytes, then the streaks, 84 bytes each.
    STREAK_SYS_MATERIAL  = 0,
    STREAK_SYS_TRANSFORM = 8,
    STREAK_SYS_BYTES     = 16,
    STREAK_SYSTEM        = 0,
    STREAK_POINT         = 4,
    STREAK_FLAGS         = 8,
    STREAK_COLOUR_TRACK  = 12,
    STREAK_ENDS          = 16,
    STREAK_LIFETIME      = 40,
    STREAK_PERIOD        = 44,
    STREAK_TEXTURE_SCALE = 48,
    STREAK_BYTES         = 84,
    // Lightning system, 48 bytes; its flags word keeps the graphics flags
    // in its upper half. Then the sources (24 bytes) and targets (16 bytes).
    BOLT_MATERIAL      = 0,
    BOLT_FLAGS         = 4,
    BOLT_LIFETIME      = 8,
    BOLT_REJITTER      = 16,
    BOLT_SEGMENTS      = 20,
    BOLT_SCROLL        = 24,
    BOLT_REPEAT        = 28,
    BOLT_HALF_WIDTH    = 32,
    BOLT_JITTER        = 36,
    BOLT_SOURCES       = 40,
    BOLT_TARGETS       = 44,
    BOLT_BYTES         = 48,
    END_POINT          = 0,
    END_KIND           = 4,
    SOURCE_PERIOD      = 8,
    SOURCE_SPREAD      = 12,
    SOURCE_TARGET_MASK = 20,
    SOURCE_BYTES       = 24,
    TARGET_SPREAD      = 8,
    TARGET_BYTES       = 16,
};

static Vec3 ReadVec (const u8 * p) {
    return Vec3 { ModelHdrF32(p), ModelHdrF32(p + 4), ModelHdrF32(p + 8) };
}

static void ReadPair (const u8 * p, float pair[2]) {
    pair[0] = ModelHdrF32(p);
    pair[1] = ModelHdrF32(p + 4);
}

static void ReadClouds (ModelHdrParse * p) {
    const ModelHeaderInfo * info = p->info;
    ModelCloudRec * clouds = (ModelCloudRec *)ModelHdrAlloc(p, (u64)info->cloudCount * sizeof(ModelCloudRec));
    for (u32 i = 0; i < info->cloudCount; ++i) {
        const u8 *      r = (const u8 *)info->cloudBlock + (u64)CLOUD_BYTES * i;
        ModelCloudRec & c = clouds[i];
        c.flags         = ModelChunkU32(r + CLOUD_FLAGS);
        c.transformSlot = (i32)ModelChunkU32(r + CLOUD_TRANSFORM);
        c.material      = ModelChunkU32(r + CLOUD_MATERIAL);
        c.scale         = ModelHdrF32(r + CLOUD_SCALE);
        c.force         = ReadVec(r + CLOUD_FORCE);
        c.acceleration  = ReadVec(r + CLOUD_ACCELERATION);
        c.drag          = ModelHdrF32(r + CLOUD_DRAG);
        ReadPair(r + CLOUD_LIFETIME, c.lifetime);
        c.scaleAnim     = ModelChunkU32(r + CLOUD_SCALE_ANIM);
        for (u32 k = 0; k < 4; ++k)
            c.flipbook[k] = ModelChunkU32(r + CLOUD_FLIPBOOK + 4 * k);
        c.flipbookFps = ModelHdrF32(r + CLOUD_FLIPBOOK_FPS);
    }
    // Only the emitters the clouds use: the others belong to no cloud.
    ModelEmitterRec * emitters = (ModelEmitterRec *)ModelHdrAlloc(p, (u64)info->emitterUsed * sizeof(ModelEmitterRec));
    for (u32 i = 0; i < info->emitterUsed; ++i) {
        const u8 *        r = (const u8 *)info->emitterBlock + (u64)EMIT_BYTES * i;
        ModelEmitterRec & e = emitters[i];
        e.cloud       = info->emitterCloud[i];
        e.attachPoint = r[EMIT_POINT];
        e.shape       = ModelChunkU32(r + EMIT_SHAPE);
        e.period      = ModelHdrF32(r + EMIT_PERIOD);
        ReadPair(r + EMIT_SPREAD, e.spread);
        e.velocity = ReadVec(r + EMIT_VELOCITY);
        ReadPair(r + EMIT_INHERIT, e.inherit);
        ReadPair(r + EMIT_RADIAL, e.radial);
        ReadPair(r + EMIT_RANDOM_SPEED, e.randomSpeed);
        ReadPair(r + EMIT_MASS, e.mass);
    }
    p->geom->m_cloudCount   = info->cloudCount;
    p->geom->m_clouds       = clouds;
    p->geom->m_emitterCount = info->emitterUsed;
    p->geom->m_emitters     = emitters;
}

static void ReadStreaks (ModelHdrParse * p) {
    const ModelHeaderInfo * info    = p->info;
    const u8 *              block   = (const u8 *)info->streakBlock;
    ModelStreakRec *        systems = (ModelStreakRec *)ModelHdrAlloc(p, (u64)info->streakSystemCount * sizeof(ModelStreakRec));
    for (u32 i = 0; i < info->streakSystemCount; ++i) {
        const u8 * r             = block + (u64)STREAK_SYS_BYTES * i;
        systems[i].material      = ModelChunkU32(r + STREAK_SYS_MATERIAL);
        systems[i].transformSlot = (i32)ModelChunkU32(r + STREAK_SYS_TRANSFORM);
    }
    const u8 *              records = block + (u64)STREAK_SYS_BYTES * info->streakSystemCount;
    ModelStreakEmitterRec * streaks =
        (ModelStreakEmitterRec *)ModelHdrAlloc(p, (u64)info->streakRecordCount * sizeof(ModelStreakEmitterRec));
    for (u32 i = 0; i < info->streakRecordCount; ++i) {
        const u8 *              r = records + (u64)STREAK_BYTES * i;
        ModelStreakEmitterRec & s = streaks[i];
        s.system       = ModelChunkU32(r + STREAK_SYSTEM);
        s.attachPoint  = ModelChunkU32(r + STREAK_POINT);
        s.flags        = ModelChunkU32(r + STREAK_FLAGS);
        s.colourTrack  = ModelChunkU32(r + STREAK_COLOUR_TRACK);
        s.ends[0]      = ReadVec(r + STREAK_ENDS);
        s.ends[1]      = ReadVec(r + STREAK_ENDS + 12);
        s.lifeTime     = ModelHdrF32(r + STREAK_LIFETIME);
        s.period       = ModelHdrF32(r + STREAK_PERIOD);
        s.textureScale = ModelHdrF32(r + STREAK_TEXTURE_SCALE);
    }
    p->geom->m_streakSystemCount = info->streakSystemCount;
    p->geom->m_streakSystems     = systems;
    p->geom->m_streakCount       = info->streakRecordCount;
    p->geom->m_streakEmitters    = streaks;
}

static void ReadEnd (const u8 * r, bool source, ModelLightningEnd * end) {
    end->attachPoint = ModelChunkU32(r + END_POINT);
    end->kind        = ModelChunkU32(r + END_KIND);
    if (source) {
        end->period = ModelHdrF32(r + SOURCE_PERIOD);
        ReadPair(r + SOURCE_SPREAD, end->spread);
        end->targetMask = ModelChunkU32(r + SOURCE_TARGET_MASK);
    }
    else
        ReadPair(r + TARGET_SPREAD, end->spread);
}

static void ReadLightnings (ModelHdrParse * p) {
    const ModelHeaderInfo * info    = p->info;
    const u8 *              systems = (const u8 *)info->lightningBlock;
    const u8 *              sources = systems + (u64)BOLT_BYTES * info->lightningCount;
    const u8 *              targets = sources + (u64)SOURCE_BYTES * info->lightningSourceCount;
    ModelLightningRec *     bolts   = (ModelLightningRec *)ModelHdrAlloc(p, (u64)info->lightningCount * sizeof(ModelLightningRec));
    ModelLightningEnd *     ends    = (ModelLightningEnd *)ModelHdrAlloc(
        p, ((u64)info->lightningSourceCount + info->lightningTargetCount) * sizeof(ModelLightningEnd));
    ModelLightningEnd * sourceEnds = ends;
    ModelLightningEnd * targetEnds = ends + info->lightningSourceCount;
    // The walk summed these counts into the block's sizes, so the systems'
    // shares stay inside their arrays.
    u32 source = 0, target = 0;
    for (u32 i = 0; i < info->lightningCount; ++i) {
        const u8 *          r     = systems + (u64)BOLT_BYTES * i;
        ModelLightningRec & l     = bolts[i];
        const u32           flags = ModelChunkU32(r + BOLT_FLAGS);
        l.material     = ModelChunkU32(r + BOLT_MATERIAL);
        l.flags        = flags & 0xffff;
        l.grFlags      = flags >> 16;
        ReadPair(r + BOLT_LIFETIME, l.lifetime);
        l.rejitterRate = ModelHdrF32(r + BOLT_REJITTER);
        l.segments     = ModelChunkU32(r + BOLT_SEGMENTS);
        l.scrollRate   = ModelHdrF32(r + BOLT_SCROLL);
        l.repeatLength = ModelHdrF32(r + BOLT_REPEAT);
        l.halfWidth    = ModelHdrF32(r + BOLT_HALF_WIDTH);
        l.jitter       = ModelHdrF32(r + BOLT_JITTER);
        l.sourceCount  = ModelChunkU32(r + BOLT_SOURCES);
        l.targetCount  = ModelChunkU32(r + BOLT_TARGETS);
        l.sources      = sourceEnds + source;
        l.targets      = targetEnds + target;
        for (u32 k = 0; k < l.sourceCount; ++k, ++source)
            ReadEnd(sources + (u64)SOURCE_BYTES * source, true, &sourceEnds[source]);
        for (u32 k = 0; k < l.targetCount; ++k, ++target)
            ReadEnd(targets + (u64)TARGET_BYTES * target, false, &targetEnds[target]);
    }
    p->geom->m_lightningCount = info->lightningCount;
    p->geom->m_lightnings     = bolts;
}

void ModelHdrReadEffects (ModelHdrParse * p) {
    if (p->info->cloudCount)
        ReadClouds(p);
    if (p->info->streakSystemCount)
        ReadStreaks(p);
    if (p->info->lightningCount)
        ReadLightnings(p);
}
