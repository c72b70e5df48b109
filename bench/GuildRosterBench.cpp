// GuildRosterBench: a guild roster of 1,000 members built through the handler of the member message and looked up by key name, against std::unordered_map inserts and lookups of the same names.
#include "Bench.h"

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Game/Guild/GuildCliForTest.h"
#include "Game/Guild/GuildCliInt.h"
#include "Game/Guild/GuildCliMsg.h"
#include "Game/Mission/MissionCli.h"

#include <string>
#include <unordered_map>
#include <vector>

static const unsigned MEMBERS = 1000;
static const unsigned LOOKUPS = 100000;
static const unsigned ROUNDS  = 20;

static u32 s_seed = 4242;
static u32 Random (u32 n) {
    s_seed = s_seed * 1103515245u + 12345u;
    return (s_seed >> 8) % n;
}

static void Quiet (u32, const void *) {}

int main () {
    MissionCliRegister();
    GuildCliRegister();
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    // Members carry their arrival time from the context's clock.
    TimeContextSet(TIME_EPOCH_2001, 1);
    // The windows' broadcasts cost nothing here: the roster is measured alone.
    GuildCliSetBroadcastForTest(Quiet);

    std::vector<GuildCliRecvMsg295> records(MEMBERS);
    std::vector<std::wstring>       names(MEMBERS);
    for (unsigned i = 0; i < MEMBERS; ++i) {
        GuildCliRecvMsg295 & msg = records[i];
        msg    = {};
        msg.id = 295;
        StrPrintf(msg.f1, 20, L"Member %u", i * 7919u % 100000u);
        StrCopy(msg.f2, L"Shown", 20);
        msg.f9   = i % GUILD_RANKS;
        names[i] = msg.f1;
    }
    std::vector<unsigned> order(LOOKUPS);
    for (unsigned & index : order)
        index = Random(MEMBERS);

    // The roster is emptied between rounds by the guild's leaving (281), as the game would.
    const GuildCliRecvMsg281 left = { 281 };
    uintptr_t sink = 0;
    double roster = BenchTime([&] {
        for (unsigned round = 0; round < ROUNDS; ++round) {
            for (const GuildCliRecvMsg295 & msg : records)
                GuildCliMsgHandleForTest(&msg);
            const GuildCliContext * cli = GuildCliGetContext();
            for (unsigned index : order)
                sink += (uintptr_t)GuildCliMemberByName(cli, names[index].c_str());
            GuildCliMsgHandleForTest(&left);
        }
    }, 3);

    struct Ref {
        std::wstring display;
        u32          rank;
    };
    double reference = BenchTime([&] {
        for (unsigned round = 0; round < ROUNDS; ++round) {
            std::unordered_map<std::wstring, Ref> map;
            for (unsigned i = 0; i < MEMBERS; ++i)
                map.emplace(names[i], Ref{ records[i].f2, records[i].f9 });
            for (unsigned index : order)
                sink += (uintptr_t)&map.find(names[index])->second;
        }
    }, 3);

    BenchReport("guild roster 295 + key-name lookups", roster, "std::unordered_map", reference,
                (uint64_t)ROUNDS * (MEMBERS + LOOKUPS));
    BenchKeep(sink);
    GuildCliSetBroadcastForTest(nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
