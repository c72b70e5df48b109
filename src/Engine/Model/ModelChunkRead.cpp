// ModelChunkRead: the readers of downloaded chunks that the model queries take: the collision data file's hulls and information lists, and the model file's cameras.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Services/Riff.h"

#include <math.h>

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

//============================================================================
// Cameras
//============================================================================
// A camera record's head: id, base position, rotation and field of view, three key counts.
static const u32 CAMERA_HEAD_BYTES = 48;

// Key values in floats: positions, rotations, fields of view.
static const u32 s_valueFloats[3] = { 3, 4, 1 };

static u32 CameraWord (const u8 * p) {
    u32 word;
    MemCopy(&word, p, sizeof(word));
    return word;
}

static float CameraFloat (const u8 * p) {
    float value;
    MemCopy(&value, p, sizeof(value));
    return value;
}

static bool CameraRefused (const char * why) {
    LogPrint(LOG_ERROR, "Model: camera chunk refused (%s)", why);
    return false;
}

bool ModelCamerasFromChunk (const void * chunk, unsigned bytes, TArray<ModelCamera> * cameras, void ** keys) {
    *keys                = nullptr;
    const u8 * const data = (const u8 *)chunk;
    if (bytes < 8 || CameraWord(data) != 1)
        return CameraRefused("version");
    const u32 count = CameraWord(data + 4);
    // Every track's keys take as many bytes in memory as in the file: the
    // chunk's size bounds the block, and the records their count.
    if ((u64)count * CAMERA_HEAD_BYTES > bytes - 8)
        return CameraRefused("count");
    u8 * block = (u8 *)MemAlloc(bytes, 0, __FILE__, __LINE__);
    u64  used  = 0;
    u64  pos   = 8;
    cameras->Clear();
    for (u32 c = 0; c < count; ++c) {
        if (CAMERA_HEAD_BYTES > bytes - pos) {
            MemFree(block);
            return CameraRefused("record past the chunk");
        }
        const u8 *    head = data + pos;
        ModelCamera & cam  = *cameras->GrowBy(1);
        cam.id             = CameraWord(head);
        cam.position       = Vec3 { CameraFloat(head + 4), CameraFloat(head + 8), CameraFloat(head + 12) };
        for (int k = 0; k < 4; ++k)
            cam.rotation[k] = CameraFloat(head + 16 + 4 * k);
        cam.fov                  = CameraFloat(head + 32);
        ModelKeyTrack * tracks[3] = { &cam.positionKeys, &cam.rotationKeys, &cam.fovKeys };
        pos += CAMERA_HEAD_BYTES;
        for (u32 t = 0; t < 3; ++t) {
            const u32 n          = CameraWord(head + 36 + 4 * t);
            const u64 valueBytes = (u64)n * 4 * s_valueFloats[t];
            const u64 trackBytes = (u64)n * 4 + valueBytes;
            *tracks[t]           = ModelKeyTrack {};
            if (trackBytes > bytes - pos || n == 1) {
                MemFree(block);
                return CameraRefused(n == 1 ? "track of one key" : "track past the chunk");
            }
            if (!n)
                continue;
            // Times are seconds in the file and ticks in the runtime.
            i32 * times = (i32 *)(block + used);
            for (u32 i = 0; i < n; ++i) {
                const float seconds = CameraFloat(data + pos + 4 * (u64)i);
                const float ticks   = seconds * MODEL_TICKS_PER_SECOND;
                if (!(ticks >= -2147483520.0f && ticks <= 2147483520.0f) || (i && (i32)ticks <= times[i - 1])) {
                    MemFree(block);
                    return CameraRefused("key times");
                }
                times[i] = (i32)ticks;
            }
            const u8 * values = data + pos + 4 * (u64)n;
            for (u64 i = 0; i < valueBytes; i += 4)
                if (!isfinite(CameraFloat(values + i))) {
                    MemFree(block);
                    return CameraRefused("key values");
                }
            MemCopy(block + used + 4 * (u64)n, values, (size_t)valueBytes);
            *tracks[t] = ModelKeyTrack { n, times, block + used + 4 * (u64)n };
            used += trackBytes;
            pos += trackBytes;
        }
    }
    *keys = block;
    return true;
}
