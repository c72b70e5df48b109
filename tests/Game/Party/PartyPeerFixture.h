// PartyPeerFixture: a game connection to the scripted game peer on a driven main context, shared by the party client's peer tests.
#pragma once

#include "Game/Net/Cli/GcGamePeerFixture.h"

namespace {

// The party client's peer tests (CTest entry PartyPeerTests).
class PartyPeerTest : public GamePeerClientTest {};

} // namespace
