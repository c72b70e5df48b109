// CharDriveTest: the base fixture of the character client's tests: the main event context driven in turns, and characters created as the server creates them.
#pragma once

#include "Engine/Agent/AgentFixture.h"
#include "Engine/Agent/AgentInt.h"
#include "Engine/Event/EventTestDrive.h"

#include <functional>

class CharDriveTest : public EventDriveTest {
protected:
    // Runs fn inside one turn of the main context.
    void Turn (std::function<void()> fn) {
        bool ran = false;
        drive.InTurn([&] {
            fn();
            ran = true;
        });
        ASSERT_TRUE(ran);
    }

    // A character of the class and team at (100 + id, y), in both worlds,
    // its creation dispatched.
    static void CreateChar (AgentId id, u32 classId, u32 team, float y = 100.0f) {
        AgentCreateParams params = AgentFixture::Params(id, 100.0f + id, y, VD_AGENTDEF_CHAR);
        params.creationWord      = classId;
        params.teamToken         = team;
        for (unsigned world = 0; world < WORLD_COUNT; ++world) {
            params.world = world;
            ASSERT_NE(AgentCreate(params), nullptr);
        }
        AgNotifyDispatch();
    }
};
