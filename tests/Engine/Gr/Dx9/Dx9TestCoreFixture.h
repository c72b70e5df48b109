// Dx9TestCoreFixture: a test fixture over the graphics core's own Direct3D 9 device, validated, with the
// handles a test made closed before the device goes.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Dx9TestDevice.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTrans.h"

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

    // A model of the one geoset (whose handle it takes over) in the material, kept, placed by the identity
    // world transform and given the current view and projection.
    HGrModel Model (HGrGeoset geoset, HGrMaterial material) {
        HGrGeometry geometry = (HGrGeometry)geoset;
        HGrModel    model    = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        HandleClose(geoset);
        m_handles.push_back(model);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        GrModelSetWorldTransform(model, 0);
        GrModelSetCurrentTransforms(model);
        return model;
    }

    // The model drawn over the background colour, the frame read back (ARGB 8888, rows top down).
    std::vector<u32> DrawFrame (HGrModel model, u32 background) {
        GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &background);
        GrDeviceRenderModels(nullptr, 1, &model, 0);
        EXPECT_TRUE(GrDeviceFlush(nullptr));
        std::vector<u32> frame(m_width * m_height);
        const Coord2u    dims{ m_width, m_height };
        GrDeviceReadPixels(nullptr, 0 /* ARGB 8888 */, &dims, frame.data());
        GrDeviceEndFrame(nullptr);
        return frame;
    }

    HGrDevice                m_device = nullptr;
    std::vector<HandleRec *> m_handles;     // closed at tear-down, in order

private:
    u32 m_width, m_height;
};
