// GlBindTest: the shared EGL display, its references and retries, the attributes asked of EGL, the GL error check.
#include "Engine/Gr/Gles3/GlBind.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"

#include "GlTestStandIn.h"
#include "TestUtil.h"
#include "Base/Os/Win32/ErrDump/ErrDumpForTest.h"

namespace GlBindTestNs {

// Every test starts and ends with no display and the stand-in's libraries under their own names.
class GlBindTest : public ::testing::Test {
protected:
    void SetUp () override {
        ASSERT_EQ(GlBindTestRefCount(), 0u);
        GlBindTestForget();
        GlApiTestSetLibraries(nullptr, nullptr);
    }
    void TearDown () override {
        GlTestStandInSet(0);
        while (GlBindTestRefCount())
            GlBindRelease();
        GlBindTestForget();
        GlApiTestSetLibraries(nullptr, nullptr);
    }
};

struct MissingCase {
    const wchar_t * egl;
    const wchar_t * gles;
    const char *    what;
};

// kernel32.dll loads but has none of the entries.
static const MissingCase s_missing[] = {
    { L"VdNoSuchEgl.dll", nullptr, "no EGL library" },
    { nullptr, L"VdNoSuchGles.dll", "no GL ES library" },
    { L"kernel32.dll", nullptr, "EGL library without its entries" },
    { nullptr, L"kernel32.dll", "GL ES library without its entries" },
};

TEST_F(GlBindTest, MissingLibraryLogsAndALaterReferenceRetries) {
    for (const MissingCase & c : s_missing) {
        SCOPED_TRACE(c.what);
        GlApiTestSetLibraries(c.egl, c.gles);
        CTestLogCapture log;
        EXPECT_FALSE(GlBindAddRef());
        EXPECT_EQ(GlBindTestRefCount(), 0u);
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, LOG_ERROR);
        EXPECT_NE(lines[0].second.find(L"ANGLE initialization exception caught"), std::wstring::npos);

        // Nothing is kept from the failure: the next call tries again and fails again the same way.
        EXPECT_EQ(GlBindGetDisplay(), nullptr);
        lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].second.find(L"ANGLE initialization exception caught"), std::wstring::npos);

        // With the libraries there, the retry succeeds.
        GlApiTestSetLibraries(nullptr, nullptr);
        ASSERT_TRUE(GlBindAddRef());
        EXPECT_NE(GlBindGetDisplay(), nullptr);
        EXPECT_EQ(GlBindTestRefCount(), 1u);
        GlBindRelease();
        GlBindTestForget();
    }
}

TEST_F(GlBindTest, InitialisationCallsComeInOrder) {
    GlApiLoad();
    GlTestStandInSet(GL_STANDIN_RECORD);
    ASSERT_TRUE(GlBindAddRef());
    std::vector<std::string> expect = {
        "eglBindAPI(0x30a0)",
        "eglGetDisplay(0x0)",
        "eglInitialize(display, null, null)",
    };
    EXPECT_EQ(GlTestStandInTake(), expect);
    // A second reference and the display query use the display they have: no EGL call.
    ASSERT_TRUE(GlBindAddRef());
    EXPECT_NE(GlBindGetDisplay(), nullptr);
    EXPECT_TRUE(GlTestStandInTake().empty());
}

TEST_F(GlBindTest, FailedInitializeLogsItsCodeAndHoldsNothing) {
    GlApiLoad();
    GlTestStandInSet(GL_STANDIN_FAIL_INITIALIZE);
    CTestLogCapture log;
    EXPECT_FALSE(GlBindAddRef());
    EXPECT_EQ(GlBindTestRefCount(), 0u);
    EXPECT_EQ(GlBindGetDisplay(), nullptr);
    std::vector<TestLogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u); // one per attempt
    EXPECT_EQ(lines[0].first, LOG_ERROR);
    // EGL_NOT_INITIALIZED, written as a number.
    EXPECT_NE(lines[0].second.find(L"eglInitialize"), std::wstring::npos);
    EXPECT_NE(lines[0].second.find(L"12289"), std::wstring::npos);
    EXPECT_EQ(lines[0].second.find(L"ANGLE"), std::wstring::npos);

    GlTestStandInSet(0);
    EXPECT_TRUE(GlBindAddRef());
}

TEST_F(GlBindTest, TwoDevicesShareOneDisplay) {
    ASSERT_TRUE(GlBindAddRef());
    EGLDisplay first = GlBindGetDisplay();
    ASSERT_TRUE(GlBindAddRef());
    EXPECT_EQ(GlBindGetDisplay(), first);
    EXPECT_EQ(GlBindTestRefCount(), 2u);

    GlTestStandInSet(GL_STANDIN_RECORD);
    GlBindRelease();
    // The second device still holds it: no new initialisation.
    EXPECT_EQ(GlBindGetDisplay(), first);
    EXPECT_TRUE(GlTestStandInTake().empty());

    // The last release forgets the display without calling EGL; the next query initialises again.
    GlBindRelease();
    EXPECT_TRUE(GlTestStandInTake().empty());
    EXPECT_NE(GlBindGetDisplay(), nullptr);
    std::vector<std::string> calls = GlTestStandInTake();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2], "eglInitialize(display, null, null)");
    EXPECT_EQ(GlBindTestRefCount(), 0u);
}

TEST_F(GlBindTest, ReleaseWithoutReferenceIsFatal) {
    EXPECT_ASSERTION(GlBindRelease(), "m_refCount");
    EXPECT_EQ(GlBindTestRefCount(), 0u);
}

// A device still holding the binding when the program ends is a leak the exit reports.
TEST_F(GlBindTest, ReferenceLeftAtExitIsFatal) {
    EXPECT_ASSERTION_DEATH(
        {
            GlBindAddRef();
            exit(0);
        },
        "!m_refCount");
}

// The lists as EGL receives them: the stand-in records every word.
TEST_F(GlBindTest, ConfigurationAndContextAttributesInOrder) {
    ASSERT_TRUE(GlBindAddRef());
    EGLDisplay display = GlBindGetDisplay();
    GlTestStandInSet(GL_STANDIN_RECORD);
    EGLConfig config = nullptr;
    EGLint    count  = 0;
    ASSERT_TRUE(eglChooseConfig(display, g_glBindConfigAttribs, &config, 1, &count));
    EXPECT_EQ(count, 1);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, g_glBindContextAttribs);
    ASSERT_NE(context, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);

    // Renderable type ES 3, RGB colour buffer, red, green, blue 8, depth 24, stencil 8; client version 3.
    std::vector<std::string> expect = {
        "eglChooseConfig(display, {0x3040, 0x40, 0x303f, 0x308e, 0x3024, 0x8, 0x3023, 0x8, 0x3022, 0x8, "
        "0x3025, 0x18, 0x3026, 0x8, 0x3038}, ptr, 1)",
        "eglCreateContext(display, config, null, {0x3098, 0x3, 0x3038})",
        "eglDestroyContext(display, context)",
    };
    EXPECT_EQ(GlTestStandInTake(), expect);
}

TEST(GlBindCheck, GlErrorIsFatalWithItsCodeAndTheCallersPlace) {
    struct {
        GLenum       code;
        const char * text;
    } cases[] = {
        { GL_OUT_OF_MEMORY, "result != GL_NO_ERROR, result = 0x0505" },
        { GL_INVALID_ENUM, "result != GL_NO_ERROR, result = 0x0500" },
        { 0x1F, "result != GL_NO_ERROR, result = 0x001f" },
        { 0x12345, "result != GL_NO_ERROR, result = 0x12345" },
    };
    for (const auto & c : cases) {
        bool failed = false;
        try {
            GlCheckGlError(c.code, "GlCaller.cpp", 321);
        }
        catch (const EdAssertionForTest & failure) {
            failed = true;
            EXPECT_STREQ(failure.expression, c.text);
            EXPECT_STREQ(failure.file, "GlCaller.cpp");
            EXPECT_EQ(failure.line, 321);
        }
        EXPECT_TRUE(failed) << c.text;
    }
}

} // namespace GlBindTestNs
