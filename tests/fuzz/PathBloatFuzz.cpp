// PathBloatFuzz: the Bloated path chunk from untrusted bytes through the import, its records checked for consistency.
#include "FuzzUtil.h"

#include "Engine/Map/Map.h"
#include "Engine/Map/Path/PathInt.h"

// Input: the chunk. What imports must hold together: every pointer lands in
// its own map's arrays, ids run on without gaps, and portal pairs are mutual.
template <class T>
static bool Within (const T * p, const T * first, u32 count) {
    return p >= first && p < first + count;
}

static bool NodeWithin (const PathMap & m, const PathNodeBase * n) {
    if (!n)
        return true;
    switch (n->type) {
        case X_NODE:    return Within((const PathXNode *)n, m.xNodes, m.xNodeCount);
        case Y_NODE:    return Within((const PathYNode *)n, m.yNodes, m.yNodeCount);
        case SINK_NODE: return Within((const PathSinkNode *)n, m.sinks, m.sinkNodeCount);
    }
    return false;
}

static void CheckState (const PathState * path) {
    const PathStaticData & data = *path->staticData;
    FUZZ_CHECK(data.map.Count() > 0);
    FUZZ_CHECK(path->mapFlags.Count() == data.map.Count());
    FUZZ_CHECK(path->nodeTable.Count() == data.totalTrapezoidCount);
    u32 trapId = 0, nodeId = 0;
    for (unsigned i = 0; i < data.map.Count(); ++i) {
        const PathMap & m = data.map[i];
        FUZZ_CHECK(m.vertices.Count() == 0);
        FUZZ_CHECK(NodeWithin(m, m.root));
        for (u32 k = 0; k < m.trapezoidCount; ++k) {
            const PathTrapezoid & t = m.trapezoids[k];
            FUZZ_CHECK(t.id == trapId++);
            for (int s = 0; s < 2; ++s) {
                FUZZ_CHECK(!t.above[s] || Within((const PathTrapezoid *)t.above[s], m.trapezoids, m.trapezoidCount));
                FUZZ_CHECK(!t.below[s] || Within((const PathTrapezoid *)t.below[s], m.trapezoids, m.trapezoidCount));
            }
            FUZZ_CHECK(t.portalLeft == PATH_NO_PORTAL || t.portalLeft < m.portalCount);
            FUZZ_CHECK(t.portalRight == PATH_NO_PORTAL || t.portalRight < m.portalCount);
        }
        for (u32 k = 0; k < m.xNodeCount; ++k) {
            FUZZ_CHECK(m.xNodes[k].id == ++nodeId);
            FUZZ_CHECK(NodeWithin(m, m.xNodes[k].left) && NodeWithin(m, m.xNodes[k].right));
        }
        for (u32 k = 0; k < m.yNodeCount; ++k) {
            FUZZ_CHECK(m.yNodes[k].id == ++nodeId);
            FUZZ_CHECK(NodeWithin(m, m.yNodes[k].above) && NodeWithin(m, m.yNodes[k].below));
        }
        for (u32 k = 0; k < m.sinkNodeCount; ++k) {
            FUZZ_CHECK(m.sinks[k].id == ++nodeId);
            FUZZ_CHECK(Within((const PathTrapezoid *)m.sinks[k].trapezoid, m.trapezoids, m.trapezoidCount));
        }
        for (u32 k = 0; k < m.portalListCount; ++k)
            FUZZ_CHECK(Within((const PathTrapezoid *)m.portalList[k], m.trapezoids, m.trapezoidCount));
        for (u32 k = 0; k < m.portalCount; ++k) {
            const PathPortal & p = m.portals[k];
            FUZZ_CHECK(p.map == (i16)i && p.otherMap >= 0 && (unsigned)p.otherMap < data.map.Count());
            FUZZ_CHECK(p.trapezoids >= m.portalList && p.trapezoids + p.trapezoidCount <= m.portalList + m.portalListCount);
            FUZZ_CHECK(!p.pair || p.pair->pair == &p);
        }
        if (i == 0)
            FUZZ_CHECK(m.propIndex == -1 && m.propLayer == -1);
    }
    FUZZ_CHECK(trapId == data.totalTrapezoidCount);
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > (1u << 20))
        return 0;
    static const u32 guid[4] = { 1, 2, 3, 4 };
    FuzzBlock   chunk(data, (unsigned)size);
    PathState * path = PathCreateFromBloat(guid, chunk.bytes, chunk.data, nullptr);
    if (path) {
        CheckState(path);
        PathDestroy(path);
    }
    return 0;
}
