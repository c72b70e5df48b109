// ModelCamera: the animated cameras of a model's skeleton, read from its model file on demand, and the camera query.
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Services/Riff.h"

#include <math.h>

enum : u32 {
    CHUNK_NODES        = 4009,
    CAMERA_HEAD_BYTES  = 48,
};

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

void ModelSkelReleaseCameras (CModelSkel * skel) {
    MemFree(skel->m_cameras);
    MemFree(skel->m_cameraKeys);
    skel->m_cameras     = nullptr;
    skel->m_cameraKeys  = nullptr;
    skel->m_cameraCount = 0;
}

void ModelSkelReadCameras (CModelSkel * skel) {
    if (skel->m_camerasRead)
        return;
    skel->m_camerasRead = true;
    // LEAST STAND-IN: the model-file loader opens and expands the file and
    // reads its node chunk into the skeleton; until it exists the file's
    // bytes are read here as they are stored.
    HFile        file  = FileOpen(skel->m_fileName, FILE_OPEN_READ, nullptr);
    unsigned     bytes = 0;
    const void * data  = file ? FileRead(file, &bytes) : nullptr;
    const unsigned type = data ? RiffIsValid(data, bytes) : 0;
    HRiff        riff  = (type == 2 || type == 5) ? RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, data) : nullptr;
    if (!riff) {
        wchar_t * name = FileDisplayName(skel->m_fileName);
        LogPrint(LOG_ERROR, "Model: invalid model file '%S'", name);
        MemFree(name);
    }
    else {
        unsigned     size;
        const void * chunk = RiffChunkLockRead(riff, CHUNK_NODES, &size);
        if (chunk) {
            TArray<ModelCamera> cameras;
            void *              keys;
            if (ModelCamerasFromChunk(chunk, size, &cameras, &keys) && cameras.Count()) {
                skel->m_cameraCount = cameras.Count();
                skel->m_cameras     = (ModelCamera *)MemAlloc(cameras.Count() * sizeof(ModelCamera), 0, __FILE__,
                                                              __LINE__);
                MemCopy(skel->m_cameras, cameras.Data(), cameras.Count() * sizeof(ModelCamera));
                skel->m_cameraKeys = keys;
            }
            else
                MemFree(keys);
            RiffChunkUnlockRead(riff, CHUNK_NODES);
        }
        HandleClose(riff);
    }
    if (data)
        FileReadRelease(file, data);
    if (file)
        HandleClose(file);
}

//============================================================================
// The query
//============================================================================
static void CameraRotation (const ModelKeyTrack & track, i32 t, float out[4]) {
    u32   i;
    float f;
    ModelKeyFraction(track, t, &i, &f);
    const float * q = static_cast<const float *>(track.values) + 4 * (size_t)i;
    ModelQuatNlerp(q, q + 4, f, out);
}

void ModelQueryNode (HModel model, u32 cameraId, Vec3 * position, float rotation[4], float * fov) {
    CModel * object = ModelFromHandle(model);
    ASSERT(position && rotation && fov);
    // Looking along the horizontal: a quarter turn back about the x axis.
    *position                 = Vec3 { 0, 0, 0 };
    const float defaults[4]   = { -0.70710677f, 0, 0, 0.70710677f };
    MemCopy(rotation, defaults, sizeof(defaults));
    *fov = 1.0f;
    CModelSkel * skel = object->m_skel;
    ModelSkelReadCameras(skel);
    // Refreshes the main play without moving it.
    ModelAdvanceSequences(object, 0);
    const i32 t = object->m_mainPlay.time;
    for (u32 i = 0; i < skel->m_cameraCount; ++i) {
        const ModelCamera & cam = skel->m_cameras[i];
        if (cam.id != cameraId)
            continue;
        *position = cam.position;
        if (cam.positionKeys.keyCount) {
            const Vec3 p = ModelTrackVector(cam.positionKeys, t);
            *position    = Vec3 { position->x + p.x, position->y + p.y, position->z + p.z };
        }
        if (cam.rotationKeys.keyCount)
            CameraRotation(cam.rotationKeys, t, rotation);
        else
            MemCopy(rotation, cam.rotation, sizeof(cam.rotation));
        *fov = cam.fovKeys.keyCount ? ModelTrackScalar(cam.fovKeys, t) : cam.fov;
    }
}
