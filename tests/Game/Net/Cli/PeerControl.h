// PeerControl: the tests' side of a scripted peer's control socket (tests/peers/scripted_peer.py).
#pragma once

#include "Base/Os/Win32/Exe/Exe.h"

#include <string>
#include <vector>

// A peer started beside the test by run_with_peer.py: ENV holds the address
// clients connect to, ENV_CONTROL the control socket.
struct PeerControl {
    ExeAddr     clientAddr = {};
    std::string clientText;     // "127.0.0.1:<port>"
    uintptr_t   sock       = ~(uintptr_t)0;
    std::string pending;        // received but not yet answered bytes
};

// False when the variables are missing (the test then skips).
bool PeerControlOpen (PeerControl * peer, const char * envName);
void PeerControlClose (PeerControl * peer);
// Sends one command line; returns the one-line answer ("ERR ..." when the socket failed).
std::string PeerCommand (PeerControl * peer, const std::string & line);

// A loopback port that nothing listens on: bound once to learn a free one, then closed.
unsigned PeerRefusedPort ();

// The tokens of an answer, split at spaces.
std::vector<std::string> PeerSplit (const std::string & line);

// Tokens of the control protocol.
std::string PeerText (const wchar_t * text);              // "s" + percent-encoded UTF-8
std::string PeerBytes (const void * data, unsigned bytes);  // "x" + hex
