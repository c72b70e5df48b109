// ModelPlay: the advance of a model's playing sequences: looping, play once, timed blends, the cross-fade at a loop's seam, and the sounds and models their events start.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrTrans.h"

// A sequence longer than this cross-fades its last and first half of it.
#define MODEL_CROSSFADE_TICKS 20000
#define MODEL_SPAWN_AT_BUILD  0x7fffffff
// A file whose spawned model spawns in turn (itself, say) stops here.
#define MODEL_SPAWN_DEPTH_MAX 8

enum : u32 {
    MODEL_SOUND_EVENT_FLAGS      = 0x801,
    MODEL_SOUND_EVENT_FLAGS_2800 = 0x2801,
};

static u32 s_spawnDepth;

//============================================================================
// Events
//============================================================================
// The sound events of the sequence whose relative time is in [from, to).
static void FireSounds (CModel * model, const ModelSeqRec * seq, i64 from, i64 to) {
    const CModelSkel * skel = model->m_skel;
    if ((model->m_stateFlags & MODEL_STATE_NO_SOUNDS) || !skel->m_soundEventCount || from >= to)
        return;
    if (seq < skel->m_seqs || seq >= skel->m_seqs + skel->m_seqCount)
        return;
    const u32 seqIndex = (u32)(seq - skel->m_seqs);
    // The first event of the sequence; the validation pass checked the grouping.
    u32 lo = ModelLowerBound(skel->m_soundEventSeqs, skel->m_soundEventCount, seqIndex, [](u32 seqOf) { return seqOf; });
    const u32 flags = (model->m_stateFlags & MODEL_STATE_SOUND_2800) ? MODEL_SOUND_EVENT_FLAGS_2800
                                                                      : MODEL_SOUND_EVENT_FLAGS;
    for (u32 i = lo; i < skel->m_soundEventCount && skel->m_soundEventSeqs[i] == seqIndex; ++i) {
        const ModelSoundEvent & e = skel->m_soundEvents[i];
        if (e.time < from || e.time >= to)
            continue;
        const Vec3 local = { (float)e.position[0], (float)e.position[1], (float)e.position[2] };
        ModelSoundStart(model, skel->m_soundPaths[e.pathIndex], flags, local, e.distance, false);
    }
}

// Creates the model the event names and links it at its attach key.
static void FireSpawn (CModel * model, const ModelSpawnEvent & e, u32 linkFlags) {
    const CModelSkel * skel = model->m_skel;
    if (s_spawnDepth >= MODEL_SPAWN_DEPTH_MAX) {
        wchar_t * name = ModelDisplayName(skel);
        LogPrint(LOG_ERROR, "Model: '%S' spawns models more than %u deep", name, MODEL_SPAWN_DEPTH_MAX);
        MemFree(name);
        return;
    }
    wchar_t path[MODEL_PATH_CHARS];
    if (!ModelResolveFileName(model, skel->m_fileNames[e.fileIndex], path, arrsize(path)))
        return;
    // The build may use the world transform, which the evaluation has set
    // up for this model's pose.
    GrTransformPush(GR_TRANSFORM_WORLD);
    ++s_spawnDepth;
    HModel handle = ModelCreateSimple(path, model->m_position);
    --s_spawnDepth;
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    CModel * child = ModelFromHandle(handle);
    if (u32 key = child->m_skel->m_attachKey)
        ModelLinkObj(model, key, child, linkFlags);
    // The link keeps the model alive.
    HandleClose(handle);
}

// The spawn events of the sequence's skeleton (or lineage member) whose
// absolute time is in [from, to).
static void FireSpawns (CModel * model, const ModelSeqRec * seq, i64 from, i64 to) {
    const CModelSkel *     skel = model->m_skel;
    const ModelSpawnList * list = &skel->m_spawns;
    if (seq->owner)
        list = skel->m_lineageSpawns && seq->owner <= skel->m_lineageCount ? &skel->m_lineageSpawns[seq->owner - 1]
                                                                            : nullptr;
    if (!list || !list->count || from >= to)
        return;
    u32 lo = ModelLowerBound(list->events, list->count, from, [](const ModelSpawnEvent & e) { return (i64)e.time; });
    for (u32 i = lo; i < list->count && list->events[i].time < to; ++i)
        if (list->events[i].kind == MODEL_SPAWN_MODEL)
            FireSpawn(model, list->events[i],
                      list->events[i].time == MODEL_SPAWN_AT_BUILD ? 0u : (u32)MODEL_LINK_REMOVE_WHEN_DONE);
}

void ModelFireBuildSpawn (CModel * model) {
    const ModelSpawnList & list = model->m_skel->m_spawns;
    if (!(model->m_stateFlags & MODEL_STATE_READY) || !list.count)
        return;
    const ModelSpawnEvent & last = list.events[list.count - 1];
    if (last.time == MODEL_SPAWN_AT_BUILD && last.kind == MODEL_SPAWN_MODEL)
        FireSpawn(model, last, 0);
}

//============================================================================
// One play
//============================================================================
// Advances a play by ticks and fires the events it passes; false once it
// has nothing more to play.
static bool AdvancePlay (CModel * model, u32 flags, i32 * time, const ModelSeqRec * seq, i32 ticks) {
    if (!seq)
        return false;
    const i64 start = seq->startTime;
    const i64 end   = seq->endTime;
    if (flags & MODEL_PLAY_FROZEN)
        return start != end;
    const i64 old = *time;
    i64       now = old + ticks;
    if (start <= now && now < end) {
        *time = (i32)now;
        FireSounds(model, seq, old - start, now - start);
        FireSpawns(model, seq, old, now);
        return true;
    }
    if (start == end) {
        *time = (i32)start;
        return false;
    }
    if (flags & MODEL_PLAY_ONCE) {
        *time = (i32)end;
        if (old >= end)
            return false;
        FireSounds(model, seq, old - start, end - start);
        FireSpawns(model, seq, old, end);
        return true;
    }
    // A loop-start offset outside the sequence would leave nothing to loop
    // over: the whole sequence loops instead.
    i64 offset = seq->loopStart;
    if (offset < 0 || offset >= end - start)
        offset = 0;
    const i64 loop   = start + offset;
    const i64 length = end - loop;
    if (now >= end)
        now = loop + (now - loop) % length;
    else if (now < loop) {
        now = end - (end - now) % length;
        if (now == end)
            now = loop;
    }
    *time = (i32)now;
    FireSounds(model, seq, old - start, end - start);
    FireSounds(model, seq, offset, now - start);
    FireSpawns(model, seq, old, end);
    FireSpawns(model, seq, loop, now);
    return true;
}

static bool AdvanceMain (CModel * model, ModelSeqPlay * play, i32 ticks) {
    return AdvancePlay(model, play->flags, &play->time, play->seq, ticks);
}

//============================================================================
// Every play of the model
//============================================================================
// The blend play's weight from the ramps at elapsed e of blend time T.
static float Ramp (const CModel * model, i32 e) {
    const i32 T = model->m_blendTime;
    if (e < model->m_rampIn)
        return 1.0f - (float)(model->m_rampIn - e) / (float)model->m_rampIn;
    if (e > T - model->m_rampOut)
        return 1.0f - (float)(e + model->m_rampOut - T) / (float)model->m_rampOut;
    return 1.0f;
}

// The timed blend; false once it has ended (w is then 0).
static bool AdvanceBlend (CModel * model, i32 ticks, float * w) {
    const i64 elapsed = (i64)model->m_blendElapsed + ticks;
    if (elapsed > 0 && elapsed < model->m_blendTime) {
        model->m_blendElapsed = (i32)elapsed;
        // Nothing is blended in while no blend play has been started.
        *w = model->m_blendPlay.seq ? Ramp(model, model->m_blendElapsed) * model->m_blendRatio : 0.0f;
        if (AdvanceMain(model, &model->m_blendPlay, ticks))
            model->m_stateFlags |= MODEL_STATE_DIRTY;
        return true;
    }
    model->m_stateFlags &= ~MODEL_STATE_BLENDING;
    model->m_blendElapsed = 0;
    model->m_blendTime    = 0;
    *w                    = 0;
    return false;
}

// Near the seam of a long loop the other side of the seam is blended in,
// half and half at the seam itself.
static float LoopCrossFade (CModel * model) {
    const ModelSeqPlay & main = model->m_mainPlay;
    const ModelSeqRec *  seq  = main.seq;
    if (!seq || (main.flags & (MODEL_PLAY_NO_CROSSFADE | MODEL_PLAY_ONCE)) || seq->loopStart)
        return 0;
    const i64 start = seq->startTime, end = seq->endTime, t = main.time;
    if (end - start <= MODEL_CROSSFADE_TICKS)
        return 0;
    const i64 half = MODEL_CROSSFADE_TICKS / 2;
    if (t - start < half) {
        model->m_blendPlay      = ModelSeqPlay { main.flags, (i32)end, seq };
        model->m_blendRatio     = 0;
        return 0.5f - (float)(t - start) / MODEL_CROSSFADE_TICKS;
    }
    if (end - t < half) {
        model->m_blendPlay      = ModelSeqPlay { main.flags, (i32)start, seq };
        model->m_blendRatio     = 0;
        return 0.5f - (float)(end - t) / MODEL_CROSSFADE_TICKS;
    }
    return 0;
}

float ModelAdvanceSequences (CModel * model, i32 ticks) {
    if (AdvanceMain(model, &model->m_mainPlay, ticks))
        model->m_stateFlags |= MODEL_STATE_DIRTY;
    float w        = 0;
    bool  blending = false;
    if ((model->m_stateFlags & MODEL_STATE_BLENDING) || model->m_blendTime)
        blending = AdvanceBlend(model, ticks, &w);
    if (!blending)
        w = LoopCrossFade(model);
    unsigned kept = 0;
    for (unsigned i = 0; i < model->m_extraPlays.Count(); ++i) {
        ModelExtraPlay & play = model->m_extraPlays[i];
        if (!AdvancePlay(model, play.flags, &play.time, play.seq, ticks))
            continue;
        model->m_stateFlags |= MODEL_STATE_DIRTY;
        model->m_extraPlays[kept++] = play;
    }
    model->m_extraPlays.Trim(kept);
    return w;
}
