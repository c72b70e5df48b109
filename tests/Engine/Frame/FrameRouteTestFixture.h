// FrameRouteTestFixture: the frame system fed with platform input records through the event engine's own
// translation, and a log of the routing messages with the words that matter.
#pragma once

#include "FrameTestFixture.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/EventInput.h"

#include <math.h>
#include <string.h>

class FrameRouteTest : public FrameWindowTest {
protected:
    static constexpr i32 WINDOW_W = 1024;
    static constexpr i32 WINDOW_H = 768;

    void SetUp () override {
        s_inject.clear();
        FrameWindowTest::SetUp();
        CEventDrive::s_pollHook = InjectPoll;
        Feed({Rec(OS_INPUT_WINDOW_SIZE, WINDOW_W, WINDOW_H)});
        In([this] { FrameGetRootSize(&m_rootW, &m_rootH); });
        ASSERT_GT(m_rootW, 0.0f);
        ASSERT_GT(m_rootH, 0.0f);
        FrameScripts().on[0] = [] (const FrameMsgHdr * hdr, void * data, void * result) {
            RecordRouting(hdr, data);
            if (auto & answer = Answers()[hdr->frameId * 1000 + hdr->msgId])
                return answer(hdr, data, result);
            return FrameCallNext(hdr, data, result);
        };
    }
    // Every routed message passes the recorder first.
    static void RecordBeforeRouting (void (*record)(const FrameMsgHdr * hdr, void * data)) {
        FrameScriptFn routed = FrameScripts().on[0];
        FrameScripts().on[0] = [routed, record] (const FrameMsgHdr * hdr, void * data, void * result) {
            record(hdr, data);
            return routed(hdr, data, result);
        };
    }
    void TearDown () override {
        // The remap table outlives the frame system, as it does in the program.
        u32 identity[FRAME_KEYS];
        for (u32 key = 0; key < FRAME_KEYS; ++key)
            identity[key] = key;
        In([&] { FrameSetKeyRemap(FRAME_KEYS, identity); });
        FrameWindowTest::TearDown();
        s_inject.clear();
        Answers().clear();
        Routed().clear();
    }

    static OsInputRecord Rec (u32 type, i32 x = 0, i32 y = 0, i32 value = 0, i32 flag = 0, void * payload = nullptr) {
        OsInputRecord r = {};
        r.type          = type;
        r.x             = x;
        r.y             = y;
        r.value         = value;
        r.flag          = flag;
        r.payload       = payload;
        return r;
    }

    // One turn whose input poll hands the records to the event engine's translation.
    void Feed (std::vector<OsInputRecord> records, u32 ms = 16) {
        s_inject = std::move(records);
        drive.Turn(ms);
    }

    // Window pixels of a point in root frame units.
    i32 Px (float x) const { return (i32)lroundf(x * WINDOW_W / m_rootW); }
    i32 Py (float y) const { return WINDOW_H - 1 - (i32)lroundf(y * WINDOW_H / m_rootH); }

    void Move (float x, float y) { Feed({Rec(OS_INPUT_MOUSE_MOVE, Px(x), Py(y))}); }
    void Press (float x, float y, u32 button = 0) { Feed({Rec(OS_INPUT_BUTTON_DOWN, Px(x), Py(y), (i32)button)}); }
    void Release (float x, float y, u32 button = 0) { Feed({Rec(OS_INPUT_BUTTON_UP, Px(x), Py(y), (i32)button)}); }
    void KeyDown (u32 key, u32 repeat = 0) { Feed({Rec(OS_INPUT_KEY_DOWN, 0, 0, (i32)key, (i32)repeat)}); }
    void KeyUp (u32 key) { Feed({Rec(OS_INPUT_KEY_UP, 0, 0, (i32)key)}); }

    // A frame of the scripted class 0 placed in its parent's client area.
    static FrameId Place (const char * name, FrameId parent, float x, float y, float w, float h, u32 style = 0) {
        FrameId id = Make(name, parent, 0, style);
        FrameSetRect(id, {x, y}, {w, h});
        return id;
    }

    // An answer of one frame to one message id.
    static void Answer (FrameId id, u32 msgId, FrameScriptFn fn) { Answers()[id * 1000 + msgId] = std::move(fn); }

    // "name:msg(words)" for the routing messages, in order; taking it empties it.
    static std::string TakeRouted () {
        std::string out;
        for (const std::string & entry : Routed())
            out += (out.empty() ? "" : " ") + entry;
        Routed().clear();
        return out;
    }

    // Only the entries of the given message ids.
    static std::string TakeRouted (std::initializer_list<u32> ids) {
        std::string out;
        for (const std::string & entry : Routed()) {
            u32 id = (u32)atoi(entry.c_str() + entry.find(':') + 1);
            for (u32 wanted : ids)
                if (id == wanted)
                    out += (out.empty() ? "" : " ") + entry;
        }
        Routed().clear();
        return out;
    }

    float m_rootW = 0;
    float m_rootH = 0;

private:
    static std::map<u32, FrameScriptFn> & Answers () {
        static std::map<u32, FrameScriptFn> s_answers;
        return s_answers;
    }
    static std::vector<std::string> & Routed () {
        static std::vector<std::string> s_routed;
        return s_routed;
    }

    static void RecordRouting (const FrameMsgHdr * hdr, void * data) {
        std::string entry = FrameScriptName(hdr->frameId) + ":" + std::to_string(hdr->msgId);
        switch (hdr->msgId) {
            case FRAME_MSG_CHAR:
            case FRAME_MSG_KEY_DOWN:
            case FRAME_MSG_KEY_UP: {
                const FrameKeyMsg * msg = (const FrameKeyMsg *)data;
                entry += "(" + std::to_string(msg->key) + "," + std::to_string(msg->repeat) + ")";
                break;
            }
            case FRAME_MSG_MOUSE_DOWN:
            case FRAME_MSG_MOUSE_MOVE:
            case FRAME_MSG_MOUSE_UP: {
                const FrameMouseMsg * msg = (const FrameMouseMsg *)data;
                entry += "(b" + std::to_string(msg->button) + ",over" + std::to_string(msg->over) + ")";
                break;
            }
            case FRAME_MSG_FOCUS:
            case FRAME_MSG_MOUSE_FOCUS:
            case FRAME_MSG_DROP_TARGET:
                entry += "(" + std::to_string((uintptr_t)data) + ")";
                break;
            case FRAME_MSG_DRAG_END:
            case FRAME_MSG_DRAG_MOVE:
            case FRAME_MSG_DROP:
            case FRAME_MSG_DRAG_OVER:
            case FRAME_MSG_WHEEL:
            case FRAME_MSG_IME_CANDIDATES:
            case FRAME_MSG_IME_CANDIDATES_CLOSE:
            case FRAME_MSG_IME_CANDIDATES_OPEN:
            case FRAME_MSG_IME_STATE:
            case FRAME_MSG_IME_READING_CLOSE:
            case FRAME_MSG_IME_READING:
            case FRAME_MSG_IME_VALUE:
            case FRAME_MSG_IME_COMPOSITION:
                break;
            default:
                return;
        }
        Routed().push_back(entry);
    }

    static void InjectPoll (EventContext * context) {
        std::vector<OsInputRecord> records = std::move(s_inject);
        s_inject.clear();
        for (const OsInputRecord & r : records)
            EventInputTranslate(context, r);
    }

    static inline std::vector<OsInputRecord> s_inject;
};
