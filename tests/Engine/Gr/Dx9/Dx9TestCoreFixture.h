// Dx9TestCoreFixture: a test fixture over the graphics core's own Direct3D 9 device, validated, with the
// handles a test made closed before the device goes.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Dx9TestDevice.h"
#include "Engine/Gr/GrTestContext.h"

#include <gtest/gtest.h>
#include <vector>

class Dx9TestCoreFixture : public GrTestContext::Fixture {
protected:
    // The device's back buffer is width x height.
    Dx9TestCoreFixture (u32 width, u32 height) : m_width(width), m_height(height) {}

    void SetUp () override {
        Fixture::SetUp();
        TimeContextSet(0x01D0000000000000ull, 1);
        m_device = Dx9TestCoreDevice(m_width, m_height);
        if (!m_device)
            GTEST_SKIP() << "no Direct3D 9 device";
        ASSERT_TRUE(GrDeviceValidate(m_device));
    }
    void TearDown () override {
        for (HandleRec * h : m_handles)
            HandleClose(h);
        m_handles.clear();
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrWindowSetHiddenForTest(false);
        Fixture::TearDown();
    }

    HGrDevice                m_device = nullptr;
    std::vector<HandleRec *> m_handles;     // closed at tear-down, in order

private:
    u32 m_width, m_height;
};
