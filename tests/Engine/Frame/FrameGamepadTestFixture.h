// FrameGamepadTestFixture: the routing fixture with gamepad support on and gamepad records queued as the event
// engine delivers them; time passes only by the turns' elapsed milliseconds.
#pragma once

#include "FrameRouteTestFixture.h"

#include "Engine/Event/Event.h"

#include <set>

class FrameGamepadTest : public FrameRouteTest {
protected:
    void SetUp () override {
        FrameRouteTest::SetUp();
        In([] { FrameEnableGamepadSupport(); });
    }

    // One turn of ms whose queue carries the record.
    void Queue (u32 event, std::vector<u32> words, u32 ms) {
        ASSERT_TRUE(EventQueueAppend(drive.context, event, words.data(), (unsigned)(words.size() * sizeof(u32))));
        drive.Turn(ms);
    }
    void PadDown (u32 button, u32 ms = 16) { Queue(EVENT_PAD_BUTTON_DOWN, {0, button}, ms); }
    void PadUp (u32 button, u32 ms = 16) { Queue(EVENT_PAD_BUTTON_UP, {0, button}, ms); }
    void Stick (u32 axis, float x, float y, u32 ms = 16) {
        u32 wx, wy;
        memcpy(&wx, &x, sizeof(wx));
        memcpy(&wy, &y, sizeof(wy));
        Queue(EVENT_PAD_AXIS, {0, axis, wx, wy}, ms);
    }
    // Turns of ms each with nothing delivered.
    void Wait (u32 turns, u32 ms = 16) {
        for (u32 i = 0; i < turns; ++i)
            drive.Turn(ms);
    }

    // Layer maps of plain keys: keys[b] for button b, 0 elsewhere.
    static void MapLayer (u32 layer, std::initializer_list<std::pair<u32, FrameGamepadButtonKeys>> entries) {
        FrameGamepadButtonKeys buttons[GAMEPAD_BUTTON_COUNT] = {};
        u32                    axes[GAMEPAD_AXIS_COUNT]      = {};
        for (const auto & entry : entries)
            buttons[entry.first] = entry.second;
        FrameSetGamepadButtonMap(layer, buttons, GAMEPAD_BUTTON_COUNT, axes, GAMEPAD_AXIS_COUNT);
    }

    // "name:msg(words)" of the gamepad messages and broadcasts a frame answers; the answer's result word comes
    // from handled (by frame name and message id).
    void LogGamepad (FrameId id, std::initializer_list<u32> msgIds) {
        for (u32 msgId : msgIds) {
            Answer(id, msgId, [this, msgId] (const FrameMsgHdr * hdr, void * data, void * result) {
                std::string entry = FrameScriptName(hdr->frameId) + ":" + std::to_string(msgId);
                switch (msgId) {
                    case FRAME_MSG_GAMEPAD_ACTION:
                        entry += "(" + std::to_string(((FrameGamepadAction *)data)->action) + ")";
                        break;
                    case FRAME_MSG_GAMEPAD_MODIFIER: {
                        const FrameMsgGamepadModifier * msg = (const FrameMsgGamepadModifier *)data;
                        entry += "(" + std::to_string(msg->layer) + "," + std::to_string(msg->active) + ")";
                        break;
                    }
                    case FRAME_MSG_GAMEPAD_CONNECTED:
                    case FRAME_MSG_GAMEPAD_DISCONNECTED:
                        entry += "(" + std::to_string(*(u32 *)data) + ")";
                        break;
                    case FRAME_MSG_GAMEPAD_BUTTON_DOWN:
                    case FRAME_MSG_GAMEPAD_BUTTON_UP:
                        entry += "(" + std::to_string(((FrameGamepadButton *)data)->button) + ")";
                        break;
                    case FRAME_MSG_GAMEPAD_STICK:
                        entry += "(" + std::to_string(((FrameGamepadStick *)data)->key) + ")";
                        break;
                    case FRAME_MSG_GAMEPAD_CURSOR:
                        entry += "(" + std::to_string((uintptr_t)data) + ")";
                        break;
                    case FRAME_MSG_MOUSE_DOWN:
                        entry += "(dbl" + std::to_string(((FrameMouseMsg *)data)->flags & FRAME_MOUSE_DOUBLE_CLICK) + ")";
                        break;
                }
                m_gamepadLog.push_back(entry);
                if (result && m_handled.count(entry.substr(0, entry.find('(')))) {
                    *(u32 *)result = 1;
                    return 0;
                }
                return FrameCallNext(hdr, data, result);
            });
        }
    }
    std::string TakeGamepadLog () {
        std::string out;
        for (const std::string & entry : m_gamepadLog)
            out += (out.empty() ? "" : " ") + entry;
        m_gamepadLog.clear();
        return out;
    }

    std::vector<std::string> m_gamepadLog;
    std::set<std::string>    m_handled;     // "name:msg" entries that set their result word
};
