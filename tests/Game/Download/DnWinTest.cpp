// DnWinTest: the download windows under the test display: bitmaps read back, pages, texts, commands and pictures.
#include "DnFake.h"

#include "Game/Download/DnDlgInt.h"

#include "Base/Os/Win32/OsDpi.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Os/Win32/Win32ForTest.h"
#include "Base/Rtl/Mem.h"
#include "Base/Services/Language.h"

#include "TestUtil.h"
#include "Game/Download/DownloadForTest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One read-back of a window's bitmap.
struct WinBitmap {
    bool Read (DnDlg * dlg) {
        pixels.assign((size_t)2600 * 1700 * 3, 0);
        return DnDlgReadBitmapForTest(dlg, pixels.data(), pixels.size(), &width, &height);
    }
    u32 At (int x, int y) const {
        const u8 * p = &pixels[((size_t)y * width + x) * 3];
        return (u32)p[2] << 16 | (u32)p[1] << 8 | p[0];
    }
    // Pixels of the rectangle within tolerance of a colour (each component).
    int CountNear (int left, int top, int right, int bottom, u32 rgb, int tolerance) const {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                u32  p      = At(x, y);
                bool within = true;
                for (int shift = 0; shift < 24; shift += 8) {
                    int d = (int)((p >> shift) & 0xFF) - (int)((rgb >> shift) & 0xFF);
                    within &= d <= tolerance && d >= -tolerance;
                }
                count += within;
            }
        return count;
    }
    std::vector<u8> pixels;
    int             width = 0, height = 0;
};

// The window's blend, written out: (old * (255 - a) + new * a + 128) / 255.
u32 WinBlend (u32 old, u32 argb) {
    u32 a = argb >> 24, r = 0;
    for (int s = 0; s < 24; s += 8)
        r |= ((((old >> s) & 0xFF) * (255 - a) + ((argb >> s) & 0xFF) * a + 128) / 255) << s;
    return r;
}

// The stripes behind every 512 x 360 window, written out from their description.
u32 WinStripeAt (int x) {
    return (x % 4) < 2 ? 0x737373 : 0x7D7D7D;
}

void WinClick (DnDlg * dlg, int x, int y) {
    OsInputRecord down = { OS_INPUT_BUTTON_DOWN, x, y, OS_INPUT_BUTTON_LEFT, 0, nullptr };
    OsInputRecord up   = { OS_INPUT_BUTTON_UP, x, y, OS_INPUT_BUTTON_LEFT, 0, nullptr };
    DnDlgInputForTest(dlg, down);
    DnDlgInputForTest(dlg, up);
}

void WinKey (DnDlg * dlg, unsigned key) {
    OsInputRecord down = { OS_INPUT_KEY_DOWN, 0, 0, (int)key, 0, nullptr };
    OsInputRecord up   = { OS_INPUT_KEY_UP, 0, 0, (int)key, 0, nullptr };
    DnDlgInputForTest(dlg, down);
    DnDlgInputForTest(dlg, up);
}

// A message in the queue, so that a waiting pump returns.
void WinNudge (DnDlg * dlg) {
    if (OsWindowGetHandle(dlg))
        PostMessageW(OsWindowGetHandle(dlg), WM_NULL, 0, 0);
}

DnCtl * WinControl (DnDlg * dlg, unsigned id) {
    return DnDlgFindControl(dlg, id);
}

bool WinHasText (DnDlg * dlg, const std::string & text) {
    for (AlertCtl * ctl : dlg->m_controls)
        if (ctl->text && text == ctl->text)
            return true;
    return false;
}

std::string WinText (DnDlg * dlg, unsigned id) {
    DnCtl * ctl = DnDlgFindControl(dlg, id);
    return ctl && ctl->base.text ? ctl->base.text : "<none>";
}

// The figures the poll seam hands the windows.
struct WinFigures {
    u32 signature, percent, bar, phase, bytes, rate, files;
};
WinFigures g_winFigures;

void WinPoll (unsigned, const FcProgress &, u32 * signature, u32 * percent, u32 * bar, u32 * phase, u32 * bytes,
              u32 * rate, u32 * files) {
    *signature = g_winFigures.signature;
    *percent   = g_winFigures.percent;
    *bar       = g_winFigures.bar;
    *phase     = g_winFigures.phase;
    *bytes     = g_winFigures.bytes;
    *rate      = g_winFigures.rate;
    *files     = g_winFigures.files;
}

// The pump hook runs the test's own step.
std::function<void(DnDlg *)> g_winHook;
unsigned                     g_winHookCalls;

void WinHook (DnDlg * dlg, void *) {
    ++g_winHookCalls;
    if (g_winHook)
        g_winHook(dlg);
}

bool     g_winValid;
bool     g_winRegistered;
unsigned g_winValidateCalls;

bool WinValidate (OsWindowHandle, unsigned, wchar_t *) {
    ++g_winValidateCalls;
    return g_winValid;
}
bool WinBrowse (unsigned chars, wchar_t * folder) {
    wcsncpy(folder, L"C:\\Games\\Elsewhere", chars);
    return true;
}
bool WinRegistered () {
    return g_winRegistered;
}

class DnWin : public ::testing::Test {
protected:
    void SetUp () override {
        DnFakeReset();
        OsWindowSetHiddenForTest(true);
        OsSetLanguage(0);
        g_winFigures      = { 1, 0, 0, DOWNLOAD_PHASE_CONNECTING, 0, 0, (u32)-1 };
        g_winHook         = nullptr;
        g_winHookCalls    = 0;
        g_winValid        = true;
        g_winRegistered   = false;
        g_winValidateCalls = 0;
        DnDlgSetPollForTest(WinPoll);
        DnDlgSetPumpHookForTest(WinHook, nullptr);
        DnDlgSetFolderCallsForTest(WinValidate, WinBrowse, WinRegistered);
    }
    void TearDown () override {
        DnDlgSetPollForTest(nullptr);
        DnDlgSetPumpHookForTest(nullptr, nullptr);
        DnDlgSetFolderCallsForTest(nullptr, nullptr, nullptr);
        OsWindowSetDpiForTest(0);
        OsWindowSetHiddenForTest(false);
        DnFakeRestore();
    }
    FcProgress m_progress = {};
};

//============================================================================
// Pictures
//============================================================================
// The 565 expansion and the palette rules, written out independently of the decoder.
u32 WinExpand (unsigned c) {
    unsigned r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return (r * 255 + 15) / 31 << 16 | (g * 255 + 31) / 63 << 8 | (b * 255 + 15) / 31;
}

struct WinBlock {
    u16 c0, c1;
    u32 indices;
};

// 8 x 4 texels: a three-colour block with transparent texels, then a four-colour one.
const WinBlock kWinBlocks[] = {
    { 0x001F, 0xF800, 0xE4E4E4E4u },    // blue <= red: index 3 transparent
    { 0xFFE0, 0x07E0, 0x1B1B1B1Bu },    // yellow > green: four colours
};

// The reference texel (rgb, or -1 for transparent).
long long WinReference (int x, int y) {
    const WinBlock & b   = kWinBlocks[x / 4];
    unsigned         idx = (b.indices >> (2 * (y * 4 + x % 4))) & 3;
    u32              e0 = WinExpand(b.c0), e1 = WinExpand(b.c1);
    auto mix = [&](int w0, int w1, int d) {
        u32 r = 0;
        for (int s = 0; s < 24; s += 8)
            r |= (((e0 >> s) & 0xFF) * w0 + ((e1 >> s) & 0xFF) * w1) / d << s;
        return r;
    };
    if (idx == 0) return e0;
    if (idx == 1) return e1;
    if (b.c0 > b.c1) return idx == 2 ? mix(2, 1, 3) : mix(1, 2, 3);
    return idx == 2 ? (long long)mix(1, 1, 2) : -1;
}

std::vector<u8> WinBlockBytes () {
    std::vector<u8> bytes;
    for (const WinBlock & b : kWinBlocks) {
        u8 block[8] = { (u8)b.c0, (u8)(b.c0 >> 8), (u8)b.c1, (u8)(b.c1 >> 8), (u8)b.indices, (u8)(b.indices >> 8),
                        (u8)(b.indices >> 16), (u8)(b.indices >> 24) };
        bytes.insert(bytes.end(), block, block + 8);
    }
    return bytes;
}

TEST_F(DnWin, PictureTexelsMatchTheBlockRulesAndTransparentOnesLeaveTheBackground) {
    std::vector<u8> blocks = WinBlockBytes();
    // Stored, not packed: the compressor's raw form (packed size equals the size).
    DnPicture picture = { 8, 4, (unsigned)blocks.size(), (unsigned)blocks.size(), blocks.data() };
    const u32 background = 0x123456;
    for (unsigned dpi : { 96u, 192u }) {
        SCOPED_TRACE(dpi);
        OsWindowSetDpiForTest(dpi);
        DnDlg * dlg = DnDlgCreateWindow(DN_DLG_ERROR, DN_SMALL_WIDTH, DN_SMALL_HEIGHT, false);
        ASSERT_TRUE(dlg);
        DnCtl * controls[] = {
            DnCtlCreateFill(0, { 0, 0, 64, 64 }, 0xFF000000 | background),
            DnCtlCreatePicture(0, { 10, 20, 18, 24 }, picture),
        };
        DnDlgAddControls(dlg, controls, 2);
        WinBitmap bmp;
        ASSERT_TRUE(bmp.Read(dlg));
        int scale = (int)dpi / 96;
        int transparent = 0;
        for (int y = 0; y < 4 * scale; ++y)
            for (int x = 0; x < 8 * scale; ++x) {
                long long want = WinReference(x / scale, y / scale);
                transparent += want < 0;
                EXPECT_EQ(want < 0 ? background : (u32)want, bmp.At(10 * scale + x, 20 * scale + y))
                    << x << ", " << y;
            }
        EXPECT_GT(transparent, 0);
        // Around it, the background.
        EXPECT_EQ(background, bmp.At(9 * scale, 20 * scale));
        EXPECT_EQ(background, bmp.At(18 * scale, 23 * scale));
        DnDlgDestroy(dlg);
    }
}

TEST_F(DnWin, DamagedPictureOrImageDrawsNothing) {
    std::vector<u8> blocks = WinBlockBytes();
    const u8 junk[] = { 0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8 };
    struct Case {
        const char * name;
        DnCtl *      ctl;
    } cases[] = {
        { "block count", DnCtlCreatePicture(0, { 0, 0, 8, 8 }, DnPicture { 8, 8, (unsigned)blocks.size(),
                                                                           (unsigned)blocks.size(), blocks.data() }) },
        { "packed stream", DnCtlCreatePicture(0, { 0, 0, 8, 4 }, DnPicture { 8, 4, 16, 12, junk }) },
        { "image", DnCtlCreateImage(0, { 0, 0, 8, 8 }, DnImageFile { sizeof(junk), junk }) },
        { "bar fill", DnCtlCreateImageBar(0, { 0, 0, 8, 8 }, 0x00000000, DnImageFile { sizeof(junk), junk }) },
    };
    for (Case & c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> pixels((size_t)8 * 8 * 3, 0x5A);
        AlertCanvas     canvas = { nullptr, pixels.data(), 8, 8, 96, {} };
        c.ctl->value           = 100;
        DnCtlDraw(c.ctl, canvas);
        EXPECT_EQ(std::vector<u8>(pixels.size(), 0x5A), pixels);
        DnCtlDestroy(c.ctl);
    }
}

TEST_F(DnWin, EmbeddedArtDecodes) {
    for (const DnPicture * p : { &g_dnArtFolder, &g_dnArtLogo, &g_dnArtBanner, &g_dnArtBannerLarge }) {
        u32 * texels = DnCtlDecodePicture(*p);
        EXPECT_TRUE(texels) << p->width << " x " << p->height;
        MemFree(texels);
    }
    const struct {
        const DnImageFile * file;
    } images[] = { { &g_dnArtBackground }, { &g_dnArtUpdateLogo }, { &g_dnArtBarFill } };
    for (const auto & i : images) {
        int   w = 0, h = 0;
        u32 * pixels = DnImageDecode(i.file->data, i.file->bytes, &w, &h);
        EXPECT_TRUE(pixels);
        EXPECT_GT(w, 0);
        MemFree(pixels);
    }
    EXPECT_EQ(16u, g_dnArtFolder.width);
    EXPECT_EQ(64u, g_dnArtLogo.height);
    EXPECT_EQ(460u, g_dnArtBanner.width);
    EXPECT_EQ(360u, g_dnArtBannerLarge.height);
}

//============================================================================
// Shapes drawn on a bare canvas
//============================================================================
struct WinCanvas {
    WinCanvas (int w, int h, u8 fill) : width(w), height(h), pixels((size_t)w * h * 3, fill) {}
    AlertCanvas Canvas () { return { nullptr, pixels.data(), width, height, 96, {} }; }
    u32 At (int x, int y) const {
        const u8 * p = &pixels[((size_t)y * width + x) * 3];
        return (u32)p[2] << 16 | (u32)p[1] << 8 | p[0];
    }
    int width, height;
    std::vector<u8> pixels;
};

TEST_F(DnWin, BarsFillTheirShareOfTheRectangle) {
    struct Case {
        unsigned value;
        bool     percent;
        int      filledTo;  // first unfilled column
    } cases[] = {
        { 0, false, 10 }, { 2048, false, 10 + 50 }, { 4095, false, 10 + 99 }, { 4096, false, 110 }, { 9999, false, 110 },
        // Percent bars: outline 2, inside 96 wide: (v * 96 + 50) / 100.
        { 0, true, 12 }, { 40, true, 12 + 38 }, { 99, true, 12 + 95 }, { 100, true, 108 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << (c.percent ? " percent" : " bar"));
        WinCanvas canvas(128, 40, 0);
        DnCtl * ctl = c.percent ? DnCtlCreatePercentBar(0, { 10, 10, 110, 30 }, 0xFF464646, 0xFFE0E0E0)
                                : DnCtlCreateBar(0, { 10, 10, 110, 30 }, 0xFF464646);
        ctl->value  = c.value;
        DnCtlDraw(ctl, canvas.Canvas());
        int y = 13;
        for (int x = c.percent ? 12 : 10; x < (c.percent ? 108 : 110); ++x)
            EXPECT_EQ(x < c.filledTo ? 0x464646u : 0u, canvas.At(x, y)) << x;
        if (c.percent) {
            EXPECT_EQ(0x464646u, canvas.At(10, 20));    // the outline
            EXPECT_EQ(0x464646u, canvas.At(109, 20));
        }
        EXPECT_EQ(0u, canvas.At(9, y));
        DnCtlDestroy(ctl);
    }
}

TEST_F(DnWin, FillsBlendByAlphaAndStripesCycle) {
    WinCanvas canvas(16, 4, 0x80);
    DnCtl * fill = DnCtlCreateFill(0, { 0, 0, 8, 4 }, 0x40FF0000);
    DnCtlDraw(fill, canvas.Canvas());
    // (0x80 * (255 - 0x40) + 0xFF * 0x40 + 128) / 255 = 0xA0 and (0x80 * 191 + 128) / 255 = 0x60.
    EXPECT_EQ((u32)(0xA0 << 16 | 0x60 << 8 | 0x60), canvas.At(3, 2));
    DnCtl * stripes = DnCtlCreateStripes(0, { 8, 0, 16, 4 }, g_dnStripeColors, DN_STRIPE_COLORS);
    DnCtlDraw(stripes, canvas.Canvas());
    for (int x = 8; x < 16; ++x)
        EXPECT_EQ(WinStripeAt(x - 8), canvas.At(x, 1)) << x;
    DnCtlDestroy(fill);
    DnCtlDestroy(stripes);
}

TEST_F(DnWin, ShineLightsOnlyPixelsInItsRangeNearItsBand) {
    WinCanvas canvas(80, 2, 0);
    // Left half inside the range, right half outside it.
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 2; ++y)
            memset(&canvas.pixels[((size_t)y * 80 + x) * 3], x < 40 ? 0x50 : 0x90, 3);
    DnCtl * shine = DnCtlCreateShine(0, { 0, 0, 80, 2 }, 0xFFE0E0E0, 0xFF404040, 0xFF6A6A6A);
    struct Case {
        u32  value;
        int  lit;       // the band's centre column, or -1 for none lit inside the range
    } cases[] = { { 16, 0 }, { 36, 20 }, { 92, -1 } };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.value);
        WinCanvas copy = canvas;
        shine->value   = c.value;
        DnCtlDraw(shine, copy.Canvas());
        for (int x = 0; x < 80; ++x) {
            bool lit = copy.At(x, 0) != canvas.At(x, 0);
            if (x >= 40 || c.lit < 0)
                EXPECT_FALSE(lit) << x;
            else
                EXPECT_EQ(x > c.lit - 16 && x < c.lit + 16, lit) << x;
        }
        if (c.lit >= 0) {
            EXPECT_GT(copy.At(c.lit, 1) & 0xFF, 0x50u);
        }
    }
    DnCtlDestroy(shine);
}

//============================================================================
// The install check
//============================================================================
enum WinAction { WIN_CLICK_1, WIN_CLICK_2, WIN_CLICK_3, WIN_ENTER, WIN_CLOSE };

TEST_F(DnWin, InstallCheckChoices) {
    const int optionY[] = { 276, 300, 324 };
    struct Case {
        bool      noRun, cafe;
        WinAction action;
        unsigned  result;
    } cases[] = {
        { false, false, WIN_CLICK_1, DOWNLOAD_SPLASH_RUN },
        { false, false, WIN_CLICK_2, DOWNLOAD_SPLASH_REINSTALL },
        { false, false, WIN_CLICK_3, DOWNLOAD_SPLASH_UNINSTALL },
        { false, false, WIN_ENTER, DOWNLOAD_SPLASH_RUN },
        { false, false, WIN_CLOSE, DOWNLOAD_SPLASH_CLOSED },
        { false, true, WIN_CLICK_1, DOWNLOAD_SPLASH_RUN },
        { false, true, WIN_CLOSE, DOWNLOAD_SPLASH_CLOSED },
        // Without a run option its place holds a text: the click does nothing
        // and the window is then closed.
        { true, false, WIN_CLICK_1, DOWNLOAD_SPLASH_CLOSED },
        { true, false, WIN_CLICK_3, DOWNLOAD_SPLASH_UNINSTALL },
        { true, false, WIN_ENTER, DOWNLOAD_SPLASH_REINSTALL },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(::testing::Message() << "no run " << c.noRun << ", cafe " << c.cafe << ", action " << c.action);
        g_winHookCalls = 0;
        g_winHook      = [&](DnDlg * dlg) {
            if (g_winHookCalls > 1) {
                OsWindowClose(dlg);
                return;
            }
            switch (c.action) {
                case WIN_CLICK_1: WinClick(dlg, 100, optionY[0]); break;
                case WIN_CLICK_2: WinClick(dlg, 100, optionY[1]); break;
                case WIN_CLICK_3: WinClick(dlg, 100, optionY[2]); break;
                case WIN_ENTER: WinKey(dlg, KEY_ENTER); break;
                case WIN_CLOSE: OsWindowClose(dlg); break;
            }
            if (!dlg->command)
                WinNudge(dlg);
        };
        EXPECT_EQ(c.result, DownloadSplashCreate(L"C:\\Program Files\\Valdren", c.noRun, c.cafe ? 1 : 0));
    }
}

TEST_F(DnWin, InstallCheckLayoutsShowTheirTextsAndFocus) {
    struct Case {
        bool noRun, cafe;
    } cases[] = { { false, false }, { false, true }, { true, false } };
    for (const Case & c : cases) {
        SCOPED_TRACE(::testing::Message() << "no run " << c.noRun << ", cafe " << c.cafe);
        g_winHook = [&](DnDlg * dlg) {
            WinBitmap bmp;
            ASSERT_TRUE(bmp.Read(dlg));
            EXPECT_EQ(512, bmp.width);
            EXPECT_EQ(360, bmp.height);
            // Stripes where nothing else is; the path's box.
            EXPECT_EQ(WinStripeAt(4), bmp.At(4, 350));
            EXPECT_EQ(WinStripeAt(6), bmp.At(6, 350));
            EXPECT_EQ(0x404040u, bmp.At(56, 206));
            EXPECT_GT(bmp.CountNear(81, 208, 464, 226, 0x000000, 0x30), 20) << "the path";
            // The red cafe heading only in the cafe setup.
            int red = bmp.CountNear(54, 240, 502, 264, 0xCF0000, 0x30);
            EXPECT_EQ(c.cafe, red > 10) << red;
            // The focused option (the first) in the light colour, the others not.
            int firstY = c.noRun ? 288 : 264;
            EXPECT_GT(bmp.CountNear(54, firstY, 502, firstY + 24, 0xE0E0E0, 0x20), 20);
            EXPECT_EQ(0, bmp.CountNear(54, 312, 502, 336, 0xE0E0E0, 0x20));
            EXPECT_EQ(c.noRun ? 0 : 1, WinControl(dlg, 1) ? 1 : 0);
            // Down moves the focus on.
            OsInputRecord down = { OS_INPUT_KEY_DOWN, 0, 0, KEY_DOWN, 0, nullptr };
            DnDlgInputForTest(dlg, down);
            WinBitmap after;
            ASSERT_TRUE(after.Read(dlg));
            EXPECT_EQ(0, after.CountNear(54, firstY, 502, firstY + 24, 0xE0E0E0, 0x20));
            EXPECT_GT(after.CountNear(54, firstY + 24, 502, firstY + 48, 0xE0E0E0, 0x20), 20);
            OsWindowClose(dlg);
        };
        EXPECT_EQ((unsigned)DOWNLOAD_SPLASH_CLOSED, DownloadSplashCreate(L"C:\\Valdren", c.noRun, c.cafe));
    }
}

//============================================================================
// The update window
//============================================================================
TEST_F(DnWin, UpdateTextsByPhase) {
    struct Case {
        u32          phase, bytes, rate, files;
        const char * status;
        const char * remaining;
    } cases[] = {
        { DOWNLOAD_PHASE_CONNECTING, 0, 0, (u32)-1, "Connecting to Orvane", "" },
        { DOWNLOAD_PHASE_DOWNLOADING, 1024000, 2048, 1, "Downloading 1.0MB (2KB/sec)", "1 file remaining" },
        { DOWNLOAD_PHASE_DOWNLOADING, 1023999, 1535, 2, "Downloading 999KB (1KB/sec)", "2 files remaining" },
        { DOWNLOAD_PHASE_DOWNLOADING, 1023999, 1536, 0, "Downloading 999KB (2KB/sec)", "0 files remaining" },
        { DOWNLOAD_PHASE_DOWNLOADING, 5 * 1024000 + 7 * 102400 + 5, 0, 12, "Downloading 5.7MB (0KB/sec)",
          "12 files remaining" },
        { DOWNLOAD_PHASE_DECOMPRESSING, 0, 0, (u32)-1, "Decompressing", "" },
        { DOWNLOAD_PHASE_LOADING, 0, 0, (u32)-1, "Loading", "" },
        { DOWNLOAD_PHASE_FAILED, 0, 0, (u32)-1, "Download failed!", "" },
    };
    DnDlg * dlg = DnDlgCreateUpdate(false);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(DnDlgUpdate(dlg, FILECLI_STATE_LOOKUP, m_progress));
    EXPECT_EQ("Connecting to Orvane", WinText(dlg, 3));
    u32 signature = 10;
    for (const Case & c : cases) {
        SCOPED_TRACE(c.status);
        g_dnFake.nowMs += 250;
        g_winFigures = { ++signature, 50, 0, c.phase, c.bytes, c.rate, c.files };
        EXPECT_TRUE(DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress));
        EXPECT_EQ(c.status, WinText(dlg, 3));
        EXPECT_EQ(c.remaining, WinText(dlg, 4));
        EXPECT_TRUE(DnDlgAllowsInstall(dlg));
    }
    DnDlgDestroy(dlg);
}

TEST_F(DnWin, UpdateRefreshWaitsForTimeAndAChangeUnlessFull) {
    DnDlg * dlg = DnDlgCreateUpdate(false);
    ASSERT_TRUE(dlg);
    DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress);
    g_winFigures = { 2, 10, 0, DOWNLOAD_PHASE_DOWNLOADING, 2048, 0, 3 };
    DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress);
    EXPECT_EQ("Downloading 2KB (0KB/sec)", WinText(dlg, 3));
    struct Step {
        u32          advanceMs, signature, percent, bytes;
        const char * shown;
    } steps[] = {
        { 199, 3, 20, 4096, "Downloading 2KB (0KB/sec)" },     // too soon
        { 1, 3, 20, 4096, "Downloading 4KB (0KB/sec)" },       // 200 ms on
        { 300, 3, 30, 8192, "Downloading 4KB (0KB/sec)" },     // the same signature
        { 10, 4, 100, 9216, "Downloading 9KB (0KB/sec)" },     // full: at once
    };
    for (const Step & s : steps) {
        g_dnFake.nowMs += s.advanceMs;
        g_winFigures.signature = s.signature;
        g_winFigures.percent   = s.percent;
        g_winFigures.bytes     = s.bytes;
        DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress);
        EXPECT_EQ(s.shown, WinText(dlg, 3)) << s.advanceMs;
    }
    EXPECT_EQ(100u, WinControl(dlg, 2)->value);
    DnDlgDestroy(dlg);
}

TEST_F(DnWin, UpdateWindowAtBothSizesShowsItsBarAndTexts) {
    for (bool small : { false, true }) {
        SCOPED_TRACE(small ? "640 x 400" : "1280 x 800");
        int     shift = small ? 1 : 0;
        DnDlg * dlg   = DnDlgCreateUpdate(small);
        ASSERT_TRUE(dlg);
        DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress);
        g_winFigures = { 7, 50, 0, DOWNLOAD_PHASE_DOWNLOADING, 1024000, 0, 1 };
        g_dnFake.nowMs += 500;
        DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress);
        WinBitmap bmp;
        ASSERT_TRUE(bmp.Read(dlg));
        EXPECT_EQ(1280 >> shift, bmp.width);
        EXPECT_EQ(800 >> shift, bmp.height);
        EXPECT_EQ(small ? 0xA0u : 0x220u, WinControl(dlg, 3)->base.style);
        EXPECT_EQ(small ? 0xA2u : 0x222u, WinControl(dlg, 4)->base.style);
        // The bar: filled to (50 * 1165 + 50) / 100 = 583 units with the fill
        // art (orange: red well above blue), the rest the track colour.
        int barY    = 727 >> shift;
        int fillEnd = (60 + 583) >> shift;
        for (int x : { (60 + 100) >> shift, (60 + 560) >> shift }) {
            u32 p = bmp.At(x, barY);
            EXPECT_GT((p >> 16) & 0xFF, (p & 0xFF) + 100) << x;
        }
        for (int x : { fillEnd + 2, (1225 >> shift) - 2 })
            EXPECT_EQ(0x1F2433u, bmp.At(x, barY)) << x;
        // White text on the left (status) and right (files) of the text row.
        int textTop = 645 >> shift, textBottom = 715 >> shift;
        EXPECT_GT(bmp.CountNear(60 >> shift, textTop, 640 >> shift, textBottom, 0xFFFFFF, 0x10), 50);
        EXPECT_GT(bmp.CountNear(900 >> shift, textTop, 1225 >> shift, textBottom, 0xFFFFFF, 0x10), 20);
        DnDlgDestroy(dlg);
    }
}

TEST_F(DnWin, UpdateFailureBoxAndItsOk) {
    DnDlg * dlg = DnDlgCreateUpdate(false);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(DnDlgUpdate(dlg, FILECLI_STATE_LOOKUP, m_progress));
    EXPECT_TRUE(DnDlgUpdate(dlg, FILECLI_STATE_CONNECT_FAILURE, m_progress));
    EXPECT_EQ(2u, dlg->page);
    EXPECT_FALSE(DnDlgAllowsInstall(dlg));
    WinBitmap bmp;
    ASSERT_TRUE(bmp.Read(dlg));
    EXPECT_EQ(0xC02040u, bmp.At(70, 612));
    EXPECT_EQ(0xC02040u, bmp.At(1212, 270));
    EXPECT_GT(bmp.CountNear(76, 276, 1180, 560, 0xFFFFE0, 0x10), 100) << "the message";
    // The OK button's face, left of its caption: 0xE0E0C0 at alpha 0xE0 over the box.
    EXPECT_EQ(WinBlend(0xC02040, 0xE0E0E0C0), bmp.At(1104, 584));

    // Pressing beside the button does nothing; on it, the window ends the start.
    WinClick(dlg, 1000, 584);
    WinNudge(dlg);
    EXPECT_TRUE(DnDlgUpdate(dlg, FILECLI_STATE_CONNECT_FAILURE, m_progress));
    EXPECT_EQ(2u, dlg->page);
    WinClick(dlg, 1150, 584);
    EXPECT_TRUE(DnDlgUpdate(dlg, FILECLI_STATE_CONNECT_FAILURE, m_progress));
    EXPECT_FALSE(DnDlgUpdate(dlg, FILECLI_STATE_CONNECT_FAILURE, m_progress));
    DnDlgDestroy(dlg);
}

//============================================================================
// The install window
//============================================================================
TEST_F(DnWin, ConnectingBarValuesAtGivenTimes) {
    // Worked out apart from the window: the largest count of steps whose
    // running cost (4,000, growing by cost / 1,024) stays within t * 4,096.
    const u32 table[][2] = { { 0, 0 }, { 1, 1 }, { 10, 10 }, { 100, 98 }, { 500, 423 }, { 749, 587 },
                             { 1000, 730 }, { 2000, 1167 }, { 5000, 1911 }, { 10000, 2554 }, { 20000, 3233 },
                             { 60000, 4096 }, { 0xFFFFFFFF, 4096 } };
    for (const auto & row : table)
        EXPECT_EQ(row[1], DnDlgConnectingBar(row[0])) << row[0];
}

TEST_F(DnWin, InstallPagesFromConnectingToDownloading) {
    wchar_t folder[260] = L"C:\\Program Files\\Valdren";
    DnDlg * dlg         = DnDlgCreateInstall(folder, 260);
    ASSERT_TRUE(dlg);
    u32 start = g_dnFake.nowMs;
    EXPECT_TRUE(DnDlgUpdate(dlg, FILECLI_STATE_LOOKUP, m_progress));
    EXPECT_EQ(1u, dlg->page);
    EXPECT_TRUE(WinHasText(dlg, "Connecting to Orvane..."));
    const u32 steps[][3] = { // ms after the page opened, state, bar
        { 100, FILECLI_STATE_LOOKUP, 98 }, { 500, FILECLI_STATE_LOOKUP, 423 }, { 600, FILECLI_STATE_CONNECTED, 492 },
        { 749, FILECLI_STATE_CONNECTED, 587 }, { 750, FILECLI_STATE_CONNECTED, 4096 },
        { 1099, FILECLI_STATE_CONNECTED, 4096 } };
    for (const auto & s : steps) {
        SCOPED_TRACE(s[0]);
        g_dnFake.nowMs = start + s[0];
        EXPECT_TRUE(DnDlgUpdate(dlg, s[1], m_progress));
        EXPECT_EQ(1u, dlg->page);
        EXPECT_EQ(s[2], WinControl(dlg, 5)->value);
        DnCtl * shine = WinControl(dlg, 1);
        EXPECT_EQ(s[0] >= 750, shine != nullptr);
        if (shine) {
            EXPECT_EQ((s[0] - 600) / 2, shine->value);
        }
    }
    // 500 ms after the connection: no registered installation, the folder page.
    g_dnFake.nowMs = start + 1100;
    EXPECT_TRUE(DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress));
    EXPECT_EQ(2u, dlg->page);
    EXPECT_FALSE(DnDlgAllowsInstall(dlg));
    WinBitmap bmp;
    ASSERT_TRUE(bmp.Read(dlg));
    EXPECT_EQ(0x404040u, bmp.At(20, 250));                        // the folder box, left of the icon
    EXPECT_GT(bmp.CountNear(42, 234, 402, 252, 0x000000, 0x30), 20);  // the folder
    EXPECT_EQ(0xD4D0C8u, bmp.At(420 + 3, 270));                   // the OK button's face

    // Change... picks another folder and shows the page again.
    WinClick(dlg, 450, 242);
    EXPECT_EQ(2u, dlg->page);
    EXPECT_TRUE(WinHasText(dlg, "C:\\Games\\Elsewhere"));

    // A failure while the folder page is up waits until the user leaves it.
    WinNudge(dlg);
    EXPECT_TRUE(DnDlgUpdate(dlg, FILECLI_STATE_CONNECT_FAILURE, m_progress));
    EXPECT_EQ(2u, dlg->page);
    // OK: the folder is checked; refused, the folder page again.
    g_winValid = false;
    WinClick(dlg, 450, 270);
    EXPECT_EQ(3u, dlg->page);
    EXPECT_TRUE(DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress));
    EXPECT_EQ(1u, g_winValidateCalls);
    EXPECT_EQ(2u, dlg->page);
    g_winValid = true;
    WinClick(dlg, 450, 270);
    EXPECT_TRUE(DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress));
    EXPECT_EQ(4u, dlg->page);
    EXPECT_TRUE(DnDlgAllowsInstall(dlg));

    // The downloading page's bar follows the tracker's bar value.
    g_winFigures.bar = 2048;
    EXPECT_TRUE(DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress));
    EXPECT_EQ(2048u, WinControl(dlg, 5)->value);
    ASSERT_TRUE(bmp.Read(dlg));
    EXPECT_EQ(0x464646u, bmp.At(80 + 100, 332));
    EXPECT_EQ(WinStripeAt(404 - 20), bmp.At(404 - 20, 332));

    // The failure now shows the error page; its OK ends the start.
    EXPECT_TRUE(DnDlgUpdate(dlg, FILECLI_STATE_CONNECT_FAILURE, m_progress));
    EXPECT_EQ(5u, dlg->page);
    ASSERT_TRUE(bmp.Read(dlg));
    EXPECT_EQ(0x000000u, bmp.At(477, 292));
    EXPECT_GT(bmp.CountNear(36, 162, 458, 250, 0xFFFFFF, 0x10), 100);
    WinClick(dlg, 428, 270);
    EXPECT_FALSE(DnDlgUpdate(dlg, FILECLI_STATE_CONNECT_FAILURE, m_progress));
    DnDlgDestroy(dlg);
}

TEST_F(DnWin, InstallWithARegisteredPathSkipsTheFolderAndShowsTheInstallError) {
    g_winRegistered     = true;
    wchar_t folder[260] = L"C:\\Valdren";
    DnDlg * dlg         = DnDlgCreateInstall(folder, 260);
    ASSERT_TRUE(dlg);
    u32 start = g_dnFake.nowMs;
    DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress);
    g_dnFake.nowMs = start + 750;
    DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress);
    EXPECT_EQ(3u, dlg->page);
    DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress);
    EXPECT_EQ(4u, dlg->page);
    DnDlgShowInstallError(dlg);
    EXPECT_EQ(6u, dlg->page);
    bool text9 = false;
    for (AlertCtl * ctl : dlg->m_controls)
        text9 |= ctl->text && std::string(ctl->text).rfind("Unable To Install", 0) == 0;
    EXPECT_TRUE(text9);
    WinKey(dlg, KEY_ENTER);     // the page's only button has the focus
    EXPECT_FALSE(DnDlgUpdate(dlg, FILECLI_STATE_CONNECTED, m_progress));
    DnDlgDestroy(dlg);
}

//============================================================================
// The error, repair and disc windows
//============================================================================
TEST_F(DnWin, ErrorWindowEndsOnOkOrClose) {
    struct Case {
        const char * name;
        std::function<void(DnDlg *)> act;
    } cases[] = {
        { "OK clicked", [](DnDlg * dlg) { WinClick(dlg, 428, 270); } },
        { "Enter", [](DnDlg * dlg) { WinKey(dlg, KEY_ENTER); } },
        { "closed", [](DnDlg * dlg) { OsWindowClose(dlg); } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        g_winHookCalls = 0;
        bool checked   = false;
        g_winHook      = [&](DnDlg * dlg) {
            if (g_winHookCalls == 1) {
                WinBitmap bmp;
                ASSERT_TRUE(bmp.Read(dlg));
                checked = true;
                EXPECT_EQ(0x000000u, bmp.At(478, 200));
                EXPECT_GT(bmp.CountNear(36, 162, 476, 250, 0xFFFFFF, 0x10), 50);
                EXPECT_EQ(0xD4D0C8u, bmp.At(396, 266));
                // A click beside the button does nothing.
                WinClick(dlg, 300, 270);
                return;
            }
            if (g_winHookCalls == 2)
                c.act(dlg);
        };
        DnErrorShow("Something Failed\n\nThe archive could not be opened.");
        EXPECT_TRUE(checked);
        EXPECT_EQ(2u, g_winHookCalls);
    }
}

TEST_F(DnWin, RepairBarFollowsItsValue) {
    DnDlg * dlg = DnDlgCreateRepair();
    ASSERT_TRUE(dlg);
    DnDlgSetBar(dlg, 1024);
    WinBitmap bmp;
    ASSERT_TRUE(bmp.Read(dlg));
    EXPECT_EQ(0x464646u, bmp.At(80 + 80, 331));
    EXPECT_EQ(WinStripeAt(80 + 82), bmp.At(80 + 82, 331));
    EXPECT_GT(bmp.CountNear(80, 298, 404, 326, 0x464646, 0x20), 30) << "the text";
    DnDlgDestroy(dlg);
}

TEST_F(DnWin, DiscPromptEndsOnOkOrADeviceArrival) {
    DnDlg * dlg = DnDlgCreateDisc();
    ASSERT_TRUE(dlg);
    DnDlgSetPercent(dlg, 40);
    WinBitmap bmp;
    ASSERT_TRUE(bmp.Read(dlg));
    // Inside the outline, filled to (40 * 452 + 50) / 100 = 181 units.
    EXPECT_EQ(0x464646u, bmp.At(30 + 10, 258));
    EXPECT_EQ(0x464646u, bmp.At(30 + 180, 258));
    EXPECT_EQ(WinStripeAt(30 + 182), bmp.At(30 + 182, 258));

    struct Case {
        const char * name;
        std::function<void(DnDlg *)> act;
        bool again;
    } cases[] = {
        { "OK", [](DnDlg * d) { WinClick(d, 400, 320); }, true },
        { "device arrival", [](DnDlg * d) {
              OsInputRecord arrival = { OS_INPUT_DEVICE_CHANGE, 0, 0, 1, 0, nullptr };
              DnDlgInputForTest(d, arrival);
          }, true },
        { "device removal, then closed", [](DnDlg * d) {
              OsInputRecord removal = { OS_INPUT_DEVICE_CHANGE, 0, 0, 0, 0, nullptr };
              DnDlgInputForTest(d, removal);
              if (g_winHookCalls > 1)
                  OsWindowClose(d);
              else
                  WinNudge(d);
          }, false },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        g_winHookCalls = 0;
        g_winHook      = [&](DnDlg * d) {
            if (g_winHookCalls == 1) {
                bool prompt = false;
                for (AlertCtl * ctl : d->m_controls)
                    prompt |= ctl->text && std::string(ctl->text) == "Please insert disc 2.";
                EXPECT_TRUE(prompt);
                WinBitmap shot;
                ASSERT_TRUE(shot.Read(d));
                // The prompt's stripes cover the percent bar.
                EXPECT_EQ(WinStripeAt(500), shot.At(500, 258));
            }
            c.act(d);
        };
        EXPECT_EQ(c.again, DnDlgAskForDisc(dlg, 2));
        if (!c.again)
            break;
        // The install page again, its percent kept.
        EXPECT_EQ(nullptr, WinControl(dlg, 1));
        EXPECT_EQ(40u, WinControl(dlg, 2)->value);
    }
    DnDlgDestroy(dlg);
}

} // namespace
