// GcTrans: the game-client API's transactions, run one after the other with their results posted to the main context.
#pragma once

#include "Base/Rtl/List.h"
#include "Base/Rtl/Types.h"

#include <stddef.h>

struct EventContext;

//============================================================================
// Type word
//============================================================================
enum {
    GC_TRANS_TYPE_MASK    = 0x0000FFFF, // bits 0-15: the transaction type
    GC_TRANS_FLAG         = 0x80000000, // set on every transaction
    GC_TRANS_FLAG_GAME    = 0x40000000, // concerns entering a game (join, rejoin, district counts, transfer)
    GC_TRANS_FLAG_LEAVE   = 0x20000000, // in a cancel mask only: leave the game connection as well
    GC_TRANS_FLAG_SESSION = 0x10000000, // set while running when the request changed the session
};

// The transaction types and their type words.
enum {
    GC_TRANS_PORTAL_LOGIN      = 0x01,
    GC_TRANS_CHANGE_NAME       = 0x02,
    GC_TRANS_RESEND_EMAIL      = 0x03,
    GC_TRANS_RESET_PASSWORD    = 0x04,
    GC_TRANS_CHANGE_PASSWORD   = 0x05,
    GC_TRANS_AUTH_DATA         = 0x07,
    GC_TRANS_DELETE_CHARACTER  = 0x0C,
    GC_TRANS_DISTRICT_COUNTS   = 0x0E,
    GC_TRANS_JOIN_GAME         = 0x0F,
    GC_TRANS_TRANSFER          = 0x10,
    GC_TRANS_SELECT_CHARACTER  = 0x11,
    GC_TRANS_CHARACTER_SUMMARY = 0x12,
    GC_TRANS_RENAME_CHARACTER  = 0x13,
    GC_TRANS_FRIEND_CHANGE     = 0x16,
    GC_TRANS_FRIEND_UPDATE     = 0x18,
    GC_TRANS_SHOP_INIT         = 0x1C,
    GC_TRANS_SHOP_CATALOG      = 0x1D,
    GC_TRANS_SHOP_CHECKOUT     = 0x1E,
    GC_TRANS_SHOP_END          = 0x21,
    GC_TRANS_PROMOTIONS        = 0x22,
};
#define GC_TRANS_WORD(type)      (GC_TRANS_FLAG | (u32)(type))
#define GC_TRANS_GAME_WORD(type) (GC_TRANS_FLAG | GC_TRANS_FLAG_GAME | (u32)(type))

// Cancel masks (GcTransCancel): a type word bit of 16-31, or a bare type.
enum : u32 {
    GC_CANCEL_ALL_AND_LEAVE  = 0xFFFFFFFF, // log-out
    GC_CANCEL_ALL            = 0xDFFFFFFF, // portal log-in: the game connection stays
    GC_CANCEL_GAME_AND_LEAVE = 0x60000000, // transfer request
    GC_CANCEL_GAME           = 0x40000000, // join and rejoin
};

// Which server a transaction talks to.
enum {
    GC_PROTOCOL_GAME = 0,
    GC_PROTOCOL_AUTH = 3,
};

// m_state.
enum {
    GC_TRANS_STATE_NEW        = 0,
    GC_TRANS_STATE_COMPLETE   = 1,
    GC_TRANS_STATE_CONNECTING = 2,
    GC_TRANS_STATE_SENT       = 3,
};

// Result codes the transaction layer makes itself; the servers' own codes
// pass through unchanged. 0 is success.
enum {
    GC_ERROR_CANCELLED     = 1,
    GC_ERROR_LOST          = 7,  // connection lost or replaced while the reply was awaited, or the game was left
    GC_ERROR_SESSION       = 14, // a server result that always brings kind 43 after it
    GC_ERROR_NO_ADDRESS    = 26, // no authentication-server address known (the look-up failed)
    GC_ERROR_NO_CONNECTION = 58, // addresses known, but no connection could be made
};

// Status of a server as the runner sees it: 0 ready, or an error code.
#define GC_STATUS_PENDING (-1) // a look-up or a connection is still on its way

// Posted kinds of the transaction layer itself (the types' own result kinds
// are their requests' business).
enum {
    GC_KIND_AUTH_READY = 43, // u32: 1 when a character is chosen and the session is logged in
};

//============================================================================
// GcTrans: the base of every transaction
//
// Allocated with MemAlloc by `new` of a derived type; the list owns it and
// only the runner (or GcTransDestroyAll) destroys it. Destruction wipes the
// whole object, so the password hashes and tokens a request keeps do not
// outlive it in freed memory.
//============================================================================
class GcTrans {
public:
    // Takes the type word and the protocol, draws the transaction id and
    // appends the transaction at the list's tail. The maker then fills its
    // request and calls GcTransRunQueue.
    GcTrans (u32 typeWord, u32 protocol);
    // Slot 0: unlinks from the list.
    virtual ~GcTrans ();

    // Slot 1: make sure the server connection is being made; false keeps the
    // transaction new (stepped again on the next run). The default asks for
    // the authentication server under the current name choice.
    virtual bool OnConnect ();
    // Slot 2: send the request with m_transId. The server is ready.
    virtual void OnSendTrans () = 0;
    // Slot 3: apply the result where the type asks it and post the record
    // (PostResult). m_error holds the result code.
    virtual void OnPostEvent () = 0;
    // Slot 4: a text of up to 2,048 characters for this transaction.
    virtual void OnRecvText (const wchar_t * text) {}
    // Slot 5: a 24-byte server address and a value for this transaction.
    virtual void OnRecvAddress (const u8 address[24], u32 value) {}

    u32 Type () const { return m_type & GC_TRANS_TYPE_MASK; }
    // Called by a request's own operations when it changed the session.
    void MarkSessionChanged () { m_type |= GC_TRANS_FLAG_SESSION; }

    static void * operator new (size_t bytes);
    static void   operator delete (void * block, size_t bytes);

    TLink m_link;
    u32   m_type;     // type word
    u32   m_protocol; // GC_PROTOCOL_*
    u32   m_state;    // GC_TRANS_STATE_*
    u32   m_error;    // 0, or the result code that ends the transaction
    u32   m_token;    // the session's connection id when the request was sent
    u32   m_transId;  // never 0

protected:
    // Writes m_error into the record's first u32 and posts the record under
    // the kind to the main context (nothing while no context is set).
    void PostResult (u32 kind, void * record, unsigned bytes);

private:
    GcTrans (const GcTrans &)             = delete;
    GcTrans & operator= (const GcTrans &) = delete;
};

//============================================================================
// The queue (main event context's thread only)
//============================================================================
// The context results are posted to; GcApiInit captures the main context.
void GcTransInit (EventContext * context);
// Destroys every transaction without posting and forgets the context.
void GcTransDestroyAll ();

// Drives the head as far as it can go, then each new head in turn.
void GcTransRunQueue ();

// Marks with error 1 every transaction whose type word shares a bit of
// 16-31 with the mask, or whose type equals the mask's bits 0-15; with bit
// 29 the game connection is left as well. The runner posts them in list
// order when they reach the head.
void GcTransCancel (u32 mask);

// The type alone, cancelled at once: `NetGameClientCancel`.
void NetGameClientCancel (u32 type);

// The transaction with the id, in any state, or null.
GcTrans * GcTransFind (u32 transId);
// The transaction with the id when it waits for its reply (state 3) and is
// of the type (GC_TRANS_ANY_TYPE: any type); else null. Replies for any
// other are dropped by their handlers.
#define GC_TRANS_ANY_TYPE 0u
GcTrans * GcTransFindSent (u32 transId, u32 type);
// The generic completion: a waiting transaction of any type becomes complete
// with the error. True only when it was found and error is 0.
bool GcTransComplete (u32 transId, u32 error);

// The head (the running transaction), or null.
GcTrans * GcTransHead ();

//============================================================================
// Links to the connection layer. The runner reaches the servers only
// through these; tests put their own in place to drive it without servers.
//============================================================================
struct GcTransLinks {
    // Slot 1's default: connect to the authentication server under the name
    // choice; true when the choice changed.
    bool (*authConnect)(unsigned choice);
    // The server of the protocol: 0 ready (token = the session's connection
    // id, 0 for the game server), GC_STATUS_PENDING, or an error code.
    int (*queryServer)(u32 protocol, u32 * token);
    // Leave the game connection (reason 0).
    void (*leaveGame)();
    // Whether a character is chosen and the session is logged in.
    bool (*isAuthReady)();
};
// Null puts the connection layer's own back.
void GcTransSetLinks (const GcTransLinks * links);
// The authentication connect through the links (a type's own OnConnect
// with another name choice); true when the choice changed.
bool GcTransAuthConnect (unsigned choice);

// Test seam: the id counter's value, so the next id is value + 1 (or 1).
void GcTransSetLastId (u32 value);
