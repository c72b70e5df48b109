// FrameFontTestFixture: the frame system with a font table and text styles of the test's own, forgotten afterwards.
#pragma once

#include "FrameTestFixture.h"

class FrameFontFixture : public FrameSystemTest {
protected:
    void SetUp () override {
        FrameSystemTest::SetUp();
        In([] { FrameFontFixture::Forget(); });
    }
    void TearDown () override {
        In([] { FrameFontFixture::Forget(); });
        FrameSystemTest::TearDown();
    }

    static void Forget () {
        FrameFontResetForTest();
        FrameTextResetForTest();
        // One frame unit per pixel again.
        FrameComputeMetrics(1024, 768, 1.0f);
    }

    // A built-in font (no files) of that pixel height.
    static void Register (u32 fontSet, u32 sizeLevel, u32 fontIndex, u32 height, i32 offset = 0) {
        FrameFontInitialize(fontSet, sizeLevel, fontIndex, 0, Coord2u { height, height }, 0, nullptr, nullptr,
                            offset);
    }

    // The pixel height of a font index, in frame units.
    static float Height (u32 fontIndex) {
        float height = 0;
        FrameFontGet(fontIndex, nullptr, &height, nullptr, nullptr);
        return height;
    }

    // The graphics font object behind a font index, and the handle the caller closes.
    static CRefObj * FontObject (u32 fontIndex, HGrFont * handle) {
        FrameFontGet(fontIndex, handle, nullptr, nullptr, nullptr);
        return HandleGetObject(*handle, GR_FONT_KEY);
    }
};
