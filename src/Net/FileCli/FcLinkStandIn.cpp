// FcLinkStandIn: the server layer until its module arrives.
// LEAST STAND-IN: no server is ever found; this file goes when the server layer's own source takes
// its place.
#include "Net/FileCli/FcInt.h"

// Server layer.
#define FC_STAND_IN_PORT 6112
void     FcSrvInitialize (bool) {}
void     FcSrvShutdown () {}
unsigned FcSrvGetState () { return FILECLI_STATE_CONNECT_FAILURE; }
void     FcSrvGetProgress (u32 * fileBytes, u32 * fileSize, u32 * totalBytes) {
    *fileBytes  = 0;
    *fileSize   = 0;
    *totalBytes = 0;
}
void     FcSrvSetTransfersActive (bool) {}
void     FcSrvSendRequest (const FcFilePair *, unsigned) {}
void     FcSrvSendCancelAll () {}
void     FcSrvSetProfile (unsigned) {}
void     FcSrvDropCurrent () {}
unsigned FcSrvGetClientPort () { return FC_STAND_IN_PORT; }
