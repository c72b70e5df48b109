// FcSrvWire: the file servers' byte stream: message framing, sequence bytes, the file being received and the client's messages.
// Free of the platform, so that the parser of what servers send is also built natively for fuzzing.
#pragma once

#include "Base/Rtl/Types.h"

// Every message starts {u8 sequence, u8 type, u16 length of the whole
// message}; integers are little-endian.
#define FC_WIRE_HEADER_BYTES   4
// What fits the socket's receive buffer is handled where it lies; longer
// messages are collected in a buffer of the longest length allowed.
#define FC_WIRE_IN_PLACE_MAX   1460
#define FC_WIRE_LONG_MAX       32772
#define FC_WIRE_OPENING_BYTES  21
// Both sides start counting here after connecting.
#define FC_WIRE_FIRST_SEQUENCE 0xF1
// A file's announced sizes are checked against this before anything is allocated.
#define FC_WIRE_FILE_MAX       0x3F00000u

enum {
    // Server to client.
    FC_MSG_ACCEPT      = 1,
    FC_MSG_INFO        = 2,
    FC_MSG_FILE_HEADER = 5,
    FC_MSG_FILE_DATA   = 6,
    FC_MSG_ACCEPT_CURR = 9,
    FC_MSG_CANCEL_ACK  = 15,
    // Client to server.
    FC_MSG_REQUEST     = 3,
    FC_MSG_ACK         = 7,
    FC_MSG_KEEP_ALIVE  = 8,
    FC_MSG_CANCEL_ALL  = 15,
    FC_MSG_WINDOW      = 16,
};
#define FC_WIRE_REQUEST_PAIRS_MAX 16
#define FC_WIRE_REQUEST_MAX_BYTES (FC_WIRE_HEADER_BYTES + 8 * FC_WIRE_REQUEST_PAIRS_MAX)

// The smallest length of a server message of that type; 0 for a type the
// client does not take.
unsigned FcWireMinLength (unsigned type);

inline u32 FcWireGet32 (const u8 * p) {
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}
inline void FcWirePut32 (u8 * p, u32 value) {
    p[0] = (u8)value;
    p[1] = (u8)(value >> 8);
    p[2] = (u8)(value >> 16);
    p[3] = (u8)(value >> 24);
}

// One connection's receive side.
struct FcWireReader {
    u8       recvSeq;
    u8 *     longBuf;   // FC_WIRE_LONG_MAX bytes from the sink's allocLong, kept by the owner
    unsigned longHave;
    unsigned longEnd;   // length of the long message being collected, 0 when none
};

struct FcWireSink {
    void * param;
    // The sequence byte went one ahead: the server has handled a newer message.
    void   (*newSequence) (void * param);
    // A whole message of a known type and at least its minimum length;
    // false refuses it, and the connection is dropped.
    bool   (*message) (void * param, unsigned type, const u8 * msg, unsigned length);
    // Never null: the buffer for long messages, allocated at first need.
    u8 *   (*allocLong) (void * param);
};

// Consumes what it can of the received bytes (a tail shorter than a message
// that fits in place stays unconsumed for the next call, with later bytes
// appended). False when the connection must be dropped: a sequence byte
// other than the last or the next, a length out of range, a type the client
// does not take, a message under its minimum, or the sink's refusal.
bool     FcWireParse (FcWireReader * reader, const u8 * data, unsigned bytes, const FcWireSink * sink,
                      unsigned * consumed);

// The file the current server is sending: its header message, then data
// messages until its compressed size has arrived.
struct FcWireFile {
    bool   active;
    u32    fileId;
    u32    outputBytes;
    u32    compressedBytes;
    u32    checksum;
    u32    have;
    u8 *   data;     // compressedBytes, MemAlloc'd; the owner's once the file is whole
};
enum {
    FC_WIRE_FILE_TAKEN     = 0,
    FC_WIRE_FILE_BAD_SIZES = 1,   // a size of 0 or past FC_WIRE_FILE_MAX: nothing allocated
    FC_WIRE_FILE_INSIDE    = 2,   // a header while a file is in progress: that file is discarded
};
// A whole file-header message: FC_WIRE_FILE_TAKEN starts the file.
unsigned FcWireFileHeader (FcWireFile * file, const u8 * msg);
// A whole file-data message: its bytes appended; false when no file is in
// progress or they are more than the file lacks.
bool     FcWireFileData (FcWireFile * file, const u8 * msg, unsigned length);
// Frees what a file in progress holds and forgets it.
void     FcWireFileDiscard (FcWireFile * file);

// Writers of the client's messages into out; each returns the bytes written.
unsigned FcWireOpening (u8 out[FC_WIRE_OPENING_BYTES], unsigned programId);
// count 1 to FC_WIRE_REQUEST_PAIRS_MAX pairs {file id, delta base}.
unsigned FcWireRequest (u8 * out, u8 seq, const u32 * pairs, unsigned count);
unsigned FcWireAck (u8 out[8], u8 seq, u32 bytes);
unsigned FcWireEmpty (u8 out[4], u8 seq, unsigned type);
unsigned FcWireWindow (u8 out[12], u8 seq, u32 window);
