// FcApi: the file client's public calls.
// LEAST STAND-IN: the port only; the file client connects to the file servers and fetches files.
#include "Net/FileCli/FileCli.h"

#define FC_DEFAULT_PORT 6112

static unsigned s_port = FC_DEFAULT_PORT;

unsigned FcGetClientPort () {
    return s_port;
}
