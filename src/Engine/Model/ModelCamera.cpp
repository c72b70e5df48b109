// ModelCamera: the animated cameras of a model's skeleton, read from its expanded model file on demand, and the camera query.
#include "Engine/Model/ModelFileInt.h"
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Services/Riff.h"

#include <math.h>

void ModelSkelReleaseCameras (CModelSkel * skel) {
    MemFree(skel->m_cameras);
    MemFree(skel->m_cameraKeys);
    skel->m_cameras     = nullptr;
    skel->m_cameraKeys  = nullptr;
    skel->m_cameraCount = 0;
}

u32 ModelNodesLoad (CModelSkel * skel, HRiff riff) {
    unsigned     size;
    const void * chunk = RiffChunkLockRead(riff, MDL_CHUNK_NODES, &size);
    if (!chunk)
        return 0;
    u32 version = 0;
    if (size >= sizeof(version))
        MemCopy(&version, chunk, sizeof(version));
    u32 code = version == MDL_NODES_VERSION ? 0 : 6;
    if (!code) {
        TArray<ModelCamera> cameras;
        void *              keys;
        if (!ModelCamerasFromChunk(chunk, size, &cameras, &keys))
            code = 26;
        else if (cameras.Count()) {
            skel->m_cameraCount = cameras.Count();
            skel->m_cameras     = (ModelCamera *)MemAlloc(cameras.Count() * sizeof(ModelCamera), 0, __FILE__, __LINE__);
            MemCopy(skel->m_cameras, cameras.Data(), cameras.Count() * sizeof(ModelCamera));
            skel->m_cameraKeys = keys;
            keys               = nullptr;
        }
        MemFree(keys);
    }
    RiffChunkUnlockRead(riff, MDL_CHUNK_NODES);
    return code;
}

void ModelSkelReadCameras (CModelSkel * skel) {
    if (skel->m_camerasRead)
        return;
    skel->m_camerasRead = true;
    HFile        file  = ModelFileOpen(skel->m_fileName, FILE_OPEN_READ);
    unsigned     bytes = 0;
    const void * data  = file ? FileRead(file, &bytes) : nullptr;
    if (HRiff riff = file ? ModelFileOpen(skel->m_fileName, data, bytes, 0) : nullptr) {
        ModelNodesLoad(skel, riff);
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
