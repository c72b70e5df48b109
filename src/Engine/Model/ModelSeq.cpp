// ModelSeq: finding a skeleton's sequences by id, with the process-wide fallback ids; the main sequence, its cross-fade and timed blend, the linked models that follow it, and the layered sequences bound to a model's bones.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <math.h>

#define MODEL_SEQ_NO_FALLBACK 0xffffffffu
#define MODEL_SEQ_KEEP_TIME   0x10u
// A main sequence's fade-out when another replaces it: 0.2 s.
#define MODEL_SEQ_FADE_TICKS  20000
// Models linked at a point of this id keep their sequence when the parent's changes.
#define MODEL_SEQ_KEEP_KIND   36543u

namespace {

struct SeqFallback {
    u32 id;
    u32 fallback;
};

} // namespace

// Sorted by id; the first pair given for an id counts. Built once.
static TArray<SeqFallback> * s_fallback;

// Index of the first record whose id is at least id.
static u32 LowerBound (const CModelSkel * skel, u32 id) {
    return ModelLowerBound(skel->m_seqs, skel->m_seqCount, id, [](const ModelSeqRec & rec) { return rec.id; });
}

static const ModelSeqRec * FindExact (const CModelSkel * skel, u32 id) {
    u32 at = LowerBound(skel, id);
    return at < skel->m_seqCount && skel->m_seqs[at].id == id ? &skel->m_seqs[at] : nullptr;
}

static u32 FallbackOf (u32 id) {
    if (!s_fallback)
        return MODEL_SEQ_NO_FALLBACK;
    u32 lo = ModelLowerBound(s_fallback->Data(), s_fallback->Count(), id, [](const SeqFallback & pair) { return pair.id; });
    return lo < s_fallback->Count() && (*s_fallback)[lo].id == id ? (*s_fallback)[lo].fallback : MODEL_SEQ_NO_FALLBACK;
}

const ModelSeqRec * ModelSeqFind (CModel * model, u32 id) {
    const CModelSkel * skel = model->m_skel;
    if (!skel->m_seqCount)
        return nullptr;
    if (const ModelSeqRec * seq = FindExact(skel, id))
        return seq;
    // One step through the table: a fallback's own fallback is not followed.
    u32 fallback = FallbackOf(id);
    if (fallback != MODEL_SEQ_NO_FALLBACK)
        if (const ModelSeqRec * seq = FindExact(skel, fallback))
            return seq;
    return &skel->m_seqs[0];
}

void ModelSeqRange (CModel * model, u32 id, u32 * count, u32 * start) {
    const CModelSkel * skel = model->m_skel;
    u32                at   = LowerBound(skel, id);
    u32                end  = at;
    while (end < skel->m_seqCount && skel->m_seqs[end].id == id)
        ++end;
    *start = at;
    *count = end - at;
}

static float ClampPhase (float phase) {
    // NaN is taken as 0.
    return phase >= 1.0f ? 1.0f : phase > 0 ? phase : 0.0f;
}

// The deformer record of (id, variant) in the owner's sorted table.
static const ModelDeformerRec * FindDeformers (const ModelDeformerTable & table, u32 id, u32 variant) {
    u32 lo = ModelLowerBound(table.records, table.count, ((u64)id << 32) | variant,
                             [](const ModelDeformerRec & rec) { return ((u64)rec.seqId << 32) | rec.variant; });
    if (lo < table.count && table.records[lo].seqId == id && table.records[lo].variant == variant)
        return &table.records[lo];
    return nullptr;
}

// Stable, so entries of one bone keep the order they were started in.
static void SortByBone (TArray<ModelExtraPlay> * plays) {
    for (unsigned i = 1; i < plays->Count(); ++i) {
        ModelExtraPlay entry = (*plays)[i];
        unsigned       k     = i;
        for (; k > 0 && (*plays)[k - 1].deformer > entry.deformer; --k)
            (*plays)[k] = (*plays)[k - 1];
        (*plays)[k] = entry;
    }
}

u32 ModelSeqStart (CModel * model, const ModelSeqRec * seq, u32 variant, float phase, u32 flags) {
    const CModelSkel * skel = model->m_skel;
    if (!skel->m_seqCount)
        return 0;
    phase       = ClampPhase(phase);
    bool active = false;
    for (ModelExtraPlay & play : model->m_extraPlays) {
        if (play.seq != seq)
            continue;
        active     = true;
        play.flags = flags;
        if (!(flags & MODEL_SEQ_KEEP_TIME))
            play.time = seq->startTime;
    }
    if (active) {
        model->m_stateFlags |= MODEL_STATE_DIRTY;
        return flags;
    }
    // The owner index was checked against the lineage when the file was validated.
    const ModelDeformerTable & table = seq->owner ? skel->m_lineageDeformers[seq->owner - 1] : skel->m_deformers;
    const ModelDeformerRec *   rec   = FindDeformers(table, seq->id, variant);
    if (!rec) {
        wchar_t * name = ModelDisplayName(skel);
        LogPrint(LOG_DEBUG, "model %S has no deformers for sequence 0x%x:%d", name, seq->id, (int)variant);
        MemFree(name);
        return 0;
    }
    for (u32 i = 0; i < rec->count; ++i)
        model->m_extraPlays.Add(ModelExtraPlay { flags, seq->startTime, seq, rec->numbers[i] - 1, phase });
    SortByBone(&model->m_extraPlays);
    return flags;
}

void ModelSeqSetPhase (CModel * model, const ModelSeqRec * seq, float phase) {
    if (!model->m_skel->m_seqCount)
        return;
    phase            = ClampPhase(phase);
    const i64 length = (i64)seq->endTime - seq->startTime;
    for (ModelExtraPlay & play : model->m_extraPlays)
        if (play.seq == seq)
            play.time = (i32)(seq->startTime + (i64)((double)phase * (double)length));
}

void ModelSeqStop (CModel * model, const ModelSeqRec * seq) {
    unsigned kept = 0;
    for (unsigned i = 0; i < model->m_extraPlays.Count(); ++i)
        if (model->m_extraPlays[i].seq != seq)
            model->m_extraPlays[kept++] = model->m_extraPlays[i];
    model->m_extraPlays.Trim(kept);
}

//============================================================================
// The main sequence and the timed blend
//============================================================================
// A running blend's place on its ramps at elapsed e: up over the ramp-in,
// down over the ramp-out.
static float Envelope (const CModel * model, i32 e) {
    const i32 i = model->m_rampIn;
    const i32 b = model->m_blendTime;
    const i32 o = model->m_rampOut;
    if (e < i)
        return 1.0f - (float)(i - e) / (float)i;
    if ((i64)e > (i64)b - o)
        // Past the end of a blend without a ramp-out nothing is left of it.
        return o ? 1.0f - (float)((i64)e + o - b) / (float)o : 0.0f;
    return 1.0f;
}

static void PlayMain (CModel * model, const ModelSeqRec * seq, u32 flags);

// The linked models that follow this one's sequences play the id too.
static void Propagate (CModel * model, u32 id) {
    if (!model->m_linkedChildren)
        return;
    const CModelSkel * skel = model->m_skel;
    for (u32 p = 0; p < model->m_actionPoints.Count(); ++p) {
        const TArray<CModel *> * children = model->m_actionPoints[p].children;
        if (!children)
            continue;
        const u32 kind = p < skel->m_attachCount ? skel->m_attach[p].id : 0;
        for (unsigned c = 0; c < children->Count(); ++c) {
            CModel * child = (*children)[c];
            if (!(child->m_stateFlags & MODEL_STATE_LINK_SEQUENCE))
                continue;
            u32 flags = child->m_mainPlay.flags;
            if (kind == MODEL_SEQ_KEEP_KIND || (child->m_stateFlags & MODEL_STATE_LINK_REMOVE))
                flags |= MODEL_PLAY_KEEP;
            if (child->m_skel->m_seqCount)
                PlayMain(child, ModelSeqFind(child, id), flags);
        }
    }
}

static void PlayMain (CModel * model, const ModelSeqRec * seq, u32 flags) {
    ModelSeqPlay & main = model->m_mainPlay;
    if ((flags & MODEL_PLAY_KEEP) && seq == main.seq) {
        main.flags = flags;
        model->m_stateFlags |= MODEL_STATE_DIRTY;
        return;
    }
    if (flags & MODEL_PLAY_NO_CROSSFADE) {
        model->m_blendTime    = 0;
        model->m_blendRatio   = 0;
        model->m_blendElapsed = 0;
        model->m_stateFlags &= ~MODEL_STATE_BLENDING;
    }
    else if (model->m_stateFlags & MODEL_STATE_BLENDING) {
        // The weaker side of a running blend gives way to the new sequence.
        const float w = model->m_blendRatio * Envelope(model, model->m_blendElapsed);
        if (w < 0.5f) {
            model->m_blendPlay  = main;
            model->m_blendRatio = 1.0f - w;
            model->m_blendTime  = (i32)(w * 0.2f * MODEL_TICKS_PER_SECOND);
            model->m_rampOut    = model->m_blendTime;
            model->m_rampIn     = 0;
        }
    }
    else {
        const float w = model->m_blendElapsed < model->m_blendTime
                            ? model->m_blendRatio * Envelope(model, model->m_blendElapsed)
                            : 0.0f;
        if (w < 0.5f) {
            // The sequence playing fades out over 0.2 s.
            model->m_blendPlay    = main;
            model->m_blendTime    = MODEL_SEQ_FADE_TICKS;
            model->m_rampIn       = 0;
            model->m_rampOut      = MODEL_SEQ_FADE_TICKS;
            model->m_blendRatio   = 1.0f;
            model->m_blendElapsed = 0;
        }
    }
    main = ModelSeqPlay { flags, (flags & MODEL_PLAY_AT_END) ? seq->endTime : seq->startTime, seq };
    model->m_stateFlags |= MODEL_STATE_DIRTY;
    Propagate(model, seq->id);
}

// Seconds to ticks, truncated; outside the ticks' range they stop at its ends.
static i32 Ticks (float seconds) {
    const double t = (double)seconds * MODEL_TICKS_PER_SECOND;
    if (!(t > -2147483648.0))
        return t != t ? 0 : (i32)0x80000000;
    return t >= 2147483647.0 ? 0x7fffffff : (i32)t;
}

//============================================================================
// The public calls
//============================================================================
void ModelPlaySequenceObj (CModel * model, u32 id, u32 flags) {
    if (const ModelSeqRec * seq = ModelSeqFind(model, id))
        PlayMain(model, seq, flags);
}

void ModelPlaySequence (HModel model, u32 sequenceId, u32 playFlags) {
    ModelPlaySequenceObj(ModelFromHandle(model), sequenceId, playFlags);
}

void ModelPlaySequenceIndex (HModel model, u32 seqIndex, u32 playFlags) {
    CModel * object = ModelFromHandle(model);
    const CModelSkel * skel = object->m_skel;
    if (!skel->m_seqCount)
        return;
    ASSERT_TEXT(seqIndex < skel->m_seqCount, "seqIndex < m_skel->m_seqCount");
    PlayMain(object, &skel->m_seqs[seqIndex], playFlags);
}

void ModelBlendSequence (HModel model, u32 seqIndex, float startTime, float blendTime, float rampInTime,
                         float rampOutTime, float blendRatio) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(blendRatio > 0 && blendRatio <= 1.0f, "blendRatio > 0 && blendRatio <= 1.0f");
    const i32 start   = Ticks(startTime);
    const i32 blend   = Ticks(blendTime);
    const i32 rampIn  = Ticks(rampInTime);
    const i32 rampOut = Ticks(rampOutTime);
    const CModelSkel * skel = object->m_skel;
    if (!skel->m_seqCount)
        return;
    ASSERT_TEXT((i64)rampIn + rampOut <= blend, "rampInTime+rampOutTime<=blendTime");
    if (object->m_stateFlags & MODEL_STATE_BLENDING)
        return;
    ASSERT_TEXT(seqIndex < skel->m_seqCount, "seqIndex < m_skel->m_seqCount");
    const ModelSeqRec * seq = &skel->m_seqs[seqIndex];
    object->m_blendTime    = blend;
    object->m_rampIn       = rampIn;
    object->m_rampOut      = rampOut;
    object->m_blendRatio   = blendRatio;
    object->m_blendElapsed = 0;
    const i64 from         = (i64)start + seq->startTime;
    object->m_blendPlay    = ModelSeqPlay { 0, (i32)(from < seq->endTime ? from : seq->endTime), seq };
    object->m_stateFlags |= MODEL_STATE_BLENDING | MODEL_STATE_DIRTY;
    Propagate(object, seq->id);
}

void ModelQuerySequence (HModel model, u32 seqIndex, ModelSeqInfo * data) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(data, "data");
    const CModelSkel * skel = object->m_skel;
    if (!skel->m_seqCount)
        return;
    if (seqIndex >= skel->m_seqCount) {
        wchar_t * name = ModelDisplayName(skel);
        LogPrint(LOG_ERROR, "Attempt to query invalid sequence %d on model %S", (int)seqIndex, name);
        MemFree(name);
        seqIndex = 0;
    }
    const ModelSeqRec & seq = skel->m_seqs[seqIndex];
    data->id     = seq.id;
    data->length = (float)((i64)seq.endTime - seq.startTime) * 0.00001f;
    data->value  = skel->m_seqExtras ? skel->m_seqExtras[seqIndex].value : 0.0f;
}

const ModelSeqKey * ModelGetPlayingSequences (HModel model, u32 seqIndex, u32 * count) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(count, "count");
    const CModelSkel * skel = object->m_skel;
    if (seqIndex >= skel->m_seqCount || !skel->m_seqExtras) {
        *count = 0;
        return nullptr;
    }
    *count = skel->m_seqExtras[seqIndex].keyCount;
    return skel->m_seqExtras[seqIndex].keys;
}

void ModelGetSequenceArray (HModel model, TArray<u32> * sequenceArray) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(sequenceArray, "sequenceArray");
    const CModelSkel * skel = object->m_skel;
    for (u32 i = 0; i < skel->m_seqCount; ++i)
        sequenceArray->Add(skel->m_seqs[i].id);
}

// The layered calls drive the first sequence of the id's range only, on the
// bones of its bone list with sub-index 0.
void ModelStartSequence (HModel model, u32 sequenceId, float value, u32 flags) {
    CModel * object = ModelFromHandle(model);
    u32      count, start;
    ModelSeqRange(object, sequenceId, &count, &start);
    if (!count) {
        wchar_t * name = ModelDisplayName(object->m_skel);
        LogPrint(LOG_DEBUG, "model %S has no deformers for sequence 0x%x", name, sequenceId);
        MemFree(name);
        return;
    }
    ModelSeqStart(object, &object->m_skel->m_seqs[start], 0, value, flags);
}

void ModelSetSequencePhase (HModel model, u32 sequenceId, float phase) {
    CModel * object = ModelFromHandle(model);
    u32      count, start;
    ModelSeqRange(object, sequenceId, &count, &start);
    if (count)
        ModelSeqSetPhase(object, &object->m_skel->m_seqs[start], phase);
}

void ModelStopSequence (HModel model, u32 sequenceId) {
    CModel * object = ModelFromHandle(model);
    if (!object->m_skel->m_seqCount)
        return;
    u32 count, start;
    ModelSeqRange(object, sequenceId, &count, &start);
    if (count)
        ModelSeqStop(object, &object->m_skel->m_seqs[start]);
}

void ModelGetSequenceRange (HModel model, u32 sequenceId, u32 * count, u32 * start) {
    CModel * object = ModelFromHandle(model);
    ASSERT_TEXT(count, "seqCount");
    ASSERT_TEXT(start, "seqStartIndex");
    ModelSeqRange(object, sequenceId, count, start);
}

void ModelSeqSetFallback (u32 count, const u32 (*pairs)[2]) {
    ASSERT_TEXT(!s_fallback, "!s_fallback");
    s_fallback = new TArray<SeqFallback>(16);
    for (u32 i = 0; i < count; ++i) {
        SeqFallback entry = { pairs[i][0], pairs[i][1] };
        unsigned    at    = 0;
        while (at < s_fallback->Count() && (*s_fallback)[at].id < entry.id)
            ++at;
        if (at < s_fallback->Count() && (*s_fallback)[at].id == entry.id)
            continue;
        s_fallback->Insert(at, entry);
    }
}

void ModelSeqFallbackDestroy () {
    delete s_fallback;
    s_fallback = nullptr;
}
