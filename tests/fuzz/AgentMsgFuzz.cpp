// AgentMsgFuzz: the game server's agent messages decoded by the game channel's tables and applied by their handlers to scripted worlds.
#include "FuzzGameConn.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Engine/Agent/AgentMsg.h"
#include "Net/Msg/MsgConnInt.h"

// Owners that keep nothing; a notification must name a live agent of its definition.
static void FuzzNotify (const AgentNotify * notify) {
    FUZZ_CHECK(notify->targetAgent && notify->targetAgent < AGENT_ID_LIMIT);
    FUZZ_CHECK(notify->targetDef && notify->targetDef <= 3);
    FUZZ_CHECK(notify->targetUser == notify->targetAgent);
}

static void FuzzFactory (AgentId agent, u32 creationWord, u32 serverData, AgentNotifyProc * notifyProc,
                         uintptr_t * userWord, float visibilityRadius[3], u32 visibilityMask[3]) {
    *notifyProc = FuzzNotify;
    *userWord   = agent;
}

// Every agent is in both worlds or in neither, in the same state of removal.
static void CheckWorlds () {
    AgentContext *    context = AgentGetContext();
    TArray<Agent *> & sync    = context->world[WORLD_SYNC].agentArray;
    TArray<Agent *> & async   = context->world[WORLD_ASYNC].agentArray;
    unsigned          count   = sync.Count() > async.Count() ? sync.Count() : async.Count();
    for (unsigned id = 0; id < count; ++id) {
        Agent * s = id < sync.Count() ? sync[id] : nullptr;
        Agent * a = id < async.Count() ? async[id] : nullptr;
        FUZZ_CHECK(!s == !a);
        if (s)
            FUZZ_CHECK(AgIsDestroying(s) == AgIsDestroying(a));
    }
}

// The input: one byte choosing where the stream splits in two (scaled over
// its length), one byte of frame time (x 16 ms) run between the two pieces,
// then the stream as the decoder sees it after deciphering.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 2 || size > 1 << 16)
        return 0;
    static bool s_registered = [] {
        AgentRegister();
        AgentMsgRegister();
        return true;
    }();
    (void)s_registered;

    PropContext * props = PropContextCreate(0);
    PropContextSet(props);
    for (AgentDefId def = 1; def <= 3; ++def)
        AgentRegisterDef(def, FuzzFactory);
    const float rect[4] = { 0, 0, 4096, 4096 };
    AgentSetWorldRect(rect);

    MsgConn * conn = FuzzGameConnOpen();
    FuzzGameConnFeed(conn, data + 2, (unsigned)size - 2, data[0], (u32)data[1] * 16, CheckWorlds);
    FuzzGameConnClose(conn);

    AgentClear(1);
    PropContextSet(nullptr);
    PropContextDestroy(props);
    return 0;
}
