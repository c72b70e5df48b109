// FrameCaptureTest: a playback beside a "Capture" folder writes every drawn picture to a numbered image file.
#include "FrameTestFixture.h"
#include "FrameCaptureFile.h"

#include "Engine/Frame/FrameForTest.h"
#include "Engine/Gr/Img/ImgFmt.h"


namespace {

const u32 CAPTURE_W = 640;
const u32 CAPTURE_H = 480;

// The picture the back-end hands out when read: a different colour for each pass.
u32 CapturePixel (u32 x, u32 y, u32 pass) {
    return 0xFF000000u | ((x * 255 / CAPTURE_W) << 16) | ((y * 255 / CAPTURE_H) << 8) | (pass * 40 & 0xFF);
}

class FrameCaptureTest : public FrameWindowTest {
protected:
    void SetUp () override {
        TestRemoveTree(L"Capture");
        if (WithFolder()) {
            ASSERT_TRUE(CreateDirectoryW(L"Capture", nullptr));
        }
        m_picture.assign(CAPTURE_W * CAPTURE_H, 0);
        m_backend.sourceBits   = m_picture.data();
        m_backend.sourceFormat = GR_FORMAT_ARGB8888;
        m_backend.sourceDims[0] = CAPTURE_W;
        m_backend.sourceDims[1] = CAPTURE_H;
        m_backend.sourcePitch   = CAPTURE_W * 4;
        FrameSetPlaybackForTest(true);
        FrameWindowTest::SetUp();
        FrameSetPlaybackForTest(false);
    }
    void TearDown () override {
        FrameWindowTest::TearDown();
        TestRemoveTree(L"Capture");
    }

    virtual bool WithFolder () { return true; }

    void Paint (u32 pass) {
        for (u32 y = 0; y < CAPTURE_H; ++y)
            for (u32 x = 0; x < CAPTURE_W; ++x)
                m_picture[y * CAPTURE_W + x] = CapturePixel(x, y, pass);
    }

    std::vector<u32> m_picture;
};

TEST_F(FrameCaptureTest, EveryDrawnPictureGoesToTheNextNumberedFile) {
    // The device was switched to the hidden mode at 640 x 480.
    EXPECT_EQ(GrDeviceGetMode(m_device), (u32)GR_MODE_HIDDEN);
    EXPECT_EQ(GrDeviceGetModeMetric(m_device, GR_MODE_HIDDEN, GR_METRIC_WIDTH), CAPTURE_W);
    EXPECT_EQ(GrDeviceGetModeMetric(m_device, GR_MODE_HIDDEN, GR_METRIC_HEIGHT), CAPTURE_H);
    // Nothing is drawn, and so nothing written, before the display has a size.
    drive.Turn(16);
    EXPECT_FALSE(FrameCaptureFile("Capture\\00000000.bmp").ok);

    const char * names[] = {"Capture\\00000000.bmp", "Capture\\00000001.bmp", "Capture\\00000002.bmp"};
    for (u32 pass = 0; pass < 3; ++pass) {
        Paint(pass);
        if (pass == 0)
            Deliver(EVENT_WINDOW_RESIZED, CAPTURE_W, CAPTURE_H);
        else
            drive.Turn(16);
        FrameCaptureFile file(names[pass]);
        ASSERT_TRUE(file.ok) << names[pass];
        EXPECT_EQ(file.width, (i32)CAPTURE_W);
        EXPECT_EQ(file.Rows(), CAPTURE_H);
        unsigned wrong = 0;
        for (u32 y = 0; y < CAPTURE_H; ++y)
            for (u32 x = 0; x < CAPTURE_W; ++x)
                wrong += file.At(x, y) != (CapturePixel(x, y, pass) & 0xFFFFFF);
        EXPECT_EQ(wrong, 0u) << names[pass];
    }
    EXPECT_FALSE(FrameCaptureFile("Capture\\00000003.bmp").ok);
}

// Only a folder (not a file) of that name starts capture mode.
class FrameNoCaptureTest : public FrameCaptureTest {
protected:
    bool WithFolder () override {
        std::ofstream(L"Capture") << "a file";
        return false;
    }
    void TearDown () override {
        FrameCaptureTest::TearDown();
        DeleteFileW(L"Capture");
    }
};

TEST_F(FrameNoCaptureTest, AFileNamedCaptureStartsNothing) {
    EXPECT_NE(GrDeviceGetMode(m_device), (u32)GR_MODE_HIDDEN);
    Paint(0);
    Deliver(EVENT_WINDOW_RESIZED, CAPTURE_W, CAPTURE_H);
    drive.Turn(16);
    EXPECT_EQ(m_backend.CountOf(DDI_CMD_READ_FRAME), 0u);
}

} // namespace
