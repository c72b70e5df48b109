// GcConn: the network client's connections to the authentication and game servers.
// LEAST STAND-IN: no look-up and no socket yet; nothing is ever connected, so
// the authentication status below stays "no address known".
#include "Game/Net/Cli/GcConn.h"

bool GcConnAuthConnect (unsigned choice) {
    return false;
}
