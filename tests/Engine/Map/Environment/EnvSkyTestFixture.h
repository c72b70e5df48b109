// EnvSkyTestFixture: an environment over a null device recorded by the test back-end, for the sky, cloud-layer and fireworks tests.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrTestBackend.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Map/Environment/EnvCloudInt.h"
#include "Engine/Map/Environment/EnvFireworkInt.h"
#include "Engine/Map/Environment/EnvSkyInt.h"
#include "Engine/Map/Map.h"
#include "TestUtil.h"

#include <string>
#include <vector>

class EnvSkyDeviceFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        EnterInteractive();
        // The map's modules bring the event context, which makes time
        // queries read the context's clock: give it one.
        TimeContextSet(TIME_EPOCH_2001, 1);
        GrDeviceResetForTest();
        GrDeviceSetClockForTest(Clock);
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_TRUE(m_device);
        GrDeviceSetDefault(m_device);
        EXPECT_TRUE(GrDeviceSetMode(m_device, GR_MODE_WINDOWED));
        EXPECT_TRUE(GrDeviceValidate(m_device));
        m_backend.Clear();
    }
    void TearDown () override {
        if (m_env)
            EnvDestroy(m_env);
        m_env = nullptr;
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        LeaveInteractive();
    }

    // The capability word the back-end reports: 0x200 programs, 0x8000 and
    // 0x2000000 programmable stages.
    void Caps (u32 caps) {
        typedef void (*SetMetric)(u32, u32, u32, u32, bool);
        ((SetMetric)m_backend.upcalls->entry[GR_UPCALL_SET_MODE_METRIC])(GrDeviceLookup(m_device)->m_id,
                                                                         GR_MODE_WINDOWED, GR_METRIC_CAPS, caps, false);
        ASSERT_EQ(caps, GrDeviceGetMetric(nullptr, GR_METRIC_CAPS));
    }
    const float * Constant (u32 id) {
        u32                count     = 0;
        const float(*constants)[4] = nullptr;
        GrDdiGetConstants(GrDeviceLookup(m_device)->m_id, &count, &constants);
        EXPECT_LT(id, count);
        return id < count ? constants[id] : s_zero;
    }

    // The default environment over a 30,720-unit square map.
    Environment * MakeEnv () {
        MapParams params = {};
        params.x1        = 30720.0f;
        params.y1        = 30720.0f;
        m_env            = EnvCreateDefault(params);
        return m_env;
    }
    // A local record copying the global one, with its own sections for mask.
    EnvRecord * AddLocal (u32 mask) {
        EnvRecord * record = new EnvRecord();
        record->params     = m_env->global.params;
        record->params.mask = mask;
        EnvRecordAcquireNames(&record->params);
        record->listIndex = (int)m_env->locals.Count();
        m_env->locals.Add(record);
        return record;
    }
    // Sets an interned name in place of the one a record holds.
    void SetName (EnvParams * params, const wchar_t ** slot, const wchar_t * name) {
        EnvRecordReleaseNames(params);
        *slot = name;
        EnvRecordAcquireNames(params);
    }

    static u64 Clock () { return 1000000000ull; }
    static CGrModel * Model (HGrModel model) { return IGrModelFromHandle(model); }

    static constexpr float s_zero[4] = {0, 0, 0, 0};
    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
    Environment *          m_env    = nullptr;
    CTestLogCapture        m_log;
};
