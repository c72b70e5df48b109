// CharCliAgentSeam: the game connection the character base objects send their turns on, which the fuzz build never has, and the constant tables' neutral teams, which its agents (no base objects of their own) never ask for.
#include "Game/Const/Const.h"
#include "Game/Net/Cli/GcGameCmd.h"

MsgConn * GcGetGameConn () {
    return nullptr;
}

bool ConstCharIsNeutralTeam (u32 token) {
    (void)token;
    return false;
}
