// FramePassTest: the smoothed frame clock, the render pass's steps while the window has or lacks a size, and
// the events passed on as broadcasts.
#include "FrameTestFixture.h"

#include "Engine/Gr/GrDdi.h"

#include <math.h>
#include <string.h>

namespace {

struct PassHeard {
    u32   msgId;
    float smoothed;     // 68, 69
    float raw;          // 68, 69
    float renderTime;   // 81
    bool  stats;        // 68: the event engine's record came with it
};

class FramePassTest : public FrameWindowTest {
protected:
    void SetUp () override {
        s_heard.clear();
        s_netWords.clear();
        s_netText.clear();
        s_stateChanges.clear();
        FrameWindowTest::SetUp();
    }

    // A frame that hears the passes' broadcasts from the first update on.
    void FirstTurn () override {
        FrameScripts().quiet[2] = true;
        FrameScripts().on[2]    = [] (const FrameMsgHdr * hdr, void * data, void * result) -> i32 {
            PassHeard heard = {hdr->msgId, 0, 0, 0, false};
            switch (hdr->msgId) {
                case FRAME_MSG_UPDATE:
                    heard.smoothed = ((const FrameMsgUpdate *)data)->smoothed;
                    heard.raw      = ((const FrameMsgUpdate *)data)->raw;
                    break;
                case FRAME_MSG_RENDER:
                    heard.smoothed = ((const FrameMsgRender *)data)->smoothed;
                    heard.raw      = ((const FrameMsgRender *)data)->raw;
                    heard.stats    = ((const FrameMsgRender *)data)->stats != nullptr;
                    break;
                case FRAME_MSG_PREPARE: heard.renderTime = *(const float *)data; break;
                case FRAME_MSG_NET_EVENT: {
                    const FrameMsgNetEvent * msg = (const FrameMsgNetEvent *)data;
                    s_netWords.assign(msg->words, msg->words + 3);
                    s_netText.assign((const char *)msg->data, msg->words[2]);
                    break;
                }
                case FRAME_MSG_STATE_WORD: {
                    const u32 * change = (const u32 *)data;
                    s_stateChanges.push_back(std::to_string(change[0]) + ">" + std::to_string(change[1]));
                    break;
                }
                case FRAME_MSG_RENDERED:
                case FRAME_MSG_OSK_DISMISSED: break;
                default: return FrameCallNext(hdr, data, result);
            }
            s_heard.push_back(heard);
            return FrameCallNext(hdr, data, result);
        };
        FrameId ear = Make("ear", 0, 2);
        for (u32 id : {FRAME_MSG_UPDATE, FRAME_MSG_RENDER, FRAME_MSG_PREPARE, FRAME_MSG_RENDERED,
                       FRAME_MSG_NET_EVENT, FRAME_MSG_OSK_DISMISSED, FRAME_MSG_STATE_WORD})
            FrameRegister(ear, id);
    }

    static std::vector<PassHeard> Of (u32 msgId) {
        std::vector<PassHeard> out;
        for (const PassHeard & heard : s_heard)
            if (heard.msgId == msgId)
                out.push_back(heard);
        return out;
    }

    // The clears the device got since the last look.
    std::vector<u32> TakeClears () {
        In([] { GrDeviceFlush(nullptr); });
        std::vector<u32> flags;
        for (const DdiCommand * command : m_backend.AllRecords())
            if (command->type == DDI_CMD_CLEAR)
                flags.push_back(((const DdiCmdClear *)command)->flags);
        m_backend.Clear();
        return flags;
    }

    static inline std::vector<PassHeard>   s_heard;
    static inline std::vector<u32>         s_netWords;
    static inline std::string              s_netText;
    static inline std::vector<std::string> s_stateChanges;
};

// The carry is what the smoothed times still owe the raw ones: the raw sum less the smoothed sum.
TEST_F(FramePassTest, SteadyFramesConvergeAndTheSmoothedSumFollowsTheRawSum) {
    std::vector<double> owed;     // after each update
    for (int i = 0; i < 120; ++i)
        drive.Turn(16);
    std::vector<PassHeard> updates = Of(FRAME_MSG_UPDATE);
    ASSERT_EQ(updates.size(), 121u);
    double raw = 0, smoothed = 0;
    for (const PassHeard & update : updates) {
        raw += update.raw;
        smoothed += update.smoothed;
        owed.push_back(raw - smoothed);
    }
    // From the starting average 0.03 towards 0.016.
    EXPECT_LT(updates[1].smoothed, 0.03f);
    EXPECT_GT(updates[1].smoothed, 0.016f);
    EXPECT_NEAR(updates.back().smoothed, 0.016f, 2e-4);
    // The difference shrinks: the early frames ran ahead of real time, the late ones have paid it back.
    EXPECT_GT(fabs(owed[10]), 0.01);
    EXPECT_LT(fabs(owed[60]), fabs(owed[10]));
    EXPECT_LT(fabs(owed[119]), fabs(owed[60]));
    EXPECT_LT(fabs(owed[119]), 1e-3);
}

TEST_F(FramePassTest, AStallPaysTheCarryAtOnceAndStartsItAgain) {
    for (int i = 0; i < 10; ++i)
        drive.Turn(16);
    double owed = 0;
    for (const PassHeard & update : Of(FRAME_MSG_UPDATE))
        owed += (double)update.raw - update.smoothed;
    ASSERT_GT(fabs(owed), 0.01);
    drive.Turn(300);
    PassHeard stall = Of(FRAME_MSG_UPDATE).back();
    EXPECT_FLOAT_EQ(stall.raw, 0.3f);
    EXPECT_NEAR(stall.smoothed, 0.3 + owed, 1e-5);
    // What is owed at the next stall is only what the frames after this one built up.
    size_t after = Of(FRAME_MSG_UPDATE).size();
    for (int i = 0; i < 5; ++i)
        drive.Turn(40);
    std::vector<PassHeard> updates = Of(FRAME_MSG_UPDATE);
    double owedSince = 0;
    for (size_t i = after; i < updates.size(); ++i)
        owedSince += (double)updates[i].raw - updates[i].smoothed;
    drive.Turn(300);
    EXPECT_NEAR(Of(FRAME_MSG_UPDATE).back().smoothed, 0.3 + owedSince, 1e-5);
}

TEST_F(FramePassTest, AStallLeavesTheAverageAlone) {
    // After a stall the carry is 0, so the next frame's time is the average that the stall did not touch.
    for (int i = 0; i < 200; ++i)
        drive.Turn(20);
    float before = Of(FRAME_MSG_UPDATE).back().smoothed;
    ASSERT_NEAR(before, 0.02f, 1e-4);
    drive.Turn(600);
    drive.Turn(20);
    EXPECT_NEAR(Of(FRAME_MSG_UPDATE).back().smoothed, 0.02f, 1e-4);
}

TEST_F(FramePassTest, AnUpdateOfNoTimeStaysPositiveAndLowersTheCarry) {
    for (int i = 0; i < 30; ++i)
        drive.Turn(16);
    drive.Turn(0);
    drive.Turn(0);
    std::vector<PassHeard> updates = Of(FRAME_MSG_UPDATE);
    ASSERT_GE(updates.size(), 3u);
    for (size_t i = updates.size() - 2; i < updates.size(); ++i) {
        EXPECT_EQ(updates[i].raw, 0.0f);
        EXPECT_GT(updates[i].smoothed, 0.0f);
    }
    // The raw sum stays and the smoothed sum grows: what is owed falls by the smoothed time.
    double raw = 0, smoothed = 0;
    for (const PassHeard & update : updates) {
        raw += update.raw;
        smoothed += update.smoothed;
    }
    drive.Turn(300);
    EXPECT_NEAR(Of(FRAME_MSG_UPDATE).back().smoothed, 0.3 + (raw - smoothed), 1e-5);
    // Each pass was run: 68 came with the engine's record every time.
    for (const PassHeard & render : Of(FRAME_MSG_RENDER))
        EXPECT_TRUE(render.stats);
}

TEST_F(FramePassTest, WithoutADisplaySizeTimeAccumulatesForTheNextDrawnFrame) {
    struct Case {
        const char * name;
        i32          offWidth, offHeight;
        u32          frameMs;
        int          frames;        // turns while the window has no size
    };
    const Case cases[] = {
        { "minimised for a moment", 0, 0, 100, 3 },
        { "no width for long", 0, 600, 200, 12 },
        { "no height", 800, 0, 30, 4 },
    };
    for (const Case & c : cases) {
        Deliver(EVENT_WINDOW_RESIZED, 800, 600);
        drive.Turn(16);
        s_heard.clear();
        // The turn that brings the empty size and the ones after it draw nothing.
        Deliver(EVENT_WINDOW_RESIZED, c.offWidth, c.offHeight, c.frameMs);
        for (int i = 1; i < c.frames; ++i)
            drive.Turn(c.frameMs);
        EXPECT_EQ(Of(FRAME_MSG_RENDER).size(), (size_t)c.frames) << c.name;
        EXPECT_TRUE(Of(FRAME_MSG_PREPARE).empty()) << c.name;
        EXPECT_TRUE(Of(FRAME_MSG_RENDERED).empty()) << c.name;
        double accumulated = 0;
        for (const PassHeard & update : Of(FRAME_MSG_UPDATE))
            accumulated += update.smoothed;
        s_heard.clear();
        Deliver(EVENT_WINDOW_RESIZED, 800, 600, 16);
        std::vector<PassHeard> prepared = Of(FRAME_MSG_PREPARE);
        ASSERT_EQ(prepared.size(), 1u) << c.name;
        EXPECT_NEAR(prepared[0].renderTime, accumulated > 1.0 ? 1.0 : accumulated, 1e-4) << c.name;
        EXPECT_EQ(Of(FRAME_MSG_RENDERED).size(), 1u) << c.name;
        // The frame after it has its own time again.
        s_heard.clear();
        drive.Turn(16);
        ASSERT_EQ(Of(FRAME_MSG_PREPARE).size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(Of(FRAME_MSG_PREPARE)[0].renderTime, Of(FRAME_MSG_UPDATE)[0].smoothed) << c.name;
    }
}

TEST_F(FramePassTest, ANewSizeOrDpiClearsTheDeviceOnce) {
    struct Step {
        const char * name;
        unsigned     event;
        i32          first, second;
        size_t       clears;
    };
    const Step steps[] = {
        { "the first size", EVENT_WINDOW_RESIZED, 800, 600, 1 },
        { "nothing new", 0, 0, 0, 0 },
        { "no width", EVENT_WINDOW_RESIZED, 0, 600, 0 },
        { "a DPI pair while no size", EVENT_DPI, 144, 144, 0 },
        { "a usable size after width 0", EVENT_WINDOW_RESIZED, 800, 600, 1 },
        { "nothing new again", 0, 0, 0, 0 },
        { "a DPI pair", EVENT_DPI, 120, 120, 1 },
        { "a negative size is refused", EVENT_WINDOW_RESIZED, -5, 600, 0 },
        { "the same size", EVENT_WINDOW_RESIZED, 800, 600, 1 },
    };
    TakeClears();
    for (const Step & step : steps) {
        if (step.event)
            Deliver(step.event, step.first, step.second);
        else
            drive.Turn(16);
        std::vector<u32> clears = TakeClears();
        EXPECT_EQ(clears.size(), step.clears) << step.name;
        for (u32 flags : clears)
            EXPECT_EQ(flags, (u32)GR_CLEAR_COLOR) << step.name;
    }
}

TEST_F(FramePassTest, ARefusedSizeKeepsTheWindowDrawing) {
    Deliver(EVENT_WINDOW_RESIZED, 800, 600);
    float pixel = FrameGetPixelSize();
    s_heard.clear();
    float width, height;
    FrameGetRootSize(&width, &height);
    Deliver(EVENT_WINDOW_RESIZED, 800, -1);
    EXPECT_EQ(Of(FRAME_MSG_PREPARE).size(), 1u);
    EXPECT_EQ(FrameGetPixelSize(), pixel);
    // A new DPI pair recomputes from the size that was taken.
    Deliver(EVENT_DPI, 96, 96);
    EXPECT_EQ(Of(FRAME_MSG_PREPARE).size(), 2u);
    float newWidth, newHeight;
    FrameGetRootSize(&newWidth, &newHeight);
    EXPECT_EQ(FrameGetPixelSize(), pixel);
    EXPECT_EQ(newWidth, width);
    EXPECT_EQ(newHeight, height);
}

TEST_F(FramePassTest, PostedEventsAndTheKeyboardsDismissalBecomeBroadcasts) {
    s_heard.clear();
    const char text[] = "hello";
    ASSERT_TRUE(EventPost(drive.context, 9, 7, text, 5));
    drive.Turn(16);
    ASSERT_EQ(Of(FRAME_MSG_NET_EVENT).size(), 1u);
    EXPECT_EQ(s_netWords, (std::vector<u32>{7, 9, 5}));
    EXPECT_EQ(s_netText, "hello");
    EXPECT_TRUE(Of(FRAME_MSG_OSK_DISMISSED).empty());
    ASSERT_TRUE(EventQueueAppend(drive.context, EVENT_OSK_DISMISSED, nullptr, 0));
    drive.Turn(16);
    EXPECT_EQ(Of(FRAME_MSG_OSK_DISMISSED).size(), 1u);
    EXPECT_EQ(Of(FRAME_MSG_NET_EVENT).size(), 1u);
}

TEST_F(FramePassTest, TheStateWordIsBroadcastWhenItChangesAndMayUnlockTheBackBuffer) {
    struct Step {
        const char * name;
        u32          words[3];
        u32          lockableBefore;
        u32          lockable, multisample;     // mode 0's metrics afterwards
        const char * changes;
    };
    const Step steps[] = {
        { "3 with w0 0 unlocks", {0, 1, 3}, 0, 1, 0, "0>3" },
        { "the same word again", {0, 2, 3}, 1, 1, 4, "" },
        { "3 with w0 1 leaves the metrics", {1, 0, 3}, 0, 0, 4, "" },
        { "another word", {0, 0, 2}, 0, 0, 4, "3>2" },
        { "back to 3", {0, 0, 3}, 0, 1, 0, "2>3" },
    };
    for (const Step & step : steps) {
        In([&] {
            GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_LOCKABLE_BACK_BUFFER, step.lockableBefore);
            GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_MULTISAMPLE, 4);
        });
        s_stateChanges.clear();
        ASSERT_TRUE(EventQueueAppend(drive.context, EVENT_IME_POSITION, step.words, sizeof(step.words)));
        drive.Turn(16);
        EXPECT_EQ(GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_LOCKABLE_BACK_BUFFER), step.lockable)
            << step.name;
        EXPECT_EQ(GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_MULTISAMPLE), step.multisample)
            << step.name;
        std::string changes;
        for (const std::string & change : s_stateChanges)
            changes += change;
        EXPECT_EQ(changes, step.changes) << step.name;
    }
    // A record too short to hold the word is refused.
    const u32 shortRecord[2] = {0, 0};
    s_stateChanges.clear();
    ASSERT_TRUE(EventQueueAppend(drive.context, EVENT_IME_POSITION, shortRecord, sizeof(shortRecord)));
    drive.Turn(16);
    EXPECT_TRUE(s_stateChanges.empty());
}

} // namespace
