// ModelCameraFuzz: a model file from untrusted bytes through the camera reader of its skeleton, and every camera it accepts evaluated as the camera query does, before, on, between and after its keys.
#include "FuzzUtil.h"
#include "seam/MemFile.h"

#include "Engine/Model/ModelInt.h"

#include <math.h>
#include <string>

// Input: the model file's bytes, the disk file the skeleton is read from;
// it lies on the memory disk in a block of its own size.

#define CAMERA_FUZZ_MODEL L"C:\\fuzz\\camera.mdl"

static bool Finite (const float * v, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        if (!isfinite(v[i]))
            return false;
    return true;
}

// The times a track is asked at: the ends of the clock, each key, one tick
// either side of it and the middle of each span.
static void Times (const ModelKeyTrack & track, TArray<i32> * times) {
    times->Add(INT32_MIN);
    times->Add(INT32_MAX);
    for (u32 i = 0; i < track.keyCount; ++i) {
        const i32 t = track.times[i];
        times->Add(t);
        if (t > INT32_MIN)
            times->Add(t - 1);
        if (t < INT32_MAX)
            times->Add(t + 1);
        if (i + 1 < track.keyCount)
            times->Add((i32)(((i64)t + track.times[i + 1]) / 2));
    }
}

// A track the reader accepts has no key or at least two, in rising time.
static void CheckTrack (const ModelKeyTrack & track) {
    FUZZ_CHECK(track.keyCount != 1);
    for (u32 i = 1; i < track.keyCount; ++i)
        FUZZ_CHECK(track.times[i] > track.times[i - 1]);
}

// The query's answer for the camera at t: its position, rotation and field
// of view, each finite.
static void CheckQuery (const ModelCamera & cam, i32 t) {
    Vec3 position = cam.position;
    if (cam.positionKeys.keyCount) {
        const Vec3 p = ModelTrackVector(cam.positionKeys, t);
        position     = Vec3 { position.x + p.x, position.y + p.y, position.z + p.z };
    }
    float rotation[4];
    if (cam.rotationKeys.keyCount) {
        u32   i;
        float f;
        ModelKeyFraction(cam.rotationKeys, t, &i, &f);
        FUZZ_CHECK(i + 1 < cam.rotationKeys.keyCount && f >= 0 && f <= 1);
        const float * q = static_cast<const float *>(cam.rotationKeys.values) + 4 * (size_t)i;
        ModelQuatNlerp(q, q + 4, f, rotation);
    }
    else
        memcpy(rotation, cam.rotation, sizeof(rotation));
    const float fov = cam.fovKeys.keyCount ? ModelTrackScalar(cam.fovKeys, t) : cam.fov;
    FUZZ_CHECK(Finite(&position.x, 1) && Finite(&position.y, 1) && Finite(&position.z, 1));
    FUZZ_CHECK(Finite(rotation, 4));
    FUZZ_CHECK(Finite(&fov, 1));
}

static void CheckCamera (const ModelCamera & cam) {
    const ModelKeyTrack * tracks[3] = { &cam.positionKeys, &cam.rotationKeys, &cam.fovKeys };
    TArray<i32>           times;
    for (const ModelKeyTrack * track : tracks) {
        CheckTrack(*track);
        Times(*track, &times);
    }
    for (i32 t : times)
        CheckQuery(cam, t);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 20)
        return 0;
    MemFileSet(CAMERA_FUZZ_MODEL, std::string((const char *)data, size));
    CModelSkel * skel = new CModelSkel(CAMERA_FUZZ_MODEL);
    ModelSkelReadCameras(skel);
    FUZZ_CHECK(skel->m_camerasRead);
    FUZZ_CHECK(!skel->m_cameraCount == !skel->m_cameras);
    for (u32 i = 0; i < skel->m_cameraCount; ++i)
        CheckCamera(skel->m_cameras[i]);
    // The cameras are read once: a second query reads nothing again.
    ModelCamera * cameras = skel->m_cameras;
    ModelSkelReadCameras(skel);
    FUZZ_CHECK(skel->m_cameras == cameras);
    delete skel;
    MemFileClear();
    return 0;
}
