// AgentFixture: agent worlds of a test's own: a property context, scripted clocks, a world rectangle and definitions whose factories record every notification.
#pragma once

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "TestUtil.h"

#include <deque>
#include <functional>
#include <vector>

// The per-agent object a recording factory hands out as the user word, as a
// game component would; "deleted" when its destroy notification arrives.
struct AgentTestOwner {
    AgentId    id;
    AgentDefId def;
    u32        creationWord;
    bool       deleted;
};

class AgentFixture : public ::testing::Test {
protected:
    void SetUp () override {
        s_current = this;
        AgentRegister();
        // The game's agents live in its interactive context, where a map
        // (its lights among them) can be made.
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        for (AgentDefId def = 1; def < AGENT_MAX_DEF_COUNT; ++def) {
            if (def != m_unregisteredDef)
                AgentRegisterDef(def, FactoryFor(def));
        }
        const float rect[4] = { 0, 0, 4096, 4096 };
        AgentSetWorldRect(rect);
    }

    void TearDown () override {
        // A test that stopped on a failed assertion may have left an advance open.
        for (unsigned world = 0; world < WORLD_COUNT; ++world)
            Context()->world[world].timerQueue.m_advancing = false;
        onNotify = nullptr;
        // The clearing is not under test here: the agents go back to the
        // server first, so that no check of a client path asks for a map the
        // test has destroyed already.
        const TArray<Agent *> & agents = Context()->world[WORLD_ASYNC].agentArray;
        for (unsigned id = 0; id < agents.Count(); ++id) {
            if (agents[id])
                AgTrackReleaseControl(id);
        }
        AgentClear(1);
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
        s_current = nullptr;
    }

    //------------------------------------------------------------------------
    // Worlds and scripted clocks
    //------------------------------------------------------------------------
    AgentContext * Context () { return AgentGetContext(); }
    AgTimerQueue * Queue (unsigned world) { return &Context()->world[world].timerQueue; }
    u32 SyncTime () { return Queue(WORLD_SYNC)->m_time; }
    u32 AsyncTime () { return Queue(WORLD_ASYNC)->m_time; }
    int AdvanceSync (u32 ms) { return AgTimerAdvance(Queue(WORLD_SYNC), ms); }
    int AdvanceAsync (u32 ms) { return AgTimerAdvance(Queue(WORLD_ASYNC), ms); }
    // Both clocks to t (the queue of notifications must be empty).
    void SetTimes (u32 syncTime, u32 asyncTime) {
        AgTimerSetTime(Queue(WORLD_ASYNC), asyncTime);
        AgTimerSetTime(Queue(WORLD_SYNC), syncTime);
    }

    Agent * Sync (AgentId id) { return AgentFindOrNull(WORLD_SYNC, id); }
    Agent * Async (AgentId id) { return AgentFindOrNull(WORLD_ASYNC, id); }

    //------------------------------------------------------------------------
    // Creation as the server orders it
    //------------------------------------------------------------------------
public:
    // A standing, solid agent of the definition at (x, y) on the ground.
    static AgentCreateParams Params (AgentId id, float x, float y, AgentDefId def = VD_AGENTDEF_CHAR) {
        AgentCreateParams params = {};
        params.id                = id;
        params.def               = def;
        params.flags             = AGENT_FLAG_SOLID;
        params.position          = MapPoint{ x, y, 0, 0 };
        params.facing[0]         = 1;
        params.facing[1]         = 0;
        params.maxSpeed          = 300;
        params.moveSpeed         = 1;
        params.boundingRadius    = 30;
        params.teamRadius        = 10;
        params.targetPoint       = AgentInvalidPoint();
        params.segmentPoint      = AgentInvalidPoint();
        return params;
    }

protected:
    // Both worlds, synchronised first, stop times moved to each world's clock
    // as the creation message does; dispatches unless told not to. False when
    // the synchronised world refused the order.
    bool Create (AgentCreateParams params, bool dispatch = true) {
        u32 stopMove = params.timeStopMovement;
        u32 stopRot  = params.timeStopRotation;
        for (unsigned world = 0; world < WORLD_COUNT; ++world) {
            params.world    = world;
            u32 offset      = Queue(world)->m_time - SyncTime();
            params.timeStopMovement = stopMove ? (stopMove + offset ? stopMove + offset : 1) : 0;
            params.timeStopRotation = stopRot ? (stopRot + offset ? stopRot + offset : 1) : 0;
            if (!AgentCreate(params))
                return false;
        }
        if (dispatch)
            AgNotifyDispatch();
        return true;
    }
    bool Create (AgentId id, float x, float y, AgentDefId def = VD_AGENTDEF_CHAR) {
        return Create(Params(id, x, y, def));
    }

    //------------------------------------------------------------------------
    // What the owners heard
    //------------------------------------------------------------------------
    // Every notification delivered, in order.
    std::vector<AgentNotify> notes;
    // Runs inside the notification function after the note is recorded.
    std::function<void(const AgentNotify &)> onNotify;
    // The owners the factories made, in creation order (addresses stay put).
    std::deque<AgentTestOwner> owners;

    std::vector<u32> Codes () const {
        std::vector<u32> codes;
        for (const AgentNotify & note : notes)
            codes.push_back(note.code);
        return codes;
    }

    // The latest owner made for the id.
    AgentTestOwner * Owner (AgentId id) {
        for (auto it = owners.rbegin(); it != owners.rend(); ++it) {
            if (it->id == id)
                return &*it;
        }
        return nullptr;
    }

    // SetUp leaves this definition unregistered (0: none).
    AgentDefId m_unregisteredDef = 0;

private:
    static void Notify (const AgentNotify * notify) {
        AgentFixture * self = s_current;
        self->notes.push_back(*notify);
        if (notify->code == NOTIFY_DESTROY && notify->targetUser)
            ((AgentTestOwner *)notify->targetUser)->deleted = true;
        if (self->onNotify)
            self->onNotify(*notify);
    }

    template <AgentDefId Def>
    static void Factory (AgentId agent, u32 creationWord, u32 serverData, AgentNotifyProc * notifyProc,
                         uintptr_t * userWord, float visibilityRadius[3], u32 visibilityMask[3]) {
        EXPECT_EQ(serverData, 0u);
        EXPECT_EQ(visibilityRadius[0], 0.0f);
        EXPECT_EQ(visibilityMask[0], 0u);
        s_current->owners.push_back(AgentTestOwner{ agent, Def, creationWord, false });
        *notifyProc = Notify;
        *userWord   = (uintptr_t)&s_current->owners.back();
    }

    static AgentFactoryProc FactoryFor (AgentDefId def) {
        static const AgentFactoryProc factories[AGENT_MAX_DEF_COUNT] = {
            nullptr,    Factory<1>, Factory<2>, Factory<3>, Factory<4>,
            Factory<5>, Factory<6>, Factory<7>, Factory<8>,
        };
        return factories[def];
    }

    PropContext *                 m_context = nullptr;
    static inline AgentFixture *  s_current = nullptr;
};
