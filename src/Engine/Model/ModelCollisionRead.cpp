// ModelCollisionRead: the readers of a model's collision data file: its hull planes and its information chunks.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Services/Riff.h"

// The collision data file's own form among the chunk files.
static const unsigned COLLISION_RIFF_TYPE = 2;

enum : u32 {
    CHUNK_COLLISION_PLANES = 4011,
    CHUNK_COLLISION_INFO   = 4012,
    CHUNK_COLLISION_LIST_A = 4004,
    CHUNK_COLLISION_LIST_B = 4007,
};

static u32 ReadWord (const u8 * p) {
    u32 word;
    MemCopy(&word, p, sizeof(word));
    return word;
}

// The file's bytes as a chunk file, or null when it is none of ours.
static HRiff OpenCollisionRiff (const void * data, unsigned bytes) {
    if (!data || RiffIsValid(data, bytes) != COLLISION_RIFF_TYPE)
        return nullptr;
    return RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, data);
}

// Kinds of hull as the flag bytes their users test.
static bool HullFlagsOfKind (u32 kind, u8 * flags) {
    static const u8 s_flags[] = { 12, 13, 14, 4, 8 };
    if (kind >= sizeof(s_flags))
        return false;
    *flags = s_flags[kind];
    return true;
}

void ModelCollisionReadPlanes (const void * data, unsigned bytes, TArray<u8> * flags, TArray<u32> * planeCounts,
                               TArray<Plane> * planes) {
    HRiff riff = OpenCollisionRiff(data, bytes);
    if (!riff)
        return;
    unsigned   size;
    const u8 * chunk = (const u8 *)RiffChunkLockRead(riff, CHUNK_COLLISION_PLANES, &size);
    if (chunk) {
        if (size >= 8 && ReadWord(chunk) == 1 && ReadWord(chunk + 4) >= 1) {
            const u32 groups = ReadWord(chunk + 4);
            u64       pos    = 8;
            // Each group is at least its two words, so the chunk bounds the walk.
            for (u32 g = 0; g < groups && pos + 8 <= size; ++g) {
                const u32 kind  = ReadWord(chunk + pos);
                const u32 count = ReadWord(chunk + pos + 4);
                pos += 8;
                const u64 planeBytes = (u64)count * sizeof(Plane);
                const bool whole     = planeBytes <= size - pos;
                u8         flag;
                if (!HullFlagsOfKind(kind, &flag)) {
                    LogPrint(LOG_ERROR, "Model: collision hull %u has unknown kind %u and is skipped", g, kind);
                    if (!whole)
                        break;
                    pos += planeBytes;
                    continue;
                }
                flags->Add(flag);
                if (!whole) {
                    // Where the next group would start is unknown.
                    planeCounts->Add(0);
                    break;
                }
                planeCounts->Add(count);
                if (count)
                    MemCopy(planes->GrowBy(count), chunk + pos, (size_t)planeBytes);
                pos += planeBytes;
            }
        }
        RiffChunkUnlockRead(riff, CHUNK_COLLISION_PLANES);
    }
    HandleClose(riff);
}

// Appends a list chunk's records when its version and size are right.
static void ReadRecordList (HRiff riff, u32 id, u32 version, TArray<ModelCollisionRecord> * list) {
    unsigned   size;
    const u8 * chunk = (const u8 *)RiffChunkLockRead(riff, id, &size);
    if (!chunk)
        return;
    if (size >= 8 && ReadWord(chunk) == version) {
        const u32 count = ReadWord(chunk + 4);
        // The count is the file's: its byte size is reckoned in 64 bits.
        if (count && (u64)count * sizeof(ModelCollisionRecord) <= (u64)size - 8)
            MemCopy(list->GrowBy(count), chunk + 8, (size_t)count * sizeof(ModelCollisionRecord));
    }
    RiffChunkUnlockRead(riff, id);
}

void ModelCollisionReadInfo (const void * data, unsigned bytes, u32 * a, u32 * b,
                             TArray<ModelCollisionRecord> * listA, TArray<ModelCollisionRecord> * listB) {
    HRiff riff = OpenCollisionRiff(data, bytes);
    if (!riff)
        return;
    if (a)
        *a = 0;
    if (b)
        *b = 0;
    unsigned   size;
    const u8 * chunk = (const u8 *)RiffChunkLockRead(riff, CHUNK_COLLISION_INFO, &size);
    if (chunk) {
        if (size >= 12 && ReadWord(chunk) == 1) {
            if (b)
                *b = ReadWord(chunk + 4);
            if (a)
                *a = ReadWord(chunk + 8);
        }
        RiffChunkUnlockRead(riff, CHUNK_COLLISION_INFO);
    }
    if (listA)
        ReadRecordList(riff, CHUNK_COLLISION_LIST_A, 2, listA);
    if (listB)
        ReadRecordList(riff, CHUNK_COLLISION_LIST_B, 1, listB);
    HandleClose(riff);
}
