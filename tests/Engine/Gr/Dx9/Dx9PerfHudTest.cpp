// Dx9PerfHudTest: the performance overlay over the core's graphs on a real device: graph records, keyboard,
// scale text, clamping of samples (read back from the back buffer) and restarting after a resize.
#include "Dx9TestDevice.h"

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Dx/DxBatch.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9PerfHud.h"
#include "Engine/Gr/Dx9/Dx9ForTest.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTestContext.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace Dx9PerfHudTestNs {

static u32 HudGraphId (HGrPerfGraph graph) {
    return ((CGrIdObject *)HandleGetObject(graph, HANDLE_KEY('g', 'r', 'p', 'g')))->m_id;
}

// The chart's place for a back buffer of width x height, from the overlay's layout rules.
struct HudChart {
    float left, top, right, bottom;
    u32   columns;
};
static HudChart HudExpectedChart (u32 width, u32 height) {
    u32 chartHeight = height * 60 / 100;
    u32 top         = (height - chartHeight) / 2;
    return { 4.0f, (float)top, (float)(width - 192 + 4), (float)(top + chartHeight), (width - 192) / 2 };
}

class Dx9PerfHudFixture : public GrTestContext::Fixture {
protected:
    static constexpr u32 kWidth  = 640;
    static constexpr u32 kHeight = 480;

    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        m_dev = new Dx9TestDevice(kWidth, kHeight);
        if (!m_dev->Ok())
            GTEST_SKIP() << "no Direct3D 9 device";
        Context()->perfHud = Dx9PerfHudCreate(m_dev->Device(), { Context()->upcalls, Context()->deviceIndex });
    }
    void TearDown () override {
        if (m_dev->Ok())
            Dx9PerfHudDestroy(Context()->perfHud);
        for (HGrPerfGraph graph : m_graphs)
            HandleClose(graph);
        delete m_dev;
        GrTestContext::Fixture::TearDown();
    }

    DxContext * Context () const { return m_dev->Context(); }
    CDx9PerfHud * Hud () const { return Context()->perfHud; }

    HGrPerfGraph MakeGraph (float minValue, float maxValue, std::vector<u32> colors = { 0xFFFF0000u },
                            u32 toggleCount = 0) {
        std::vector<const wchar_t *> names(colors.size(), L"series");
        std::vector<const wchar_t *> toggles(toggleCount, L"toggle");
        GrPerfRange                  range = { minValue, maxValue };
        HGrPerfGraph graph = GrPerfGraphCreate(L"Frame", (u32)colors.size(), names.data(), colors.data(), &range,
                                               toggleCount, toggles.data());
        m_graphs.push_back(graph);
        return graph;
    }

    void Send (u32 graphId, std::vector<float> values) {
        DdiCmdPerfGraphData cmd = {};
        cmd.hdr                 = { sizeof(cmd), DDI_CMD_PERF_GRAPH_DATA };
        cmd.graphId             = graphId;
        cmd.sample              = values.data();
        EXPECT_EQ(Dx9PerfHudGraphData(Context(), cmd), (DdiResult)DDI_OK);
    }

    void Draw () {
        IDirect3DDevice9 * device = m_dev->Device();
        ASSERT_TRUE(SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0)));
        // As the present does: the overlay's fixed state first.
        Dx9StateOverlay(Context());
        Dx9PerfHudDraw(Hud(), device);
    }

    // The back buffer's pixel (x, y) as 0xRRGGBB.
    u32 Pixel (u32 x, u32 y) {
        IDirect3DSurface9 * surface = nullptr;
        u32                 pixel   = 0xDEADBEEF;
        if (FAILED(m_dev->Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)))
            return pixel;
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            pixel = ((const u32 *)((const u8 *)locked.pBits + (size_t)y * locked.Pitch))[x] & 0xFFFFFF;
            surface->UnlockRect();
        }
        surface->Release();
        return pixel;
    }

    // Whether a row near y (one either side: lines may land on the neighbouring row) has the colour at x.
    bool ColorNearRow (u32 x, u32 y, u32 rgb) {
        for (u32 row = y - 1; row <= y + 1; ++row)
            if (Pixel(x, row) == rgb)
                return true;
        return false;
    }

    Dx9TestDevice *           m_dev = nullptr;
    std::vector<HGrPerfGraph> m_graphs;
};

TEST_F(Dx9PerfHudFixture, DataForALiveGraphMakesItsRecordAndAGoneGraphNone) {
    u32 live = HudGraphId(MakeGraph(0.0f, 100.0f));
    Send(live, { 10.0f });
    EXPECT_TRUE(Dx9PerfHudHasGraphForTest(Hud(), live));

    HGrPerfGraph goneGraph = MakeGraph(0.0f, 100.0f);
    u32          gone      = HudGraphId(goneGraph);
    m_graphs.pop_back();
    HandleClose(goneGraph);
    Send(gone, { 10.0f });
    EXPECT_FALSE(Dx9PerfHudHasGraphForTest(Hud(), gone));
    // An id far past every slot grows nothing into a graph either.
    Send(gone + 300, { 10.0f });
    EXPECT_FALSE(Dx9PerfHudHasGraphForTest(Hud(), gone + 300));

    // Nothing to show for a context without an overlay.
    CDx9PerfHud * hud  = Context()->perfHud;
    Context()->perfHud = nullptr;
    Send(live, { 10.0f });
    Context()->perfHud = hud;
}

TEST_F(Dx9PerfHudFixture, TabAndShiftTabCycleBetweenGraphsTwoAndFive) {
    // Ids come from the core's shared manager: make graphs until ids 2 and 5 both exist.
    bool have2 = false, have5 = false;
    for (int i = 0; i < 64 && !(have2 && have5); ++i) {
        u32 id = HudGraphId(MakeGraph(0.0f, 1.0f));
        have2 |= id == 2;
        have5 |= id == 5;
    }
    ASSERT_TRUE(have2 && have5);
    Send(2, { 0.5f });
    Send(5, { 0.5f });

    Dx9PerfHudDraw(Hud(), m_dev->Device()); // nothing current: the draw picks the first
    EXPECT_EQ(Dx9PerfHudGetCurrentForTest(Hud()), 2u);
    Dx9PerfHudCycle(Hud(), false);
    EXPECT_EQ(Dx9PerfHudGetCurrentForTest(Hud()), 5u);
    Dx9PerfHudCycle(Hud(), false);
    EXPECT_EQ(Dx9PerfHudGetCurrentForTest(Hud()), 2u);
    Dx9PerfHudCycle(Hud(), true);
    EXPECT_EQ(Dx9PerfHudGetCurrentForTest(Hud()), 5u);
    Dx9PerfHudCycle(Hud(), true);
    EXPECT_EQ(Dx9PerfHudGetCurrentForTest(Hud()), 2u);

    // Destroying the shown graph moves on to the other; ids past the slots are ignored.
    Dx9PerfHudDestroyGraph(Context(), 2);
    EXPECT_FALSE(Dx9PerfHudHasGraphForTest(Hud(), 2));
    EXPECT_EQ(Dx9PerfHudGetCurrentForTest(Hud()), 5u);
    Dx9PerfHudDestroyGraph(Context(), 1000);
    Dx9PerfHudDestroyGraph(Context(), 5);
    EXPECT_EQ(Dx9PerfHudGetCurrentForTest(Hud()), 0u);
    Dx9PerfHudCycle(Hud(), false);
    EXPECT_EQ(Dx9PerfHudGetCurrentForTest(Hud()), 0u);
}

struct HudScaleCase {
    float        minValue, maxValue;
    const char * labels[10];
};

TEST_F(Dx9PerfHudFixture, ScaleLabelsTenthsWholeOrWithTwoDecimals) {
    static const HudScaleCase kCases[] = {
        { 0.0f, 100.0f, { "10", "20", "30", "40", "50", "60", "70", "80", "90", "100" } },
        { 0.0f, 1.0f, { "0.10", "0.20", "0.30", "0.40", "0.50", "0.60", "0.70", "0.80", "0.90", "1.00" } },
        { 20.0f, 40.0f, { "22", "24", "26", "28", "30", "32", "34", "36", "38", "40" } },
        { 0.0f, 5.0f, { "0.50", "1.00", "1.50", "2.00", "2.50", "3.00", "3.50", "4.00", "4.50", "5.00" } },
    };
    for (const HudScaleCase & c : kCases) {
        u32 id = HudGraphId(MakeGraph(c.minValue, c.maxValue));
        Send(id, { c.minValue });
        while (Dx9PerfHudGetCurrentForTest(Hud()) != id)
            Dx9PerfHudCycle(Hud(), false);
        Draw();
        for (u32 step = 0; step < 10; ++step) {
            std::wstring text = Dx9PerfHudGetScaleTextForTest(Hud(), id, step);
            EXPECT_EQ(std::string(text.begin(), text.end()), c.labels[step])
                << "range " << c.minValue << " to " << c.maxValue << ", step " << step;
        }
    }
}

TEST_F(Dx9PerfHudFixture, ValuesPastTheRangeDrawOnTheChartEdges) {
    u32 id = HudGraphId(MakeGraph(0.0f, 100.0f, { 0xFFFF0000u, 0xFF00FF00u }));
    Send(id, { 0.0f, 0.0f }); // makes the record; there are no strips to hold it yet
    Draw();
    HudChart expected = HudExpectedChart(kWidth, kHeight);
    float    rect[4];
    u32      columns = 0;
    ASSERT_TRUE(Dx9PerfHudGetChartForTest(Hud(), id, rect, &columns));
    EXPECT_EQ(rect[0], expected.left);
    EXPECT_EQ(rect[1], expected.top);
    EXPECT_EQ(rect[2], expected.right);
    EXPECT_EQ(rect[3], expected.bottom);
    EXPECT_EQ(columns, expected.columns);

    // Ten columns far above and far below, then one inside the range.
    for (int i = 0; i < 10; ++i)
        Send(id, { 250.0f, -40.0f });
    Send(id, { 25.0f, 75.0f });
    for (u32 column = 0; column < 10; ++column) {
        EXPECT_EQ(Dx9PerfHudGetStripYForTest(Hud(), id, 0, column), expected.top) << column;
        EXPECT_EQ(Dx9PerfHudGetStripYForTest(Hud(), id, 1, column), expected.bottom) << column;
    }
    float height = expected.bottom - expected.top;
    EXPECT_FLOAT_EQ(Dx9PerfHudGetStripYForTest(Hud(), id, 0, 10), expected.top + height * 0.75f);
    EXPECT_FLOAT_EQ(Dx9PerfHudGetStripYForTest(Hud(), id, 1, 10), expected.top + height * 0.25f);

    // On screen: the red series runs along the chart's top edge, the green one along its bottom edge, over
    // the white frame; a sample drawn past the edge would leave the frame white there.
    Draw();
    EXPECT_TRUE(ColorNearRow(12, (u32)expected.top, 0xFF0000)) << std::hex << Pixel(12, (u32)expected.top);
    EXPECT_TRUE(ColorNearRow(12, (u32)expected.bottom, 0x00FF00)) << std::hex << Pixel(12, (u32)expected.bottom);
}

// The frame's last item may leave the device's fog on: the overlay's lines keep their own colours, and the
// draw code learns that the fog is off.
TEST_F(Dx9PerfHudFixture, TheOverlayIsDrawnWithoutTheFramesFog) {
    u32 id = HudGraphId(MakeGraph(0.0f, 100.0f, { 0xFFFF0000u, 0xFF00FF00u }));
    Send(id, { 0.0f, 0.0f });
    Draw();  // makes the strips that hold the samples
    for (int i = 0; i < 10; ++i)
        Send(id, { 250.0f, -40.0f });
    HudChart expected = HudExpectedChart(kWidth, kHeight);

    // As a fogged item leaves the device and the draw state: fog on, in blue, reaching everything.
    IDirect3DDevice9 * device = m_dev->Device();
    Dx9DrawResetState(Context());
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    // Ending before the eye: every depth is wholly fogged.
    const float range[2] = { -2.0f, -1.0f };
    DWORD       bits[2];
    memcpy(bits, range, sizeof(bits));
    device->SetRenderState(D3DRS_FOGSTART, bits[0]);
    device->SetRenderState(D3DRS_FOGEND, bits[1]);
    Context()->draw.fogMultisample &= ~(u32)DX_BATCH_ITEM_NO_FOG;

    Draw();
    EXPECT_TRUE(ColorNearRow(12, (u32)expected.top, 0xFF0000)) << std::hex << Pixel(12, (u32)expected.top);
    EXPECT_TRUE(ColorNearRow(12, (u32)expected.bottom, 0x00FF00)) << std::hex << Pixel(12, (u32)expected.bottom);
    DWORD fog = TRUE;
    device->GetRenderState(D3DRS_FOGENABLE, &fog);
    EXPECT_EQ((DWORD)FALSE, fog);
    EXPECT_TRUE(Context()->draw.fogMultisample & DX_BATCH_ITEM_NO_FOG);
}

TEST_F(Dx9PerfHudFixture, AResizeRestartsTheStripsOnTheBottomLine) {
    u32 id = HudGraphId(MakeGraph(0.0f, 10.0f));
    Send(id, { 0.0f });
    Draw();
    for (int i = 0; i < 5; ++i)
        Send(id, { 10.0f });
    HudChart before = HudExpectedChart(kWidth, kHeight);
    ASSERT_EQ(Dx9PerfHudGetStripYForTest(Hud(), id, 0, 4), before.top);

    // A smaller back buffer.
    D3DPRESENT_PARAMETERS pp  = {};
    pp.BackBufferWidth        = 320;
    pp.BackBufferHeight       = 240;
    pp.BackBufferFormat       = D3DFMT_X8R8G8B8;
    pp.BackBufferCount        = 1;
    pp.SwapEffect             = D3DSWAPEFFECT_DISCARD;
    pp.Windowed               = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.Flags                  = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.PresentationInterval   = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_TRUE(SUCCEEDED(m_dev->Device()->Reset(&pp)));
    Draw();

    HudChart after = HudExpectedChart(320, 240);
    float    rect[4];
    u32      columns = 0;
    ASSERT_TRUE(Dx9PerfHudGetChartForTest(Hud(), id, rect, &columns));
    EXPECT_EQ(columns, after.columns);
    EXPECT_EQ(rect[1], after.top);
    for (u32 column = 0; column < after.columns; ++column)
        ASSERT_EQ(Dx9PerfHudGetStripYForTest(Hud(), id, 0, column), after.bottom) << column;
    // The next sample starts again at the first column.
    Send(id, { 10.0f });
    EXPECT_EQ(Dx9PerfHudGetStripYForTest(Hud(), id, 0, 0), after.top);
    EXPECT_EQ(Dx9PerfHudGetStripYForTest(Hud(), id, 0, 1), after.bottom);
}

TEST_F(Dx9PerfHudFixture, KeysFlipOnlyTheTogglesTheGraphHas) {
    const u32 toggleCount = 12; // '0' to '9', 'a' and 'b'
    u32       id          = HudGraphId(MakeGraph(0.0f, 1.0f, { 0xFFFFFFFFu }, toggleCount));
    auto      coreToggles = [id] () {
        const wchar_t *         title;
        u32                     seriesCount;
        const wchar_t * const * names;
        const u32 *             colors;
        GrPerfRange             range;
        u32                     count;
        const wchar_t * const * toggleNames;
        u32                     toggles = 0;
        GrDdiGetPerfGraph(id, &title, &seriesCount, &names, &colors, &range, &count, &toggleNames, &toggles);
        return toggles;
    };
    u32 word = coreToggles();

    // No graph shown yet: keys do nothing.
    Dx9PerfHudKey(Hud(), '1');
    EXPECT_EQ(coreToggles(), word);

    Send(id, { 0.5f });
    Draw();
    struct {
        u32 character;
        int bit; // -1: no change
    } const kKeys[] = {
        { '0', 0 },  { '9', 9 },  { 'a', 10 }, { 'b', 11 }, { 'c', -1 }, { 'v', -1 },         { 'w', -1 },
        { 'z', -1 }, { 'A', -1 }, { '/', -1 }, { ':', -1 }, { '{', -1 }, { 0x100 + '1', -1 }, { '3', 3 },
    };
    for (const auto & key : kKeys) {
        Dx9PerfHudKey(Hud(), key.character);
        if (key.bit >= 0)
            word ^= 1u << key.bit;
        EXPECT_EQ(coreToggles(), word) << "key " << key.character;
        Draw(); // the toggle list is laid out again with the new word
    }
}

TEST_F(Dx9PerfHudFixture, TextShowsItsGlyphsOnlyAndTheStageKeepsItsTexture) {
    u32 id = HudGraphId(MakeGraph(0.0f, 100.0f));
    Send(id, { 0.0f });
    IDirect3DTexture9 * held = nullptr;
    ASSERT_TRUE(
        SUCCEEDED(m_dev->Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &held, nullptr)));
    ASSERT_TRUE(SUCCEEDED(m_dev->Device()->SetTexture(0, held)));
    Draw();

    // The title "Frame" sits in the 16 rows above the chart's left corner: some of its pixels are lit, and the
    // quad's far end, past the short word, stays as cleared (a quad without the glyphs' alpha would be white).
    HudChart chart = HudExpectedChart(kWidth, kHeight);
    u32      lit = 0, farLit = 0;
    for (u32 y = (u32)chart.top - 16; y < (u32)chart.top - 1; ++y) {
        for (u32 x = 4; x < 4 + 60; ++x)
            lit += Pixel(x, y) != 0;
        for (u32 x = 4 + 100; x < 4 + 127; ++x)
            farLit += Pixel(x, y) != 0;
    }
    EXPECT_GT(lit, 0u);
    EXPECT_EQ(farLit, 0u);

    // The texture module's record of stage 0 still holds.
    IDirect3DBaseTexture9 * after = nullptr;
    ASSERT_TRUE(SUCCEEDED(m_dev->Device()->GetTexture(0, &after)));
    EXPECT_EQ(after, (IDirect3DBaseTexture9 *)held);
    if (after)
        after->Release();
    m_dev->Device()->SetTexture(0, nullptr);
    held->Release();
}

} // namespace Dx9PerfHudTestNs
