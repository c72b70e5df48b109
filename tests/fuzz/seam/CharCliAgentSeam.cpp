// CharCliAgentSeam: the game connection the character base objects send their turns on, which the fuzz build never has.
#include "Game/Net/Cli/GcGameCmd.h"

MsgConn * GcGetGameConn () {
    return nullptr;
}
