// MissionScore: the numbered score entries of the score box, some of them running as timers.
#include "Game/Mission/MissionCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Time.h"

static void FreeEntry (MissionScoreEntry * entry) {
    if (!entry)
        return;
    MemFree(entry->text);
    MemFree(entry->text2);
    MemFree(entry);
}

void MissionCliScoreClear (MissionCliContext * context) {
    for (MissionScoreEntry * entry : context->scores)
        FreeEntry(entry);
    context->scores.Clear();
}

static MissionScoreEntry * Find (MissionCliContext * context, u32 index) {
    return index < context->scores.Count() ? context->scores[index] : nullptr;
}

static bool IsTimed (const MissionScoreEntry * entry) {
    return entry && (entry->flags & MISSION_SCORE_FLAG_TIMED);
}

u32 MissionCliGetScoreValue (unsigned index) {
    MissionCliContext *       context = MissionCliGetContext();
    const MissionScoreEntry * entry   = context ? Find(context, index) : nullptr;
    if (!IsTimed(entry))
        return 0;
    return MissionCliTimerValue(entry->limit, entry->time, (entry->flags & MISSION_SCORE_FLAG_RUNNING) != 0);
}

void MissionCliOnScoreSet (u32 index, const MissionScoreRecord & record) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnScoreSet");
    if (!context)
        return;
    if (index >= MISSION_SCORE_ENTRIES) {
        LogPrint(LOG_ERROR, "MissionCliOnScoreSet (index %u): beyond the %u entries, the message is dropped", index,
                 MISSION_SCORE_ENTRIES);
        return;
    }
    context->scores.SetChunk(64);
    context->scores.GrowZeroed(index + 1);
    FreeEntry(context->scores[index]);
    MissionScoreEntry * entry = (MissionScoreEntry *)MEM_ALLOCZ(sizeof(MissionScoreEntry));
    entry->flags              = record.flags;
    entry->limit              = record.limit;
    entry->text               = MissionCliTextDup(record.text, MISSION_LABEL_CHARS);
    entry->colour             = record.colour;
    entry->text2              = MissionCliTextDup(record.text2, MISSION_LABEL_CHARS);
    entry->colour2            = record.colour2;
    entry->b                  = record.b;
    entry->c                  = record.c;
    if (entry->flags & MISSION_SCORE_FLAG_TIMED) {
        entry->flags |= MISSION_SCORE_FLAG_RUNNING;
        entry->time = TimeGetMs();
    }
    context->scores[index] = entry;
    MissionScoreNotify notify = { index, &record };
    MissionCliBroadcast(UI_MSG_MISSION_SCORE_SET, &notify);
}

void MissionCliOnScoreRemove (u32 index) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnScoreRemove");
    if (!context)
        return;
    if (MissionScoreEntry * entry = Find(context, index)) {
        FreeEntry(entry);
        context->scores[index] = nullptr;
    }
    MissionCliBroadcast(UI_MSG_MISSION_SCORE_REMOVED, &index);
}

void MissionCliOnScoreResume (u32 index) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnScoreResume");
    MissionScoreEntry * entry   = context ? Find(context, index) : nullptr;
    if (!IsTimed(entry) || (entry->flags & MISSION_SCORE_FLAG_RUNNING))
        return;
    entry->time = TimeGetMs() - entry->time;
    entry->flags |= MISSION_SCORE_FLAG_RUNNING;
}

void MissionCliOnScorePause (u32 index, u32 elapsed) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnScorePause");
    MissionScoreEntry * entry   = context ? Find(context, index) : nullptr;
    if (!IsTimed(entry) || !(entry->flags & MISSION_SCORE_FLAG_RUNNING))
        return;
    entry->time = elapsed;
    entry->flags &= ~(u32)MISSION_SCORE_FLAG_RUNNING;
}
