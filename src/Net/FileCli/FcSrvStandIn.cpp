// FcSrvStandIn: the request logic's calls that the server layer makes, until the request logic is built.
// LEAST STAND-IN: the request logic takes no server information, refuses every file and ignores cancel
// acknowledgements; the client's own property context is none. Remove this file when FcApi defines them.
#include "Net/FileCli/FcInt.h"

#include "Base/Rtl/Mem.h"

void FcOnServerInfo (u32 build, u32 tableFileId, u32 spare) {
}

bool FcOnFileReceived (u32 fileId, u32 checksum, u32 outputBytes, u32 compressedBytes, void * data) {
    MemFree(data);
    return false;
}

void FcOnCancelAck (u32 fileId) {
}

PropContext * FcGetPropContext () {
    return nullptr;
}
