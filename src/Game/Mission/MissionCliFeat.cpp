// MissionCliFeat: the feat records the feat board asks for, as the server answers them in pieces.
#include "Game/Mission/MissionCliInt.h"
#include "Game/Mission/MissionCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Time.h"

#include <string.h>

// Records completed this recently are current: a request only says so.
#define MISSION_FEAT_CURRENT_MS 60000
#define MISSION_FEAT_MAX        0xFFFFu
#define MISSION_FEAT_SUB_MAX    0xFFu

static u32 FeatKey (u32 feat, u32 sub) {
    return feat << 16 | sub;
}

static MissionFeatEntry * FindEntry (MissionCliContext * context, u32 key) {
    for (MissionFeatEntry * entry : context->feats) {
        if (entry->key == key)
            return entry;
    }
    return nullptr;
}

static void FreeRecords (MissionFeatEntry * entry) {
    for (MissionFeatRecord * record : entry->records)
        MemFree(record);
    entry->records.Clear();
}

void MissionCliFeatClear (MissionCliContext * context) {
    for (MissionFeatEntry * entry : context->feats) {
        FreeRecords(entry);
        entry->~MissionFeatEntry();
        MemFree(entry);
    }
    context->feats.Clear();
}

static MissionFeatRecord * BuildRecord (const MissionCliRecvMsg402 & msg) {
    unsigned textChars = MissionCliTextChars(msg.f6, arrsize(msg.f6));
    unsigned partChars[MISSION_FEAT_PARTS];
    unsigned chars = textChars + 1;
    for (unsigned part = 0; part < msg.f7; ++part) {
        partChars[part] = MissionCliTextChars(msg.items[part].f8, arrsize(msg.items[part].f8));
        chars += partChars[part] + 1;
    }
    // The record, then its buffer: the text and each part, each terminated.
    MissionFeatRecord * record = (MissionFeatRecord *)MEM_ALLOCZ(sizeof(MissionFeatRecord) + chars * sizeof(wchar_t));
    wchar_t *           buffer = (wchar_t *)(record + 1);
    record->feat               = msg.f1;
    record->value              = msg.f2;
    record->sub                = msg.f3;
    record->index              = msg.f4;
    record->number             = msg.f5;
    record->text               = buffer;
    memcpy(buffer, msg.f6, textChars * sizeof(wchar_t));
    buffer += textChars + 1;
    record->partCount = msg.f7;
    for (unsigned part = 0; part < msg.f7; ++part) {
        record->parts[part] = buffer;
        memcpy(buffer, msg.items[part].f8, partChars[part] * sizeof(wchar_t));
        buffer += partChars[part] + 1;
    }
    return record;
}

void MissionCliOnFeatRecord (const MissionCliRecvMsg402 & msg) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnFeatRecord");
    if (!context)
        return;
    if (msg.f1 > MISSION_FEAT_MAX || msg.f3 > MISSION_FEAT_SUB_MAX || msg.f4 >= MISSION_FEAT_RECORDS ||
        msg.f7 > MISSION_FEAT_PARTS) {
        LogPrint(LOG_ERROR, "MissionCliOnFeatRecord (feat %u, sub %u, index %u, parts %u): out of range, the message "
                 "is dropped", msg.f1, msg.f3, msg.f4, msg.f7);
        return;
    }
    u32                key   = FeatKey(msg.f1, msg.f3);
    MissionFeatEntry * entry = FindEntry(context, key);
    if (entry && entry->complete) {
        // A new answer starts a new list.
        FreeRecords(entry);
        entry->complete = 0;
    }
    if (!entry) {
        if (context->feats.Count() >= MISSION_FEAT_ENTRIES) {
            LogPrint(LOG_ERROR, "MissionCliOnFeatRecord (feat %u, sub %u): %u feats held already, the message is "
                     "dropped", msg.f1, msg.f3, MISSION_FEAT_ENTRIES);
            return;
        }
        entry       = new (MEM_ALLOCZ(sizeof(MissionFeatEntry))) MissionFeatEntry;
        entry->key  = key;
        entry->feat = msg.f1;
        entry->sub  = msg.f3;
        entry->records.SetChunk(64);
        context->feats.Add(entry);
    }
    if (msg.f4 >= entry->records.Count())
        entry->records.GrowZeroed(msg.f4 + 1);
    MemFree(entry->records[msg.f4]);
    entry->records[msg.f4] = BuildRecord(msg);
}

void MissionCliOnFeatComplete (u32 feat, u32 sub) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnFeatComplete");
    if (!context)
        return;
    MissionFeatEntry * entry = feat <= MISSION_FEAT_MAX && sub <= MISSION_FEAT_SUB_MAX
                                   ? FindEntry(context, FeatKey(feat, sub))
                                   : nullptr;
    if (!entry)
        return;
    if (entry->complete)
        FreeRecords(entry);
    entry->complete       = 1;
    entry->completionTime = TimeGetMs();
    MissionFeatNotify notify = { feat, sub };
    MissionCliBroadcast(UI_MSG_MISSION_FEAT_CURRENT, &notify);
}

const MissionFeatRecord * MissionCliFeatGetEntry (u32 feat, u32 sub, u32 index) {
    MissionCliContext * context = MissionCliGetContext();
    ASSERT(context);
    if (feat > MISSION_FEAT_MAX || sub > MISSION_FEAT_SUB_MAX)
        return nullptr;
    MissionFeatEntry * entry = FindEntry(context, FeatKey(feat, sub));
    if (!entry || index >= entry->records.Count())
        return nullptr;
    return entry->records[index];
}

void MissionCliFeatRequest (u32 feat, u32 sub) {
    MissionCliContext * context = MissionCliGetContext();
    ASSERT(context);
    ASSERT(feat <= MISSION_FEAT_MAX && sub <= MISSION_FEAT_SUB_MAX);
    MissionFeatEntry * entry = FindEntry(context, FeatKey(feat, sub));
    if (entry && entry->completionTime && TimeGetMs() - entry->completionTime < MISSION_FEAT_CURRENT_MS) {
        MissionFeatNotify notify = { feat, sub };
        MissionCliBroadcast(UI_MSG_MISSION_FEAT_CURRENT, &notify);
        return;
    }
    MissionCliSendMsg141 msg = { 141, feat, sub };
    MissionCliSend(sizeof(msg), &msg);
}
