// GcAuthCmd: the authentication-server connection's session and the client's messages on it.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

struct NtSocket;
struct GcAuthSession;

//============================================================================
// Life and protocol handler
//============================================================================
// Registers the authentication channel's tables and opens the cached chat
// filter list (archive file 10); run by GcApiInit. Unregister undoes both, so
// the client can start again in the same process.
void GcAuthCmdRegister ();
void GcAuthCmdUnregister ();

// The authentication server's protocol handler (GcSrv's codes); true keeps the socket.
bool GcAuthCmd (unsigned code, NtSocket * sock, unsigned bytes, const void * data, void ** state);

// 0 with the current session's connection id while a session is current;
// else connectionId 0 and GC_STATUS_PENDING while one is being made, or the
// connection layer's status (26 no address known, 58 no connection made).
int GcAuthCmdQueryServerError (u32 * connectionId);
// `GcAuthCheckNoop`: the status query's result, nothing else.
int GcAuthCheckNoop ();

//============================================================================
// The session as the server-message handlers see it (main context only)
//============================================================================
// The server's hello (message 1) on the session.
void GcAuthCmdAcceptHello (GcAuthSession * session, u32 serverSalt, u32 serverStatus);
// The log-in reply (message 17) arrived on the session.
void GcAuthCmdSetLoggedIn (GcAuthSession * session);
// Forgets the current session (its keep-alive stops): a new name choice
// starts afresh. Its socket stays until the connection layer drops it.
void GcAuthCmdDropSession ();
// True while the current session is logged in.
bool GcAuthCmdIsLoggedIn ();
// The chunks of the chat-filter list collected on the session so far.
TArray<u8> * GcAuthCmdFilterBuffer (GcAuthSession * session);
// The check value message 35 reports: the CRC of the cached filter list, or 0.
void GcAuthCmdSetFilterCheckValue (u32 value);
u32  GcAuthCmdGetFilterCheckValue ();

//============================================================================
// Senders. Those taking a transaction id are called from a transaction's
// OnSendTrans: the runner has checked that a session is current.
//============================================================================
void GcAuthCmdSendShopInit (u32 transId);                                               // 4
// 5: proof from a fresh salt, the server salt and oldHash (account name and
// password); newName empty when it equals the current name.
void GcAuthCmdSendAccountChangeName (u32 transId, const u32 oldHash[5], const u32 newHash[5], const wchar_t newName[]);
void GcAuthCmdSendDeleteCharacter (u32 transId, const wchar_t charName[]);            // 7
void GcAuthCmdSendCharacterSummary (u32 transId, const wchar_t charName[], unsigned bytes, const void * data); // 9
void GcAuthCmdSendSelectCharacter (u32 transId, const wchar_t charName[]);            // 10
// 11: the three values in the order they go on the wire.
void GcAuthCmdSendDistrictCounts (u32 transId, u32 value1, u32 value2, u32 value3);
void GcAuthCmdSendFriendChange (u32 transId, u32 listKind, const u8 friendId[16]);     // 12
void GcAuthCmdSendLogout ();                                                            // 13
void GcAuthCmdSendAccountResendEmail (u32 transId);                                     // 23
void GcAuthCmdSendAccountResetPass (u32 transId, const wchar_t accountName[]);          // 24
void GcAuthCmdSendAccountChangePass (u32 transId, const u32 oldHash[5], const u32 newHash[5]); // 25
void GcAuthCmdSendFriendAdd (u32 transId, u32 listKind, const wchar_t charName[], const wchar_t friendName[]); // 26
void GcAuthCmdSendFriendUpdate (u32 transId, const u8 friendId[16], const wchar_t name[]); // 27
// 33 with the total, then 32 in chunks of at most 512 bytes (one empty chunk for 0 bytes).
void GcAuthCmdSendAccountData (u32 transId, unsigned bytes, const void * data);
// 37 for game kinds whose low five bits are 2, else 41 (with value in place of the target).
void GcAuthCmdSendJoinGame (u32 transId, u32 gameType, u32 map, u32 district, u32 region,
                            const u8 targetId[16], u32 value);
void GcAuthCmdSendShopCatalog (u32 transId);                                            // 39
void GcAuthCmdSendCharacterRename (u32 transId, const wchar_t charName[], const wchar_t newName[]);     // 42
void GcAuthCmdSendShopCheckout (u32 transId, u64 platformUserId, u32 value, unsigned itemCount,
                                const u32 itemIds[], const u32 quantities[]);           // 44
void GcAuthCmdSendShopEnd (u32 transId);                                                // 45
void GcAuthCmdSendPromotions (u32 transId);                                             // 53
void GcAuthCmdSendCharacterPaidRename (u32 transId, const wchar_t charName[], const wchar_t newName[]); // 55
void GcAuthCmdSendPortalLogin (u32 transId, const u8 userId[16], const u8 token[16],
                               const wchar_t charName[], const wchar_t provider[]);     // 56

// Free-standing senders: nothing is sent unless the status query gives 0.
void NetGameClientSetFriendStatus (u32 status);       // 14
void NetGameClientSendCommValue (const wchar_t text[]); // 17
void NetGameClientSendLoginOption (u8 value);         // 38
// 22: ignored above 10 or when unchanged; sent when a session is current.
void NetGameClientSetLanguage (u32 language);

// -1 with the status when the status query is not 0; else the server status
// of the last hello into *value (-1 before any) and -1 before the first
// hello, 0 after.
int NetGameClientGetLoginError (int * value);

// The client GUID, made once per run (archive file 2, stream 1).
void NetGameClientGetClientGuid (u8 guid[16]);
