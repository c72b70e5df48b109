// PrefTestFixture: a preference store started afresh for each test.
// A hand-driven clock and flush timers, and a listener in place of the frames that hear the change broadcasts.
#pragma once

#include "Engine/Frame/Frame.h"
#include "Game/Param/Param.h"
#include "Game/Pref/PrefInt.h"

#include "TestUtil.h"

#include <map>
#include <string>
#include <vector>

struct PrefHeard {
    u32        msgId;
    u32        pref;
    u32        value;
    PrefWindow window;      // a copy of the record for window messages
};

// The machine and the servers, as the fixture fakes them.
struct PrefFakeWorld {
    u32                              nowMs = 100000;
    std::map<unsigned, u32>          timerDueMs;        // location -> due time
    unsigned                         timersSet = 0;
    bool                             accountSendResult = true;
    bool                             charSendResult = true;
    std::vector<std::vector<u8>>     accountBlobs;
    std::vector<std::vector<u8>>     charBlobs;
    unsigned                         homeRegion = 0;
    int                              systemLanguage = 3;
    u32                              metrics[32] = {};
    u32                              adapterCaps = 0;
    u64                              adapterMemory = 0;
};

inline PrefFakeWorld & PrefWorld () {
    static PrefFakeWorld s_world;
    return s_world;
}

class PrefTest : public ::testing::Test {
protected:
    void SetUp () override {
        PrefWorld() = PrefFakeWorld();
        static const PrefServices services = {
            [] () { return PrefWorld().nowMs; },
            [] (float seconds, unsigned location) {
                PrefWorld().timerDueMs[location] = PrefWorld().nowMs + (u32)(seconds * 1000.0f + 0.5f);
                ++PrefWorld().timersSet;
            },
            [] (unsigned location) { PrefWorld().timerDueMs.erase(location); },
            [] (unsigned bytes, const void * data) {
                if (PrefWorld().accountSendResult)
                    PrefWorld().accountBlobs.emplace_back((const u8 *)data, (const u8 *)data + bytes);
                return PrefWorld().accountSendResult;
            },
            [] (unsigned bytes, const void * data) {
                if (PrefWorld().charSendResult)
                    PrefWorld().charBlobs.emplace_back((const u8 *)data, (const u8 *)data + bytes);
                return PrefWorld().charSendResult;
            },
            [] () { return PrefWorld().homeRegion; },
            [] () { return PrefWorld().systemLanguage; },
            [] (unsigned metric) { return PrefWorld().metrics[metric]; },
            [] (u32 * caps, u64 * memory) {
                *caps   = PrefWorld().adapterCaps;
                *memory = PrefWorld().adapterMemory;
            },
            // Broadcasts reach the listener below; the rest is the engine's own.
            [] (u32 msgId, const PrefChangeMsg * record) { Listen(msgId, record); },
            nullptr, nullptr, nullptr, nullptr, nullptr,
        };
        ParamParse(L"");
        PrefReset();
        PrefSetServices(&services);
        PrefSetMappingProc(nullptr);
        s_listener = this;
    }

    void TearDown () override {
        PrefReset();
        PrefSetServices(nullptr);
        PrefSetMappingProc(nullptr);
        ParamParse(L"");
        s_listener = nullptr;
    }

    // Starts the store; the broadcasts of the defaults are forgotten.
    void Start () {
        PrefInitialize();
        m_heard.clear();
    }

    // Runs the flush timers that fall due up to that time, in order.
    void AdvanceTo (u32 ms) {
        PrefFakeWorld & world = PrefWorld();
        for (;;) {
            auto next = world.timerDueMs.end();
            for (auto it = world.timerDueMs.begin(); it != world.timerDueMs.end(); ++it) {
                if ((i32)(it->second - ms) <= 0 && (next == world.timerDueMs.end() || it->second < next->second))
                    next = it;
            }
            if (next == world.timerDueMs.end())
                break;
            unsigned location = next->first;
            world.nowMs       = next->second;
            world.timerDueMs.erase(next);
            PrefIntFlushLocation(location);
        }
        world.nowMs = ms;
    }

    void AdvanceBy (u32 ms) { AdvanceTo(PrefWorld().nowMs + ms); }

    static bool IsDirty (unsigned location) { return (PrefIntGetDirtyFlags() >> location) & 1; }
    static bool HasTimer (unsigned location) { return PrefWorld().timerDueMs.count(location) != 0; }

    std::vector<PrefHeard> TakeHeard () {
        std::vector<PrefHeard> heard;
        heard.swap(m_heard);
        return heard;
    }

    static void Listen (u32 msgId, const PrefChangeMsg * record) {
        if (msgId < PREF_MSG_ENUM_CHANGED || msgId > PREF_MSG_WINDOW_CHANGED)
            return;
        PrefHeard heard = { msgId, record->pref, record->value, {} };
        if (msgId == PREF_MSG_WINDOW_CHANGED && record->window)
            heard.window = *record->window;
        if (s_listener)
            s_listener->m_heard.push_back(heard);
    }

    static inline PrefTest * s_listener = nullptr;
    std::vector<PrefHeard> m_heard;
};

// Little-endian byte building for hand-made blobs.
struct BlobBytes {
    std::vector<u8> bytes;

    BlobBytes & U8 (unsigned value) {
        bytes.push_back((u8)value);
        return *this;
    }
    BlobBytes & U16 (unsigned value) {
        bytes.push_back((u8)value);
        bytes.push_back((u8)(value >> 8));
        return *this;
    }
    BlobBytes & Raw (std::initializer_list<u8> values) {
        bytes.insert(bytes.end(), values);
        return *this;
    }
    BlobBytes & Append (const std::vector<u8> & values) {
        bytes.insert(bytes.end(), values.begin(), values.end());
        return *this;
    }
    // A section with its length.
    BlobBytes & Section (char tag, const std::vector<u8> & payload) {
        U8((u8)tag);
        U16((unsigned)payload.size());
        return Append(payload);
    }
    unsigned    Size () const { return (unsigned)bytes.size(); }
    const u8 *  Data () const { return bytes.data(); }
};
