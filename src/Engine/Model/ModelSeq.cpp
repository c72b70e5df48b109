// ModelSeq: finding a skeleton's sequences by id, with the process-wide fallback ids, and binding them to a model's bones.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <math.h>

#define MODEL_SEQ_NO_FALLBACK 0xffffffffu
#define MODEL_SEQ_KEEP_TIME   0x10u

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
// The public calls
//============================================================================
void ModelPlaySequenceObj (CModel * model, u32 id, u32 flags) {
    const ModelSeqRec * seq = ModelSeqFind(model, id);
    if (!seq)
        return;
    // LEAST STAND-IN: the sequence simply starts as the main play; the
    // model files' own sequence calls (by index, and what a new main
    // sequence does with the one playing) come with the model-file loader.
    model->m_mainPlay = ModelSeqPlay { flags, seq->startTime, seq };
    model->m_stateFlags |= MODEL_STATE_DIRTY;
}

void ModelPlaySequence (HModel model, u32 sequenceId, u32 playFlags) {
    ModelPlaySequenceObj(ModelFromHandle(model), sequenceId, playFlags);
}

void ModelStartSequence (HModel model, u32 sequenceId, u32 variant, float phase, u32 flags) {
    CModel * object = ModelFromHandle(model);
    u32      count, start;
    ModelSeqRange(object, sequenceId, &count, &start);
    if (!count) {
        wchar_t * name = ModelDisplayName(object->m_skel);
        LogPrint(LOG_DEBUG, "model %S has no deformers for sequence 0x%x", name, sequenceId);
        MemFree(name);
        return;
    }
    for (u32 seqIndex = start; seqIndex < start + count; ++seqIndex) {
        ASSERT_TEXT(seqIndex < object->m_skel->m_seqCount, "seqIndex < m_skel->m_seqCount");
        ModelSeqStart(object, &object->m_skel->m_seqs[seqIndex], variant, phase, flags);
    }
}

void ModelSetSequencePhase (HModel model, u32 sequenceId, float phase) {
    CModel * object = ModelFromHandle(model);
    u32      count, start;
    ModelSeqRange(object, sequenceId, &count, &start);
    for (u32 seqIndex = start; seqIndex < start + count; ++seqIndex)
        ModelSeqSetPhase(object, &object->m_skel->m_seqs[seqIndex], phase);
}

void ModelStopSequence (HModel model, u32 sequenceId) {
    CModel * object = ModelFromHandle(model);
    u32      count, start;
    ModelSeqRange(object, sequenceId, &count, &start);
    for (u32 seqIndex = start; seqIndex < start + count; ++seqIndex)
        ModelSeqStop(object, &object->m_skel->m_seqs[seqIndex]);
}

void ModelGetSequenceRange (HModel model, u32 sequenceId, u32 * count, u32 * start) {
    ModelSeqRange(ModelFromHandle(model), sequenceId, count, start);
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
