// FcLinkStandIn: the server layer and the dependency table until their modules arrive.
// LEAST STAND-IN: no server is ever found and no table parses; each section goes when its module's
// own source takes its place.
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

// Dependency table.
unsigned FcDepParse (unsigned, const void *) { return FC_DEP_SHORT; }
void     FcDepExpand (TArray<FcDepPair> * pairs, SortFileDepend **, bool) { pairs->SetCount(0); }
void     FcDepFreeState (SortFileDepend *) {}
void     FcDepListAll (TArray<FcDepPair> * pairs) { pairs->SetCount(0); }
bool     FcDepListFile (unsigned, const void *, TArray<FcDepPair> *) { return false; }
void     FcDepClear () {}
