// FcApi: the file client's public calls.
// LEAST STAND-IN: the port and the calls of the download API only; the file client connects to the
// file servers and fetches files.
#include "Net/FileCli/FileCli.h"

#define FC_DEFAULT_PORT 6112

static unsigned s_port = FC_DEFAULT_PORT;

unsigned FcGetClientPort () {
    return s_port;
}

// LEAST STAND-IN: with no file server every request is finished at once and
// the archive keeps what it holds.
static unsigned s_sequence;

unsigned FcRequest (const u32 * baseIds, unsigned count, unsigned flags) {
    if (!++s_sequence)
        ++s_sequence;
    return s_sequence;
}

void FcCancel (unsigned sequence) {
}

unsigned FcGetRequestState (unsigned sequence) {
    return FILECLI_STATE_DONE;
}

unsigned FcGetProgress (FcProgress * progress) {
    *progress = {};
    return FILECLI_STATE_DONE;
}

void FcSetMode (u32 mode) {
}

bool FcPump () {
    return false;
}

// LEAST STAND-IN: the archive writer's calls into the request logic; the
// request logic asks again, loads the table and issues requests.
#include "Net/FileCli/FcInt.h"

void FcRequestAgain (u32, u32) {}
void FcOnDependTable (u32, const void *, unsigned) {}
void FcOnArchiveStep (bool) {}

