// FcLinkStandIn: the server layer, dependency table and archive writer until their modules arrive.
// LEAST STAND-IN: no server is ever found, no table parses and the archive holds every file; each
// section goes when its module's own source takes its place.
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

// Archive writer.
bool     FcArchiveCheck (SortFileDepend **, unsigned, u32, u32, u32 * deltaBase, bool * pending) {
    *deltaBase = 0;
    *pending   = false;
    return true;
}
void     FcArchiveHandOver (u32, u32, u32, u32, u32, void * data) { MemFree(data); }
unsigned FcArchiveStep (FcArchiveList, bool) { return FC_STEP_NOTHING; }
void     FcArchiveStart (HArchive, HArchive) {}
void     FcArchiveStop () {}
void     FcArchiveSetMode (unsigned, bool) {}
void     FcArchiveDemoteAll () {}
void     FcArchiveRelink () {}
