// Msg: message channels and their definitions, message-layer byte rates, the random pool and password proofs.
#pragma once

#include "Base/Crypt/Cpt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Types.h"

//============================================================================
// Field words
//
// A message definition is a list of 32-bit words: the message id, then one
// MsgField per field. Bits 0-3 are the kind, bits 4-7 the size exponent of
// one element (INDEX), bits 8-31 the field's size, capacity or maximum count
// (COUNT).
//============================================================================
typedef u32 MsgField;

enum {
    MSG_FIELD_U32        = 0,   // one u32
    MSG_FIELD_WORDS1     = 1,   // one u32, read as a 32-bit word
    MSG_FIELD_WORDS2     = 2,   // two u32
    MSG_FIELD_WORDS3     = 3,   // three u32
    MSG_FIELD_INT        = 4,   // low COUNT (1..4) bytes of a u32
    MSG_FIELD_DATA       = 5,   // COUNT bytes as they stand
    MSG_FIELD_VAR_DATA   = 6,   // the bytes counted by the MSG_FIELD_VAR_COUNT before it
    MSG_FIELD_STRING     = 7,   // wide string of fewer than COUNT characters; INDEX 1
    MSG_FIELD_INT_B      = 8,   // as MSG_FIELD_INT
    MSG_FIELD_DATA_B     = 9,   // as MSG_FIELD_DATA
    MSG_FIELD_VAR_DATA_B = 10,  // as MSG_FIELD_VAR_DATA
    MSG_FIELD_VAR_COUNT  = 11,  // element count (at most COUNT) of the next field; INDEX its element size
    MSG_FIELD_STRUCT     = 12,  // repetition count (at most COUNT) of the fields after it
    MSG_FIELD_KIND_LAST  = MSG_FIELD_STRUCT,
};

#define MSG_FIELD_KIND_GET(field)  ((u32)(field) & 0xF)
#define MSG_FIELD_INDEX_GET(field) (((u32)(field) >> 4) & 0xF)
#define MSG_FIELD_COUNT_GET(field) ((u32)(field) >> 8)
#define MSG_FIELD_MAKE(kind, index, count) ((u32)(kind) | ((u32)(index) << 4) | ((u32)(count) << 8))

// The largest record a definition may describe, and the most repetitions of a struct.
#define MSG_MAX_BUFFER_SIZE        8192
#define MSG_FIELD_MAX_STRUCT_COUNT 128

// Field-size limits of a definition, chosen per channel and direction.
#define MSG_MAX_FIELD_BYTES_SMALL 512
#define MSG_MAX_FIELD_BYTES_LARGE 4096

//============================================================================
// Message definitions
//
// fields[0] is the message id, fields[1 .. count - 1] the field words; count
// counts the id word, so a message without fields has count 1 and an entry
// of a channel's table with count 0 is an unused id.
//============================================================================
// Consumes one received record {u32 id, fields}; returns true to go on, false
// to drop the connection. The record is reused for the next message.
typedef bool (*MsgDispatchProc)(const void * record, void * userContext);

struct MsgSendDef {
    const u32 * fields;
    u32         count;
};

struct MsgRecvDef {
    const u32 *     fields;
    u32             count;
    MsgDispatchProc dispatch;
};

// Validates a definition and returns the bytes of its record: the id word
// and every field in its record form; a struct part counts one repetition
// more than a record carries. Every fault is a fatal assertion.
unsigned MsgDefGetRecordBytes (const u32 * cmds, unsigned count, unsigned maxFieldBytes);

// Hands a record to the handler of its id among the definitions, as a
// connection would, for tests and fuzz targets that drive a component's
// handlers without one. False when no definition has the record's id.
bool MsgRecvDispatchForTest (const MsgRecvDef * defs, unsigned count, const void * record);

//============================================================================
// Channels
//
// The protocol of one kind of connection: send and receive definitions
// indexed by message id. Components register their tables before main;
// connections hold a counted reference for their whole life. Definitions
// never change once registered, so lookups take no lock.
//============================================================================
// The game servers' channel. Its definitions come from every component that
// speaks to the game server, each registering its share with tag 0 like
// every channel of the client.
#define GAME_CHANNEL 0

class MsgChannel {
public:
    MsgChannel (u32 channelId, uintptr_t tag);
    virtual ~MsgChannel ();
    MsgChannel (const MsgChannel &)             = delete;
    MsgChannel & operator= (const MsgChannel &) = delete;

    // Read under the registry lock, or where no connection can change it.
    long GetRefCount () const { return m_refCount; }

    long               m_refCount;
    TLink              m_link;              // in the registry's list
    u32                m_channelId;
    uintptr_t          m_tag;               // 0 for every registration of this system
    u32                m_largestRecvBytes;  // largest receive record
    TArray<MsgSendDef> m_sendMsgs;          // indexed by id
    TArray<MsgRecvDef> m_recvMsgs;          // indexed by id
};

// Finds or creates the channel (channelId, tag) and adds the definitions;
// either table may be absent (count 0). No connection may hold the channel
// while it is extended.
void MsgChannelRegister (u32 channelId, uintptr_t tag, const MsgSendDef sendDefs[], unsigned sendCount,
                         const MsgRecvDef recvDefs[], unsigned recvCount);
// Takes the channel out of the registry; connections still holding it keep
// it until they release it. An unregistered channel is ignored.
void MsgChannelUnregister (u32 channelId, uintptr_t tag);
// The channel with one more reference and its largest receive record, or
// null (and 0) when it is not registered.
MsgChannel * MsgChannelAcquire (u32 channelId, uintptr_t tag, unsigned * largestRecvBytes);
// Drops one reference; the last destroys the channel.
void MsgChannelRelease (MsgChannel * channel);

// The send definition of an id; an id beyond the table or unused is fatal.
const MsgSendDef * MsgChannelGetSendDef (const MsgChannel * channel, unsigned messageId);
// The receive definition of an id, or null when beyond the table or unused.
const MsgRecvDef * MsgChannelGetRecvDef (const MsgChannel * channel, unsigned messageId);

//============================================================================
// Byte rates of the message layer, read by the network graph
//============================================================================
enum {
    MSG_PERF_RECV = 0,
    MSG_PERF_SEND = 1,
};

// Counts bytes into the counter's current 512-ms step; callable from any thread.
void MsgPerfAdd (unsigned counter, unsigned bytes);
// Bytes per second over the last 4,096 ms; 0 without a step before the
// current one in that time.
unsigned MsgPerfGetRate (unsigned counter);

//============================================================================
// Random pool
//
// Mixes the system's cryptographic generator, the caller's bytes, clocks and
// I/O counters into a 20-byte pool kept for the life of the process, and
// gives out SHA-1 digests of it: key-exchange seeds and proof salts.
//============================================================================
// buf[0 .. n - 1] := pool output mixed over what buf held; n at least 1.
void RandomPoolGetBytes (unsigned n, void * buf);
void RandomPoolGet4 (void * buf);

//============================================================================
// Password proofs for the authentication service
//
// Digests are in the form of CptHash: five native-order u32 words.
//============================================================================
#define GM_PASSWORD_MAX_CHARS     100
#define GM_ACCOUNT_NAME_MAX_CHARS 63

// SHA-1 of the password (its first 100 characters) followed by the account
// name (its first 63, 'A'..'Z' folded to lower case), as UTF-16LE without
// terminators.
void GmPasswordHash (const wchar_t * accountName, const wchar_t * password, u32 hash[5]);
// SHA-1 of the u32 salt, the u32 server value (little-endian) and the hash
// as stored.
void GmPasswordProof (u32 salt, u32 serverValue, const u32 hash[5], u32 proof[5]);

//============================================================================
// Message connections
//
// One channel's messages over one established socket: a Diffie-Hellman
// exchange agrees the stream key, RC4 enciphers both directions, records are
// encoded into a one-segment send buffer and decoded from each received
// chunk into the connection's receive record. A connection has no lock: its
// owner must not let two calls on one connection overlap.
//============================================================================
struct MsgConn;
struct MsgQueue;
struct NtSocket;

enum {
    MSGCONN_MODE_KEY_PENDING = 1,
    MSGCONN_MODE_ENCRYPTED   = 2,
};

// Why decoding stopped.
enum {
    MSGCONN_ERROR_NONE      = 0,
    MSGCONN_ERROR_REFUSED   = 1,    // a handler refused the message
    MSGCONN_ERROR_TOO_LONG  = 2,    // a count or string length over its limit
    MSGCONN_ERROR_UNKNOWN   = 3,    // no receive definition for the id
};

#define MSGCONN_SEED_BYTES     20
#define MSGCONN_SEND_BYTES     1460
#define MSG_KEY_PARAM_BYTES    136

// Told of the key reply (refused false, code 0; its result becomes the
// receive's) and of a refusal (refused true, the server's code, which may be
// 0: the flag, never the code, tells a refusal; the connection fails whatever
// the callback returns).
typedef bool (*MsgConnCallback)(void * userContext, bool refused, u32 code);

// Null when the channel (channelId, tag 0) is not registered. seedBytes is 0
// (a fresh seed is drawn) or 20. Sends the key-exchange packet before it
// returns. A parameter block that is not the one of MsgGetKeyParams in form
// (136 bytes, version 1) is refused with an Error line: without an exchange
// the stream key would travel in clear.
MsgConn * MsgConnCreate (NtSocket * sock, u32 channelId, MsgConnCallback callback, unsigned paramBytes,
                         const void * params, unsigned seedBytes, const void * seed);
// deleteSocket: ExeSockDelete the socket too. playerId: not 0 removes the
// connection from the message-layer slot.
void MsgConnDestroy (MsgConn * conn, bool deleteSocket, unsigned playerId);
// Each chunk the socket delivers, in order. 1 while sound; 0 once failed,
// and for every later call.
bool MsgConnRecv (MsgConn * conn, const void * data, unsigned bytes, void * userContext);
void MsgConnSetDelay (MsgConn * conn, bool delay);
// The key-exchange parameter block the servers' key pair belongs to.
const void * MsgGetKeyParams (unsigned * bytes);

// Encodes one record {u32 id, fields} of exactly `bytes` bytes by the send
// definition of its id. Before the key reply the message is dropped.
void MsgConnSend (MsgConn * conn, unsigned bytes, const void * record);
// Encodes one message given as a word list: the id, then per field its
// value(s) or, for blobs, variable data and strings, a pointer to them; a
// struct's count is followed by that many repetitions of its entries.
void MsgConnSendWords (MsgConn * conn, const uintptr_t words[], unsigned count);
// Appends bytes to the send buffer, flushing each time it fills.
void MsgConnAppend (MsgConn * conn, unsigned bytes, const void * data);
// Enciphers the buffered bytes and sends them; only after the key reply.
void MsgConnFlush (MsgConn * conn);
void MsgConnFlushPending (MsgConn * conn);
// Attaches a flush queue (null detaches).
void MsgConnSetQueue (MsgConn * conn, MsgQueue * queue);

// Flush queues: connections with buffered bytes wait in a queue, which
// flushes them all when its interval has passed.
MsgQueue * MsgQueueCreate (unsigned intervalMs);
void       MsgQueueDestroy (MsgQueue * queue);
void       MsgQueueFlush (MsgQueue * queue);
// Seconds until the queue is due: +infinity when nothing waits, negative when overdue.
float      MsgQueueGetTimeToFlush (const MsgQueue * queue);
void       MsgQueueSetInterval (MsgQueue * queue, unsigned intervalMs);

//============================================================================
// The message cipher and the resumable reader
//============================================================================
typedef CptRc4State MsgCipher;

// RC4 key scheduling over the message layer's own pre-mix of a key of at
// most 20 bytes (zero-padded).
void MsgCipherInit (MsgCipher * state, unsigned keyBytes, const void * key);
// out := in XOR the next n bytes of the stream; out may be in.
void MsgCipherCrypt (MsgCipher * state, unsigned n, const void * in, void * out);

struct MsgBitReader {
    const u8 * in;
    const u8 * end;
    u32        accum;
    u32        bits;
};

// Takes 8, 16, 24 or 32 bits, little-endian, and stores (value & mask) into
// outBytes bytes of out. False when the input ran out first: the bytes taken
// stay in the accumulator and the next call, on new input, completes the value.
bool MsgBitReaderRead (MsgBitReader * reader, unsigned bits, u32 mask, void * out, unsigned outBytes);

//============================================================================
// The message layer's slot of the property context: connections by player
// id. This system never enters one (its client passes player id 0).
//============================================================================
struct MsgProp {
    TArray<MsgConn *> msgConns;
};

// Clears msgConns[playerId], which must hold that connection.
void MsgPropRemoveConn (MsgConn * conn, unsigned playerId);
