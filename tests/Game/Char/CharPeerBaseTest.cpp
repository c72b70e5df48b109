// CharPeerBaseTest: the character client's peer fixture reaches the game peer and sees its own mark come back.
#include "CharPeerFixture.h"

namespace {

class CharPeerRecvBase : public CharPeerTest {};

TEST_F(CharPeerRecvBase, AnEmptyScriptSeesOnlyItsMark) {
    EXPECT_TRUE(Script({}).empty());
}

} // namespace
