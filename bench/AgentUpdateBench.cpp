// AgentUpdateBench: 2,000 agents on random walks, a frame's agent update against a test of every pair of their positions.
#include "Bench.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgentInt.h"
#include "Engine/Map/MapInt.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathGridFixture.h"

#include <math.h>
#include <vector>

static const int      AGENTS    = 2000;
static const int      FRAMES    = 36000;
static const u32      FRAME_MS  = 16;
// The all-pairs test runs on every PAIR_EVERY-th frame and counts per frame.
static const int      PAIR_EVERY = 36;
// A map of 16 x 16 agent cells; walks go up to WALK units each way from
// where the walker stands, so that the walkers stay spread over the map.
static const float    SIDE      = 32768.0f;
static const float    WALK      = 3000.0f;
static const float    RADIUS    = 30.0f;

static u32 s_seed = 12345;
static float Random (float lo, float hi) {
    s_seed = s_seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s_seed >> 8) / 16777216.0f;
}

// A new walk to a random point whenever a walk ends, as the game layer does.
static void NewWalk (AgentId id) {
    Agent * agent = AgentFindOrNull(WORLD_ASYNC, id);
    if (!agent || !AgIsInWorld(agent))
        return;
    MapPoint at = AgPositionNow(agent, AgentWorldTime(WORLD_ASYNC));
    float    x  = at.x + Random(-WALK, WALK);
    float    y  = at.y + Random(-WALK, WALK);
    x           = x < 100.0f ? 100.0f : x > SIDE - 100.0f ? SIDE - 100.0f : x;
    y           = y < 100.0f ? 100.0f : y > SIDE - 100.0f ? SIDE - 100.0f : y;
    AgSetMoveSpeed(agent, Random(0.3f, 1.0f), 1);
    AgMoveTo(agent, MapPoint{ x, y, 0, 0 }, 0, ~0u);
}

// A walker that was blocked waits a moment before it sets out again, as a
// game's actor would, rather than pressing on every frame.
struct Rest {
    u32     until;
    AgentId id;
};
static std::vector<Rest> s_resting;
static u32 s_arrived, s_blocked;
static void Notify (const AgentNotify * notify) {
    if (notify->code == NOTIFY_ARRIVED) {
        ++s_arrived;
        NewWalk(notify->targetAgent);
    }
    else if (notify->code == NOTIFY_MOVE_STOPPED) {
        ++s_blocked;
        s_resting.push_back(Rest{ AgentWorldTime(WORLD_ASYNC) + (u32)Random(500.0f, 2000.0f), notify->targetAgent });
    }
}

// The rested walkers set out again.
static void Resume () {
    u32    now  = AgentWorldTime(WORLD_ASYNC);
    size_t kept = 0;
    for (size_t i = 0; i < s_resting.size(); ++i) {
        if ((int)(now - s_resting[i].until) >= 0)
            NewWalk(s_resting[i].id);
        else
            s_resting[kept++] = s_resting[i];
    }
    s_resting.resize(kept);
}

static void Factory (AgentId, u32, u32, AgentNotifyProc * notifyProc, uintptr_t * userWord, float *, u32 *) {
    *notifyProc = Notify;
    *userWord   = 0;
}

// The reference: every pair of the same positions, against the same radius.
static int AllPairs (const std::vector<MapPoint> & positions) {
    const float touch = (2.0f * RADIUS + 56.0f) * (2.0f * RADIUS + 56.0f);
    int         count = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        for (size_t j = i + 1; j < positions.size(); ++j) {
            float dx = positions[j].x - positions[i].x;
            float dy = positions[j].y - positions[i].y;
            count += dx * dx + dy * dy <= touch;
        }
    }
    return count;
}

int main () {
    AgentRegister();
    // The game's main context: the map and its environment lights belong
    // to the interactive context, as the agents' frame does.
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);

    // One walkable square, so that detours are taken as on a map.
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    Map * map = MapDataCreate(MAP_TYPE_CLIENT, MapSize{ MAP_DEFAULT_SIZE, MAP_DEFAULT_SIZE }, &progress);
    if (!map) {
        printf("AgentUpdateBench: no map\n");
        return 1;
    }
    map->params.x0 = 0.0f;
    map->params.y0 = 0.0f;
    map->params.x1 = SIDE;
    map->params.y1 = SIDE;
    TestGrid grid;
    grid.cell = SIDE;
    grid.rows = { "." };
    TestPathDesc desc;
    desc.maps   = { TestGridBuild(grid).map };
    desc.starts = { { 50.0f, 50.0f } };
    PathDestroy(map->path);
    map->path = TestPathBuild(desc);
    PropSet(PROP_SLOT_MAP, map);

    AgentRegisterDef(VD_AGENTDEF_CHAR, Factory);
    const float rect[4] = { 0.0f, 0.0f, SIDE, SIDE };
    AgentSetWorldRect(rect);
    for (int i = 0; i < AGENTS; ++i) {
        AgentCreateParams params = {};
        params.id                = (AgentId)(i + 1);
        params.def               = VD_AGENTDEF_CHAR;
        params.flags             = AGENT_FLAG_SOLID;
        params.position          = MapPoint{ Random(100.0f, SIDE - 100.0f), Random(100.0f, SIDE - 100.0f), 0, 0 };
        params.facing[0]         = 1.0f;
        params.maxSpeed          = 300.0f;
        params.moveSpeed         = 1.0f;
        params.boundingRadius    = RADIUS;
        params.teamRadius        = 10.0f;
        params.targetPoint       = AgentInvalidPoint();
        params.segmentPoint      = AgentInvalidPoint();
        for (unsigned world = 0; world < WORLD_COUNT; ++world) {
            params.world = world;
            AgentCreate(params);
        }
    }
    AgNotifyDispatch();
    for (int i = 0; i < AGENTS; ++i)
        NewWalk((AgentId)(i + 1));

    LARGE_INTEGER freq, a, b;
    QueryPerformanceFrequency(&freq);
    double updateSeconds = 0.0, pairSeconds = 0.0, worstFrame = 0.0;
    int    worstAt = 0;
    // How many frames took longer than the goal, for a longest frame that
    // misses it: one frame of a loaded machine, or many of the update's own.
    int    framesOver = 0;
    int    pairFrames = 0, contacts = 0;
    std::vector<MapPoint> positions(AGENTS);
    for (int frame = 0; frame < FRAMES; ++frame) {
        // The server's time message of every frame empties the backlog, as a
        // steady connection does; without it the track slows the predicted
        // world to a stop after a few seconds and the update measures nothing.
        AgentGetContext()->backlog = 0;
        QueryPerformanceCounter(&a);
        Resume();
        AgentUpdate(FRAME_MS);
        QueryPerformanceCounter(&b);
        double s = double(b.QuadPart - a.QuadPart) / double(freq.QuadPart);
        updateSeconds += s;
        if (s > worstFrame) {
            worstFrame = s;
            worstAt    = frame;
        }
        framesOver += s >= 1e-3;

        if (frame % PAIR_EVERY == 0) {
            QueryPerformanceCounter(&a);
            u32 now = AgentWorldTime(WORLD_ASYNC);
            for (int i = 0; i < AGENTS; ++i)
                positions[i] = AgPositionNow(AgentFindOrNull(WORLD_ASYNC, (AgentId)(i + 1)), now);
            contacts += AllPairs(positions);
            QueryPerformanceCounter(&b);
            pairSeconds += double(b.QuadPart - a.QuadPart) / double(freq.QuadPart);
            ++pairFrames;
        }
    }
    BenchKeep(contacts);
    const double pairPerFrame   = pairSeconds / pairFrames;
    const double updatePerFrame = updateSeconds / FRAMES;
    BenchReport("AgentUpdate, 2000 walkers", updateSeconds, "all pairs every frame", pairPerFrame * FRAMES, FRAMES);
    printf("AgentUpdate: %.3f ms a frame (worst %.3f ms), all pairs %.3f ms a frame; walks arrived %u, blocked %u\n",
           updatePerFrame * 1e3, worstFrame * 1e3, pairPerFrame * 1e3, s_arrived, s_blocked);
    printf("AgentUpdate: the longest frame is frame %d; %d of %d frames take 1 ms or more\n", worstAt, framesOver,
           FRAMES);
    const bool cheaper = updatePerFrame * 10.0 <= pairPerFrame;
    // A frame goal is judged by the longest frame, not by the mean.
    const bool inTime  = worstFrame < 1e-3;
    printf("AgentUpdate goals: 10x cheaper than all pairs %s, under 1 ms every frame %s\n", cheaper ? "met" : "MISSED",
           inTime ? "met" : "MISSED");

    AgentClear(1);
    MapDestroy();
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
