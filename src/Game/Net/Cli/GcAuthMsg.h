// GcAuthMsg: the message records of the authentication channel, and the registration of its tables.
#pragma once

#include "Base/Rtl/Types.h"

// The authentication server's channel, registered with tag 0 like every
// channel of the client.
#define GC_AUTH_CHANNEL 3

// A record is what the sender hands to the connection and what a handler
// receives: the u32 message id, then each field in its record form with no
// padding (integers of any wire width as u32, strings and counted data at
// full capacity, a repeated part at its most repetitions).

// Capacities the records share with the code that fills or reads them.
#define GC_AUTH_NAME_CHARS         20   // character and friend names
#define GC_AUTH_MACHINE_CHARS      32   // user and computer names, log-in provider
#define GC_AUTH_ACCOUNT_CHARS      64   // account names
#define GC_AUTH_TEXT_CHARS         256
#define GC_AUTH_LONG_TEXT_CHARS    2048
#define GC_AUTH_ITEM_TEXT_CHARS    16
#define GC_AUTH_ID_BYTES           16   // GUIDs: client, account, character, friend, note keys
#define GC_AUTH_HASH_BYTES         20   // password hashes and proofs
#define GC_AUTH_MASK_BYTES         8
#define GC_AUTH_ADDRESS_BYTES      24
#define GC_AUTH_SUMMARY_BYTES      64   // a character's summary data
#define GC_AUTH_ACCOUNT_CHUNK      512  // one chunk of account data sent
#define GC_AUTH_ACCOUNT_DATA_BYTES 2048 // the account data received
#define GC_AUTH_FILTER_CHUNK       4096 // one chunk of the chat-filter list
#define GC_AUTH_RIGHTS_BYTES       200  // rights entries {u16 id, u16 count}
#define GC_AUTH_CART_ITEMS         128
#define GC_AUTH_DISTRICTS          11

//============================================================================
// Client to server
//============================================================================
struct GcAuthSendMsg0 { u32 id; u32 time; };   // keep-alive
static_assert(sizeof(GcAuthSendMsg0) == 8);
struct GcAuthSendMsg1 { u32 id; wchar_t userName[GC_AUTH_MACHINE_CHARS]; wchar_t computerName[GC_AUTH_MACHINE_CHARS]; };
static_assert(sizeof(GcAuthSendMsg1) == 132);
struct GcAuthSendMsg2 { u32 id; u32 build; u8 clientGuid[GC_AUTH_ID_BYTES]; };
static_assert(sizeof(GcAuthSendMsg2) == 24);
struct GcAuthSendMsg4 { u32 id; u32 transId; };    // store session open
static_assert(sizeof(GcAuthSendMsg4) == 8);
struct GcAuthSendMsg5 {                             // account name change
    u32 id; u32 transId; u32 salt; u8 proof[GC_AUTH_HASH_BYTES]; u8 newHash[GC_AUTH_HASH_BYTES];
    wchar_t newName[GC_AUTH_ACCOUNT_CHARS];
};
static_assert(sizeof(GcAuthSendMsg5) == 180);
struct GcAuthSendMsg7 { u32 id; u32 transId; wchar_t charName[GC_AUTH_NAME_CHARS]; };   // delete character
static_assert(sizeof(GcAuthSendMsg7) == 48);
struct GcAuthSendMsg9 {                             // character summary
    u32 id; u32 transId; wchar_t charName[GC_AUTH_NAME_CHARS]; u32 dataBytes; u8 data[GC_AUTH_SUMMARY_BYTES];
};
static_assert(sizeof(GcAuthSendMsg9) == 116);
struct GcAuthSendMsg10 { u32 id; u32 transId; wchar_t charName[GC_AUTH_NAME_CHARS]; };  // select character
static_assert(sizeof(GcAuthSendMsg10) == 48);
struct GcAuthSendMsg11 { u32 id; u32 transId; u32 value1; u32 value2; u32 value3; };  // district counts
static_assert(sizeof(GcAuthSendMsg11) == 20);
struct GcAuthSendMsg12 { u32 id; u32 transId; u32 listKind; u8 friendId[GC_AUTH_ID_BYTES]; };
static_assert(sizeof(GcAuthSendMsg12) == 28);
struct GcAuthSendMsg13 { u32 id; u32 value; };     // log-out
static_assert(sizeof(GcAuthSendMsg13) == 8);
struct GcAuthSendMsg14 { u32 id; u32 status; };    // friend-list status
static_assert(sizeof(GcAuthSendMsg14) == 8);
struct GcAuthSendMsg17 { u32 id; wchar_t text[GC_AUTH_TEXT_CHARS]; };
static_assert(sizeof(GcAuthSendMsg17) == 516);
struct GcAuthSendMsg22 { u32 id; u32 language; };
static_assert(sizeof(GcAuthSendMsg22) == 8);
struct GcAuthSendMsg23 { u32 id; u32 transId; };   // confirmation e-mail again
static_assert(sizeof(GcAuthSendMsg23) == 8);
struct GcAuthSendMsg24 { u32 id; u32 transId; wchar_t accountName[GC_AUTH_ACCOUNT_CHARS]; };  // password reset
static_assert(sizeof(GcAuthSendMsg24) == 136);
struct GcAuthSendMsg25 {                            // password change
    u32 id; u32 transId; u32 salt; u8 proof[GC_AUTH_HASH_BYTES]; u8 newHash[GC_AUTH_HASH_BYTES];
};
static_assert(sizeof(GcAuthSendMsg25) == 52);
struct GcAuthSendMsg26 {                            // friend add or move by names
    u32 id; u32 transId; u32 listKind; wchar_t charName[GC_AUTH_NAME_CHARS]; wchar_t friendName[GC_AUTH_NAME_CHARS];
};
static_assert(sizeof(GcAuthSendMsg26) == 92);
struct GcAuthSendMsg27 { u32 id; u32 transId; u8 friendId[GC_AUTH_ID_BYTES]; wchar_t name[GC_AUTH_NAME_CHARS]; };
static_assert(sizeof(GcAuthSendMsg27) == 64);
struct GcAuthSendMsg32 { u32 id; u32 transId; u32 dataBytes; u8 data[GC_AUTH_ACCOUNT_CHUNK]; };  // account data chunk
static_assert(sizeof(GcAuthSendMsg32) == 524);
struct GcAuthSendMsg33 { u32 id; u32 transId; u32 totalBytes; };   // account data start
static_assert(sizeof(GcAuthSendMsg33) == 12);
struct GcAuthSendMsg35 { u32 id; u32 checkValue; };                // chat-filter list CRC
static_assert(sizeof(GcAuthSendMsg35) == 8);
struct GcAuthSendMsg37 {                            // join game, kinds whose low five bits are 2
    u32 id; u32 transId; u32 gameType; u32 map; u32 district; u32 region; u8 targetId[GC_AUTH_ID_BYTES];
};
static_assert(sizeof(GcAuthSendMsg37) == 40);
struct GcAuthSendMsg38 { u32 id; u32 value; };     // one byte on the wire
static_assert(sizeof(GcAuthSendMsg38) == 8);
struct GcAuthSendMsg39 { u32 id; u32 transId; };   // store catalogue
static_assert(sizeof(GcAuthSendMsg39) == 8);
struct GcAuthSendMsg41 {                            // join game, every other kind
    u32 id; u32 transId; u32 gameType; u32 map; u32 district; u32 region; u32 value;
};
static_assert(sizeof(GcAuthSendMsg41) == 28);
struct GcAuthSendMsg42 {                            // character rename
    u32 id; u32 transId; wchar_t charName[GC_AUTH_NAME_CHARS]; wchar_t newName[GC_AUTH_NAME_CHARS];
};
static_assert(sizeof(GcAuthSendMsg42) == 88);
struct GcAuthSendMsg44 {                            // store checkout
    u32 id; u32 transId; u8 platformUserId[8]; u32 value;
    u32 itemCount; u32 itemIds[GC_AUTH_CART_ITEMS]; u32 quantityCount; u32 quantities[GC_AUTH_CART_ITEMS];
};
static_assert(sizeof(GcAuthSendMsg44) == 1052);
struct GcAuthSendMsg45 { u32 id; u32 transId; };   // store session end
static_assert(sizeof(GcAuthSendMsg45) == 8);
struct GcAuthSendMsg53 { u32 id; u32 transId; };   // promotions
static_assert(sizeof(GcAuthSendMsg53) == 8);
struct GcAuthSendMsg55 {                            // paid character rename
    u32 id; u32 transId; wchar_t charName[GC_AUTH_NAME_CHARS]; wchar_t newName[GC_AUTH_NAME_CHARS];
};
static_assert(sizeof(GcAuthSendMsg55) == 88);
struct GcAuthSendMsg56 {                            // web-portal log-in
    u32 id; u32 transId; u8 userId[GC_AUTH_ID_BYTES]; u8 token[GC_AUTH_ID_BYTES];
    wchar_t charName[GC_AUTH_NAME_CHARS]; wchar_t provider[GC_AUTH_MACHINE_CHARS];
};
static_assert(sizeof(GcAuthSendMsg56) == 144);

//============================================================================
// Server to client
//============================================================================
struct GcAuthRecvMsg0 { u32 id; u32 value; };      // keep-alive answer
static_assert(sizeof(GcAuthRecvMsg0) == 8);
struct GcAuthRecvMsg1 { u32 id; u32 serverSalt; u32 serverStatus; };  // hello
static_assert(sizeof(GcAuthRecvMsg1) == 12);
struct GcAuthRecvMsg2 { u32 id; u32 transId; u32 count; };            // beta invite count
static_assert(sizeof(GcAuthRecvMsg2) == 12);
struct GcAuthRecvMsg3 { u32 id; u32 transId; u32 result; };           // completion
static_assert(sizeof(GcAuthRecvMsg3) == 12);
struct GcAuthRecvMsg4 { u32 id; u32 transId; wchar_t text[GC_AUTH_LONG_TEXT_CHARS]; };
static_assert(sizeof(GcAuthRecvMsg4) == 4104);
struct GcAuthRecvMsg7 {                             // character summary
    u32 id; u32 transId; u8 charId[GC_AUTH_ID_BYTES]; u32 value; wchar_t charName[GC_AUTH_NAME_CHARS];
    u32 dataBytes; u8 data[GC_AUTH_SUMMARY_BYTES];
};
static_assert(sizeof(GcAuthRecvMsg7) == 136);
struct GcAuthRecvMsg8 { u32 id; u32 transId; u32 value; u8 address[GC_AUTH_ADDRESS_BYTES]; u32 result; };
static_assert(sizeof(GcAuthRecvMsg8) == 40);
struct GcAuthRecvMsg9 {                             // game-server answer
    u32 id; u32 transId; u32 first; u32 second; u8 address[GC_AUTH_ADDRESS_BYTES]; u32 third;
};
static_assert(sizeof(GcAuthRecvMsg9) == 44);
struct GcAuthRecvMsg10 { u32 id; u32 transId; u32 value; u8 friendId[GC_AUTH_ID_BYTES]; wchar_t name[GC_AUTH_NAME_CHARS]; };
static_assert(sizeof(GcAuthRecvMsg10) == 68);
struct GcAuthRecvMsg11 {
    u32 id; u32 value; u8 friendId[GC_AUTH_ID_BYTES]; wchar_t name[GC_AUTH_NAME_CHARS];
    wchar_t secondName[GC_AUTH_NAME_CHARS];
};
static_assert(sizeof(GcAuthRecvMsg11) == 104);
struct GcAuthRecvMsg12 { u32 id; u32 value; wchar_t name[GC_AUTH_NAME_CHARS]; wchar_t text[GC_AUTH_TEXT_CHARS]; };
static_assert(sizeof(GcAuthRecvMsg12) == 560);
struct GcAuthRecvMsg13 {
    u32 id; u32 value; u32 secondValue; wchar_t text1[GC_AUTH_TEXT_CHARS]; wchar_t text2[GC_AUTH_TEXT_CHARS];
};
static_assert(sizeof(GcAuthRecvMsg13) == 1036);
struct GcAuthRecvMsg16 {                            // a note
    u32 id; u32 value; u32 unixTime; u8 key[GC_AUTH_ID_BYTES]; wchar_t name1[GC_AUTH_NAME_CHARS];
    wchar_t name2[GC_AUTH_NAME_CHARS]; wchar_t text[GC_AUTH_TEXT_CHARS];
};
static_assert(sizeof(GcAuthRecvMsg16) == 620);
struct GcAuthRecvMsg17 {                            // log-in reply
    u32 id; u32 transId; u32 region; u32 value; u8 accessMask[GC_AUTH_MASK_BYTES];
    u8 rightsMask[GC_AUTH_MASK_BYTES]; u8 accountId[GC_AUTH_ID_BYTES]; u8 charId[GC_AUTH_ID_BYTES];
    u32 accountFlags; u32 rightsBytes; u8 rights[GC_AUTH_RIGHTS_BYTES]; u32 value2; u32 paidRenamesUsed;
};
static_assert(sizeof(GcAuthRecvMsg17) == 280);
typedef GcAuthRecvMsg16 GcAuthRecvMsg18;            // a note that is announced
struct GcAuthRecvMsg19 { u32 id; u32 value; };
static_assert(sizeof(GcAuthRecvMsg19) == 8);
struct GcAuthRecvMsg20 { u32 id; u32 transId; u32 accountStatus; };
static_assert(sizeof(GcAuthRecvMsg20) == 12);
struct GcAuthRecvMsg22 { u32 id; u32 transId; u32 dataBytes; u8 data[GC_AUTH_ACCOUNT_DATA_BYTES]; };
static_assert(sizeof(GcAuthRecvMsg22) == 2060);
struct GcAuthRecvMsg23 { u32 id; u32 chunkBytes; u8 chunk[GC_AUTH_FILTER_CHUNK]; };  // chat-filter chunk
static_assert(sizeof(GcAuthRecvMsg23) == 4104);
struct GcAuthRecvMsg24 {                            // rights update
    u32 id; u32 unused; u8 accessMask[GC_AUTH_MASK_BYTES]; u8 rightsMask[GC_AUTH_MASK_BYTES];
    u32 rightsBytes; u8 rights[GC_AUTH_RIGHTS_BYTES];
};
static_assert(sizeof(GcAuthRecvMsg24) == 228);
struct GcAuthDistrictCount { u32 district; u32 population; };   // each a byte on the wire
struct GcAuthRecvMsg26 {                            // district populations
    u32 id; u32 transId; u32 count; GcAuthDistrictCount entries[GC_AUTH_DISTRICTS];
};
static_assert(sizeof(GcAuthRecvMsg26) == 100);
struct GcAuthRecvMsg27 { u32 id; u32 transId; u32 first; u32 second; u32 result; };
static_assert(sizeof(GcAuthRecvMsg27) == 20);
struct GcAuthRecvMsg28 { u32 id; u32 transId; u32 statusNum; };  // shop status
static_assert(sizeof(GcAuthRecvMsg28) == 12);
struct GcAuthRecvMsg29 { u32 id; u32 transId; u32 discount; u32 currency; };
static_assert(sizeof(GcAuthRecvMsg29) == 16);
struct GcAuthRecvMsg32 {                            // second a u16, third and fourth bytes on the wire
    u32 id; u32 value; u32 second; u32 third; u32 fourth; wchar_t name[GC_AUTH_NAME_CHARS];
};
static_assert(sizeof(GcAuthRecvMsg32) == 60);
typedef GcAuthRecvMsg32 GcAuthRecvMsg33;
struct GcAuthRecvMsg35 {                            // one catalogue item
    u32 id; u32 transId; u32 itemId; float values1[4]; float values2[4]; float values3[4];
    wchar_t text[GC_AUTH_ITEM_TEXT_CHARS];
};
static_assert(sizeof(GcAuthRecvMsg35) == 92);
struct GcAuthRecvMsg38 { u32 id; u32 transId; u32 value; };   // promotion bits
static_assert(sizeof(GcAuthRecvMsg38) == 12);

//============================================================================
// Registration
//============================================================================
// Adds the send and receive tables to the authentication channel (through
// GcAuthCmdRegister when the network client starts); Unregister takes the
// channel out again.
void GcAuthMsgRegister ();
void GcAuthMsgUnregister ();
