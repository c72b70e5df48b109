// PartyPeerFixture: a game connection to the scripted game peer on a driven main context, shared by the party client's peer tests.
#pragma once

#include "Engine/Event/EventTestDrive.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Game/Net/Cli/GcGamePeerFixture.h"
#include "Game/Net/Cli/GcSrv.h"

#include <string.h>
#include <functional>

namespace {

bool g_partyPeerTransferred;

void PartyPeerOnPost (const EventInfo *, const void * data) {
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.code == GC_KIND_TRANSFER)
        g_partyPeerTransferred = true;
}

// The peer's control is opened by SetUp (the test is skipped without the
// peer); a test's SetUp makes its registrations, then calls Connect.
class PartyPeerTest : public EventDriveTest {
protected:
    void SetUp () override {
        if (!PeerControlOpen(&peer, "VD_GAME_PEER"))
            GTEST_SKIP() << "VD_GAME_PEER is not set: the game peer runs in PartyPeerTests";
        ASSERT_EQ(PeerCommand(&peer, "RESET"), "OK");
        g_partyPeerTransferred = false;
    }

    // Starts the client on the driven context and connects it to the peer.
    void Connect () {
        queue   = GameClientStart(&drive, ExeAddrGetPort(&peer.clientAddr), [] {
            EventSetHandler(EVENT_POST, PartyPeerOnPost, 2);
            EventSetHandler(EVENT_POST, GcSrvCallback, 1);
        });
        started = true;
        std::string connect = GameConnectToPeer(&drive, queue, &peer);
        ASSERT_EQ(connect.rfind("MSG CONNECT x", 0), 0u) << connect;
        ASSERT_TRUE(GameTurnUntil(&drive, queue, [] { return g_partyPeerTransferred; }));
        ASSERT_NE(GcGetGameConn(), nullptr);
    }

    void TearDown () override {
        if (started)
            GameClientStop(&drive, queue);
        EventDriveTest::TearDown();
        if (peer.sock != ~(uintptr_t)0)
            PeerCommand(&peer, "RESET");
        PeerControlClose(&peer);
    }

    void InTurn (std::function<void()> fn) { GameInTurn(&drive, queue, std::move(fn)); }

    PeerControl peer;
    MsgQueue *  queue   = nullptr;
    bool        started = false;
};

} // namespace
