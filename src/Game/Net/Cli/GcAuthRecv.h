// GcAuthRecv: the handlers of the authentication server's messages and the client-wide tables they keep.
#pragma once

#include "Base/Rtl/Array.h"

// Each takes the record of its message (GcAuthRecvMsg<id>) and the
// authentication session (GcAuthSession) the message came on, and returns
// true to keep the connection reading.
bool GcAuthRecv0 (const void * record, void * session);
bool GcAuthRecv1 (const void * record, void * session);
bool GcAuthRecv2 (const void * record, void * session);
bool GcAuthRecv3 (const void * record, void * session);
bool GcAuthRecv4 (const void * record, void * session);
bool GcAuthRecv7 (const void * record, void * session);
bool GcAuthRecv8 (const void * record, void * session);
bool GcAuthRecv9 (const void * record, void * session);
bool GcAuthRecv10 (const void * record, void * session);
bool GcAuthRecv11 (const void * record, void * session);
bool GcAuthRecv12 (const void * record, void * session);
bool GcAuthRecv13 (const void * record, void * session);
bool GcAuthRecv16 (const void * record, void * session);
bool GcAuthRecv17 (const void * record, void * session);
bool GcAuthRecv18 (const void * record, void * session);
bool GcAuthRecv19 (const void * record, void * session);
bool GcAuthRecv20 (const void * record, void * session);
bool GcAuthRecv22 (const void * record, void * session);
bool GcAuthRecv23 (const void * record, void * session);
bool GcAuthRecv24 (const void * record, void * session);
bool GcAuthRecv26 (const void * record, void * session);
bool GcAuthRecv27 (const void * record, void * session);
bool GcAuthRecv28 (const void * record, void * session);
bool GcAuthRecv29 (const void * record, void * session);
bool GcAuthRecv32 (const void * record, void * session);
bool GcAuthRecv33 (const void * record, void * session);
bool GcAuthRecv35 (const void * record, void * session);
bool GcAuthRecv38 (const void * record, void * session);

// One chunk of the chat-filter list into the session's buffer; the empty
// chunk ends the list, which is then decoded, stored in archive file 10 (or
// that file deleted for an empty list) and announced with kind 51 whatever
// became of it. A list longer than any valid one is dropped.
void GcAuthRecvFilterChunk (TArray<u8> * buffer, const void * chunk, unsigned bytes);
