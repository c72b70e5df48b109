// EnvTestFixture: an environment test's graphics device on the recording back-end, and chunk imports.
#pragma once

#include "Engine/Map/Environment/EnvInt.h"

#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Map/Map.h"
#include "../../Gr/GrTestBackend.h"
#include "../../Gr/GrTestContext.h"
#include "EnvChunkWriter.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <vector>

class EnvTest : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        // The map's terrain links the event engine in, whose first context
        // starts the engine's clock: the time queries of a context made here
        // then read its own time, which must be set.
        TimeContextSet(TIME_EPOCH_2001, 0);
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        EnvSetFogScale(1.0f);
    }
    void TearDown () override {
        for (Environment * env : m_envs)
            EnvDestroy(env);
        EnvSetFogScale(1.0f);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrTestContext::Fixture::TearDown();
    }

    // A 30,720-unit square map.
    static MapParams Params () {
        MapParams params = {};
        params.x1 = params.y1 = 30720.0f;
        return params;
    }

    // Imported and set up; destroyed by the fixture.
    Environment * Load (const EnvChunkWriter::Chunk & chunk, const std::vector<wchar_t> & deps = EnvChunkWriter::Deps({})) {
        EnvChunkWriter::Bytes body = chunk.Build();
        Environment * env = EnvCreateFromData(Params(), (unsigned)body.size(), body.data(), deps.data(), nullptr, nullptr);
        if (env)
            m_envs.push_back(env);
        return env;
    }

    // Takes the environment out of the fixture's care.
    void Forget (Environment * env) {
        for (size_t i = 0; i < m_envs.size(); ++i)
            if (m_envs[i] == env)
                m_envs.erase(m_envs.begin() + (long)i);
    }

    static void Update (Environment * env, float x, float y, float seconds = 0.0f) {
        const float focus[3] = {x, y, 0.0f};
        const float view[3]  = {0.0f, 0.7071068f, 0.7071068f};
        EnvUpdate(env, nullptr, seconds, focus, view);
    }

    // The device's fog as last set.
    static GrFogEntry DeviceFog () {
        return *GrDeviceGetDefault()->m_fogStack.Top();
    }

    GrTestBackend::Backend m_backend;
    CTestLogCapture        m_log;
    HGrDevice              m_device = nullptr;
    std::vector<Environment *> m_envs;
};
