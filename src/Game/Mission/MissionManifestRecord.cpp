// MissionManifestRecord: which missions' manifests the client holds, by check value, and its stored form in archive file 5.
#include "Game/Mission/MissionCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Base/Services/Riff.h"

#include <string.h>

// The chunks of the stored form.
enum {
    RECORD_CHUNK_TIME   = 0,
    RECORD_CHUNK_MASK   = 1,
    RECORD_CHUNK_VALUES = 2,
    RECORD_CHUNKS       = 3,
};
// The time chunk: the 64-bit time as two little-endian words (so that no
// padding comes between it and the count), then the number of check values.
struct MissionRecordTimeChunk {
    u32 timeLow;
    u32 timeHigh;
    u32 values;
};
static_assert(sizeof(MissionRecordTimeChunk) == 12);
static_assert(sizeof(MissionManifestRecord::mask) == 112);
static_assert(sizeof(MissionManifestRecord::checkValues) == 3508);

static void MakeFresh (MissionManifestRecord * record) {
    memset(record->checkValues, 0, sizeof(record->checkValues));
    memset(record->mask, 0, sizeof(record->mask));
    record->time  = 0;
    record->flags = MISSION_RECORD_FLAG_DIRTY;
}

bool MissionManifestRecordRead (MissionManifestRecord * record, const void * data, unsigned bytes, u64 now) {
    ASSERT(record && (data || !bytes));
    if (RiffIsValid(data, bytes) != MISSION_RECORD_RIFF_TYPE)
        return false;
    HRiff riff = RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, data);
    if (!riff)
        return false;
    static const unsigned s_chunkBytes[RECORD_CHUNKS] = {
        sizeof(MissionRecordTimeChunk), sizeof(record->mask), sizeof(record->checkValues)
    };
    const void * chunks[RECORD_CHUNKS];
    bool         whole = true;
    for (u32 id = 0; id < RECORD_CHUNKS; ++id) {
        unsigned chunkBytes = 0;
        chunks[id]          = RiffChunkLockRead(riff, id, &chunkBytes);
        whole               = whole && chunks[id] && chunkBytes == s_chunkBytes[id];
    }
    MissionRecordTimeChunk head = {};
    if (whole) {
        memcpy(&head, chunks[RECORD_CHUNK_TIME], sizeof(head));
        whole = head.values == MISSIONS;
    }
    if (whole) {
        record->time = (u64)head.timeHigh << 32 | head.timeLow;
        memcpy(record->mask, chunks[RECORD_CHUNK_MASK], sizeof(record->mask));
        memcpy(record->checkValues, chunks[RECORD_CHUNK_VALUES], sizeof(record->checkValues));
    }
    for (u32 id = 0; id < RECORD_CHUNKS; ++id) {
        if (chunks[id])
            RiffChunkUnlockRead(riff, id);
    }
    HandleClose(riff);
    if (!whole)
        return false;

    // A mask not cleared for a day is stale: the manifests behind it may have
    // changed without the client being asked. A time to come is no time.
    if (record->time > now || now - record->time > MISSION_RECORD_MAX_AGE) {
        memset(record->mask, 0, sizeof(record->mask));
        record->time  = now;
        record->flags = MISSION_RECORD_FLAG_LOADED | MISSION_RECORD_FLAG_DIRTY;
    }
    else {
        record->flags = MISSION_RECORD_FLAG_LOADED;
    }
    return true;
}

static void PutChunk (HRiff riff, u32 id, const void * data, unsigned bytes) {
    TArray<u8> * chunk = RiffChunkLockWrite(riff, id);
    chunk->Append((const u8 *)data, bytes);
    RiffChunkUnlockWrite(riff, id);
}

void MissionManifestRecordWrite (const MissionManifestRecord * record, TArray<u8> * output) {
    ASSERT(record && output);
    const MissionRecordTimeChunk head = { (u32)record->time, (u32)(record->time >> 32), MISSIONS };
    HRiff                        riff = RiffCreate(MISSION_RECORD_RIFF_TYPE);
    PutChunk(riff, RECORD_CHUNK_TIME, &head, sizeof(head));
    PutChunk(riff, RECORD_CHUNK_MASK, record->mask, sizeof(record->mask));
    PutChunk(riff, RECORD_CHUNK_VALUES, record->checkValues, sizeof(record->checkValues));
    RiffSave(riff, output);
    HandleClose(riff);
}

void MissionManifestRecordEnsure (MissionManifestRecord * record) {
    ASSERT(record);
    if (record->flags & MISSION_RECORD_FLAG_LOADED)
        return;
    bool  read = false;
    HFile file = FileOpenArchive(nullptr, MISSION_RECORD_FILE_ID, 0, FILE_OPEN_READ, nullptr);
    if (file) {
        unsigned     bytes = 0;
        const void * data  = FileRead(file, &bytes);
        read               = MissionManifestRecordRead(record, data, bytes, TimeGetReal64());
        FileReadRelease(file, data);
        HandleClose(file);
    }
    // The record is the client's own: one of another shape was written by
    // another build and is simply replaced.
    if (!read)
        MakeFresh(record);
    record->flags |= MISSION_RECORD_FLAG_LOADED;
}

void MissionManifestRecordStore (MissionManifestRecord * record) {
    ASSERT(record);
    const u32 both = MISSION_RECORD_FLAG_LOADED | MISSION_RECORD_FLAG_DIRTY;
    if ((record->flags & both) != both)
        return;
    record->flags &= ~(u32)MISSION_RECORD_FLAG_DIRTY;
    TArray<u8> bytes;
    MissionManifestRecordWrite(record, &bytes);
    // Without a writable archive the record lives on in memory only; the
    // manifests are then fetched again after the next start.
    HFile file = FileOpenArchive(nullptr, MISSION_RECORD_FILE_ID, 0, FILE_OPEN_WRITE, nullptr);
    if (!file)
        return;
    FileWrite(file, bytes.Data(), bytes.Count());
    HandleClose(file);
}

void MissionManifestRecordUnload (MissionManifestRecord * record) {
    ASSERT(record);
    MakeFresh(record);
}

bool MissionManifestRecordHas (const MissionManifestRecord * record, u32 mission) {
    ASSERT(record && mission < MISSIONS);
    return (record->mask[mission >> 3] >> (mission & 7)) & 1;
}

void MissionManifestRecordMark (MissionManifestRecord * record, u32 mission, u32 value) {
    ASSERT(record && mission < MISSIONS);
    MissionManifestRecordEnsure(record);
    if (MissionManifestRecordHas(record, mission) && record->checkValues[mission] == value)
        return;
    record->mask[mission >> 3] |= (u8)(1u << (mission & 7));
    record->checkValues[mission] = value;
    record->flags |= MISSION_RECORD_FLAG_DIRTY;
}

void MissionManifestRecordClearMask (MissionManifestRecord * record) {
    ASSERT(record);
    MissionManifestRecordEnsure(record);
    memset(record->mask, 0, sizeof(record->mask));
    record->time = TimeGetReal64();
    record->flags |= MISSION_RECORD_FLAG_DIRTY;
}
