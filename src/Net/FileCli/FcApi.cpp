// FcApi: the file client's public calls.
// LEAST STAND-IN: the port only; the file client connects to the file servers and fetches files.
#include "Net/FileCli/FileCli.h"

#define FC_DEFAULT_PORT 6112

static unsigned s_port = FC_DEFAULT_PORT;

unsigned FcGetClientPort () {
    return s_port;
}

// LEAST STAND-IN: the archive writer's calls into the request logic; the
// request logic asks again, loads the table and issues requests.
#include "Net/FileCli/FcInt.h"

void FcRequestAgain (u32, u32) {}
void FcOnDependTable (u32, const void *, unsigned) {}
void FcOnArchiveStep (bool) {}
PropContext * FcGetPropContext () {
    return nullptr;
}
