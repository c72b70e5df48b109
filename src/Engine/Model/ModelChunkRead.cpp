// ModelChunkRead: the readers of downloaded chunks that the model queries take: the collision data file's hulls and information lists, and the model file's cameras.
#include "Engine/Model/ModelFileInt.h"
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Services/Riff.h"

static u32 ReadWord (const u8 * p) {
    u32 word;
    MemCopy(&word, p, sizeof(word));
    return word;
}

// The file's bytes as a chunk file, or null when it is none of ours.
static HRiff OpenCollisionRiff (const void * data, unsigned bytes) {
    if (!data || RiffIsValid(data, bytes) != MDL_FILE_TYPE)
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
    const u8 * chunk = (const u8 *)RiffChunkLockRead(riff, MDL_CHUNK_COLLISION_PLANES, &size);
    if (chunk) {
        if (size >= 8 && ReadWord(chunk) == MDL_PLANES_VERSION && ReadWord(chunk + 4) >= 1) {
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
        RiffChunkUnlockRead(riff, MDL_CHUNK_COLLISION_PLANES);
    }
    HandleClose(riff);
}

// Appends a list chunk's records when its version and size are right.
static void ReadRecordList (HRiff riff, u32 id, u32 version, TArray<ModelCollisionRecord> * list) {
    unsigned     size;
    const void * chunk = RiffChunkLockRead(riff, id, &size);
    const void * records;
    u32          count;
    if (ModelRecordListFind(id, version, chunk, size, &records, &count) && count)
        MemCopy(list->GrowBy(count), records, (size_t)count * sizeof(ModelCollisionRecord));
    if (chunk)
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
    unsigned     size;
    const void * chunk = RiffChunkLockRead(riff, MDL_CHUNK_CLASS_FLAGS, &size);
    u32          headerFlags, skelFlags;
    if (ModelClassFlagsRead(chunk, size, &headerFlags, &skelFlags)) {
        if (b)
            *b = headerFlags;
        if (a)
            *a = skelFlags;
    }
    if (chunk)
        RiffChunkUnlockRead(riff, MDL_CHUNK_CLASS_FLAGS);
    if (listA)
        ReadRecordList(riff, MDL_CHUNK_OUTLINES, MDL_OUTLINES_VERSION, listA);
    if (listB)
        ReadRecordList(riff, MDL_CHUNK_BOUNDING_CYLINDERS, MDL_CYLINDERS_VERSION, listB);
    HandleClose(riff);
}

//============================================================================
// Cameras
//============================================================================
// Key values in floats: positions, rotations, fields of view.
static const u32 s_valueFloats[3] = { 3, 4, 1 };

// Camera values lie well within this, as the model's positions do; beyond
// it (or not finite) the query's interpolation between two keys and its
// sum of base and key overflow into infinities and NaNs.
#define CAMERA_MAX_VALUE 1.0e6f

static float CameraFloat (const u8 * p) {
    float value;
    MemCopy(&value, p, sizeof(value));
    return value;
}

static bool CameraValuesSound (const u8 * values, u64 count) {
    for (u64 i = 0; i < count; ++i) {
        const float f = CameraFloat(values + 4 * i);
        if (!(f >= -CAMERA_MAX_VALUE && f <= CAMERA_MAX_VALUE))
            return false;
    }
    return true;
}

static bool CameraRefused (const char * why) {
    LogPrint(LOG_ERROR, "Model: camera chunk refused (%s)", why);
    return false;
}

// The runtime's own rules over a track that the format accepted.
static const char * TrackProblem (const ModelKeyTrack & track, u32 floats) {
    if (track.keyCount == 1)
        return "track of one key";
    for (u32 i = 1; i < track.keyCount; ++i)
        if (track.times[i] <= track.times[i - 1])
            return "key times";
    if (!CameraValuesSound((const u8 *)track.values, (u64)track.keyCount * floats))
        return "key values";
    return nullptr;
}

bool ModelCamerasFromChunk (const void * chunk, unsigned bytes, TArray<ModelCamera> * cameras, void ** keys) {
    *keys = nullptr;
    cameras->Clear();
    if (!chunk)
        return CameraRefused("absent");
    // The tracks point into a copy of the chunk whose times are ticks.
    u8 * block = (u8 *)MemAlloc(bytes, 0, __FILE__, __LINE__);
    MemCopy(block, chunk, bytes);
    u32 count;
    if (!ModelNodesConvert(block, bytes, &count)) {
        MemFree(block);
        return false;
    }
    u64 pos = 8;
    for (u32 c = 0; c < count; ++c) {
        const u8 * head = block + pos;
        // The base position, rotation and field of view the keys add to.
        if (!CameraValuesSound(head + 4, 8)) {
            cameras->Clear();
            MemFree(block);
            return CameraRefused("base values");
        }
        ModelCamera & cam = *cameras->GrowBy(1);
        cam.id             = ReadWord(head);
        cam.position       = Vec3 { CameraFloat(head + 4), CameraFloat(head + 8), CameraFloat(head + 12) };
        for (int k = 0; k < 4; ++k)
            cam.rotation[k] = CameraFloat(head + 16 + 4 * k);
        cam.fov                   = CameraFloat(head + 32);
        ModelKeyTrack * tracks[3] = { &cam.positionKeys, &cam.rotationKeys, &cam.fovKeys };
        pos += MDL_NODE_HEAD_BYTES;
        for (u32 t = 0; t < 3; ++t) {
            const u32 n = ReadWord(head + 36 + 4 * t);
            *tracks[t]  = n ? ModelKeyTrack { n, (const i32 *)(block + pos), block + pos + 4 * (u64)n }
                            : ModelKeyTrack {};
            pos += 4 * (u64)n * (1 + s_valueFloats[t]);
            if (const char * why = TrackProblem(*tracks[t], s_valueFloats[t])) {
                cameras->Clear();
                MemFree(block);
                return CameraRefused(why);
            }
        }
    }
    *keys = block;
    return true;
}
