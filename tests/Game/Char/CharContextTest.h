// CharContextTest: the base fixture of the character client's tests that call its operations directly: the mission and character clients registered once, a property context of the test's own, and every seam of the character client put back after it.
#pragma once

#include "Base/Rtl/Prop.h"
#include "Engine/Event/Event.h"
#include "Game/AgentView/AvForTest.h"
#include "Game/Char/CharCliForTest.h"
#include "Game/Mission/MissionCli.h"
#include "TestUtil.h"

class CharContextTest : public ::testing::Test {
protected:
    void SetUp () override {
        static bool s_registered = [] {
            MissionCliRegister();
            CharCliRegister();
            return true;
        }();
        (void)s_registered;
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        EventContextMarkCreated();
        AvResetForTest();
    }

    void TearDown () override {
        CharCliSetBroadcastForTest(nullptr);
        CharCliSetSendForTest(nullptr);
        CharCliSetPreloadForTest(nullptr);
        CharCliSetHooks(nullptr);
        AvResetForTest();
        EventContextMarkDestroyed();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

    PropContext * m_context = nullptr;
};
