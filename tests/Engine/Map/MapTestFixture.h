// MapTestFixture: a property context of the test's own holding the map, with the map's calls recorded.
#pragma once

#include "Engine/Map/MapInt.h"
#include "Engine/Map/Sound/MapSound.h"

#include "Base/Rtl/Prop.h"
#include "TestUtil.h"

#include <string>
#include <vector>

// The context's own event context answers the map's question whether it
// replays a recording.
class MapTest : public ::testing::Test {
protected:
    void SetUp () override {
        m_context = PropContextCreate(PROP_FLAG_INTERACTIVE);
        PropContextSet(m_context);
        MapRecordForTest(true);
    }
    void TearDown () override {
        if (MapIsCreated())
            MapDestroy();
        MapRecordForTest(false);
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }

    static Map * Current () { return static_cast<Map *>(PropGet(PROP_SLOT_MAP)); }

    // The recorded handler calls of one kind, as chunk ids in order.
    static std::vector<u32> Calls (u32 op) {
        std::vector<u32> chunks;
        for (const MapCallForTest & call : MapGetCallsForTest())
            if (call.op == op)
                chunks.push_back(call.chunk);
        return chunks;
    }

    CTestLogCapture m_log;
    PropContext *   m_context = nullptr;
};
