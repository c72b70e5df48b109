// CommCliForTest: the CommCli module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Comm/CommCli.h"

//============================================================================
// CommCli.h
//============================================================================
// TEST SEAM ONLY -- the product passes a kept text on to the authentication
// service (NetGameClientSendCommValue). The text goes to the procedure
// instead; null puts the service back.
typedef void (*CommCliPassOnProc)(const wchar_t * text);
void CommCliSetPassOnForTest (CommCliPassOnProc proc);

// TEST SEAM ONLY -- the product broadcasts the chat window's lines to the
// frames (FrameBroadcast). The broadcast goes to the procedure instead; null
// puts the frames back.
typedef void (*CommCliBroadcastProc)(u32 msgId, const CommCliTextMsg * msg);
void CommCliSetBroadcastForTest (CommCliBroadcastProc proc);
