// GcAuthRecv: the handlers of the authentication server's messages and the client-wide tables they keep.
// The decoder has bounded every field to its definition; counts are bounded here again before use,
// since a record is outside data whatever delivered it.
#include "Game/Net/Cli/GcAuthRecv.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcAuthFilter.h"
#include "Game/Net/Cli/GcAuthMsg.h"
#include "Game/Net/Cli/GcAuthTrans.h"

#include <string.h>

// The archive file the chat-filter list is kept in.
#define GC_FILTER_FILE_ID 10

static unsigned Bounded (u32 count, unsigned max) {
    return count < max ? (unsigned)count : max;
}

//============================================================================
// Connection and transaction replies
//============================================================================
bool GcAuthRecv0 (const void *, void *) {
    return true;
}

bool GcAuthRecv1 (const void * record, void * session) {
    const GcAuthRecvMsg1 * msg = (const GcAuthRecvMsg1 *)record;
    GcAuthCmdAcceptHello((GcAuthSession *)session, msg->serverSalt, msg->serverStatus);
    return true;
}

bool GcAuthRecv2 (const void *, void *) {
    // Nothing of this client asks for it.
    LogPrint(LOG_DEBUG, "%S", L"Gc::RecvAuthSrv_BetaInviteCount");
    LogPrint(LOG_DEBUG, "%S", L"Gc::IGcApiAuth_RecvBetaInviteCount");
    return true;
}

bool GcAuthRecv3 (const void * record, void *) {
    const GcAuthRecvMsg3 * msg = (const GcAuthRecvMsg3 *)record;
    GcTransComplete(msg->transId, msg->result);
    return true;
}

bool GcAuthRecv4 (const void * record, void *) {
    const GcAuthRecvMsg4 * msg = (const GcAuthRecvMsg4 *)record;
    if (GcTrans * trans = GcTransFindSent(msg->transId, GC_TRANS_ANY_TYPE)) {
        wchar_t text[GC_AUTH_LONG_TEXT_CHARS];
        StrCopy(text, msg->text, arrsize(text));
        trans->OnRecvText(text);
    }
    return true;
}

bool GcAuthRecv7 (const void * record, void *) {
    const GcAuthRecvMsg7 * msg = (const GcAuthRecvMsg7 *)record;
    if (!GcTransFindSent(msg->transId, GC_TRANS_PORTAL_LOGIN))
        return true;
    wchar_t name[GC_AUTH_NAME_CHARS];
    StrCopy(name, msg->charName, arrsize(name));
    GcCharSummary * summary = GcAccountFindOrAddCharacter(name);
    unsigned        bytes   = Bounded(msg->dataBytes, GC_AUTH_SUMMARY_BYTES);
    MemZero(summary, sizeof(*summary));
    summary->dataBytes = bytes;
    MemCopy(summary->charId, msg->charId, sizeof(summary->charId));
    StrCopy(summary->name, name, arrsize(summary->name));
    MemCopy(summary->data, msg->data, bytes);
    summary->value = msg->value;
    return true;
}

bool GcAuthRecv8 (const void * record, void *) {
    const GcAuthRecvMsg8 * msg = (const GcAuthRecvMsg8 *)record;
    if (GcTrans * trans = GcTransFindSent(msg->transId, GC_TRANS_ANY_TYPE)) {
        trans->OnRecvAddress(msg->address, msg->value);
        trans->m_state = GC_TRANS_STATE_COMPLETE;
        trans->m_error = msg->result;
    }
    return true;
}

bool GcAuthRecv9 (const void * record, void *) {
    const GcAuthRecvMsg9 * msg = (const GcAuthRecvMsg9 *)record;
    // Any state: the server may answer before the request left this side.
    GcTrans * trans = GcTransFind(msg->transId);
    if (!trans || trans->Type() != GC_TRANS_JOIN_GAME)
        return true;
    // The server names the map and district it chose in place of those asked for.
    GcTransJoinGame * join = (GcTransJoinGame *)trans;
    join->m_event.map      = msg->first;
    join->m_event.number   = msg->second;
    MemCopy(join->m_event.serverAddress, msg->address, sizeof(join->m_event.serverAddress));
    join->m_event.third = msg->third;
    join->m_state       = GC_TRANS_STATE_COMPLETE;
    return true;
}

//============================================================================
// Notices turned into posted records
//============================================================================
bool GcAuthRecv10 (const void * record, void *) {
    const GcAuthRecvMsg10 * msg = (const GcAuthRecvMsg10 *)record;
    if (!GcTransFindSent(msg->transId, GC_TRANS_ANY_TYPE))
        return true;
    GcFriendResult result = {};
    result.listKind       = msg->value;
    MemCopy(result.friendId, msg->friendId, sizeof(result.friendId));
    StrCopy(result.charName, msg->name, arrsize(result.charName));
    GcAccountPost(GC_KIND_FRIEND, &result, sizeof(result));
    return true;
}

bool GcAuthRecv11 (const void * record, void *) {
    const GcAuthRecvMsg11 * msg = (const GcAuthRecvMsg11 *)record;
    GcFriendNotice notice = {};
    notice.value          = msg->value;
    MemCopy(notice.friendId, msg->friendId, sizeof(notice.friendId));
    StrCopy(notice.name, msg->name, arrsize(notice.name));
    StrCopy(notice.secondName, msg->secondName, arrsize(notice.secondName));
    GcAccountPost(GC_KIND_FRIEND_NOTICE, &notice, sizeof(notice));
    return true;
}

bool GcAuthRecv12 (const void * record, void *) {
    const GcAuthRecvMsg12 * msg = (const GcAuthRecvMsg12 *)record;
    GcTextNotice notice = {};
    notice.value        = msg->value;
    StrCopy(notice.name, msg->name, arrsize(notice.name));
    unsigned chars = StrCopyLen(notice.text, msg->text, arrsize(notice.text));
    // Only as far as the text's terminator.
    GcAccountPost(GC_KIND_TEXT, &notice, (unsigned)(offsetof(GcTextNotice, text) + (chars + 1) * sizeof(wchar_t)));
    return true;
}

static void PostMessageNotice (u32 value, u32 secondValue, const wchar_t * text1, const wchar_t * text2) {
    GcMessageNotice * notice = (GcMessageNotice *)MemAlloc(sizeof(GcMessageNotice), MEM_ZERO, __FILE__, __LINE__);
    notice->value       = value;
    notice->secondValue = secondValue;
    StrCopy(notice->text1, text1, GC_AUTH_TEXT_CHARS);
    StrCopy(notice->text2, text2, GC_AUTH_TEXT_CHARS);
    GcAccountPost(GC_KIND_MESSAGE, notice, sizeof(*notice));
    MemFree(notice);
}

bool GcAuthRecv13 (const void * record, void *) {
    const GcAuthRecvMsg13 * msg = (const GcAuthRecvMsg13 *)record;
    PostMessageNotice(msg->value, msg->secondValue, msg->text1, msg->text2);
    return true;
}

static void AddNote (const GcAuthRecvMsg16 * msg) {
    wchar_t name1[GC_AUTH_NAME_CHARS], name2[GC_AUTH_NAME_CHARS], text[GC_AUTH_TEXT_CHARS];
    StrCopy(name1, msg->name1, arrsize(name1));
    StrCopy(name2, msg->name2, arrsize(name2));
    StrCopy(text, msg->text, arrsize(text));
    GcAccountAddNote(msg->value, msg->unixTime, msg->key, name1, name2, text);
}

bool GcAuthRecv16 (const void * record, void *) {
    AddNote((const GcAuthRecvMsg16 *)record);
    return true;
}

bool GcAuthRecv18 (const void * record, void *) {
    const GcAuthRecvMsg18 * msg = (const GcAuthRecvMsg18 *)record;
    AddNote(msg);
    GcAccountPost(GC_KIND_NOTE, msg->key, sizeof(msg->key));
    return true;
}

bool GcAuthRecv19 (const void * record, void *) {
    const GcAuthRecvMsg19 * msg = (const GcAuthRecvMsg19 *)record;
    if (msg->value) {
        PostMessageNotice(msg->value, 0, L"", L"");
    } else if (unsigned count = GcAccountNoteCount()) {
        u32 notes = count;
        GcAccountPost(GC_KIND_NOTE_COUNT, &notes, sizeof(notes));
    }
    return true;
}

static void PostPlayer (const GcAuthRecvMsg32 * msg, u32 kind) {
    GcPlayerRecord player = {};
    StrCopy(player.name, msg->name, arrsize(player.name));
    player.value  = msg->value;
    player.third  = msg->third;
    player.fourth = msg->fourth;
    player.second = msg->second;
    GcAccountPost(kind, &player, sizeof(player));
}

bool GcAuthRecv32 (const void * record, void *) {
    PostPlayer((const GcAuthRecvMsg32 *)record, GC_KIND_PLAYER_40);
    return true;
}

bool GcAuthRecv33 (const void * record, void *) {
    PostPlayer((const GcAuthRecvMsg33 *)record, GC_KIND_PLAYER_41);
    return true;
}

//============================================================================
// Log-in
//============================================================================
bool GcAuthRecv17 (const void * record, void * session) {
    const GcAuthRecvMsg17 * msg = (const GcAuthRecvMsg17 *)record;
    if (GcTrans * trans = GcTransFindSent(msg->transId, GC_TRANS_PORTAL_LOGIN)) {
        GcTransPortalLogin * login = (GcTransPortalLogin *)trans;
        GcLoginResult *      event = &login->m_event;
        event->region              = msg->region;
        event->replyValue          = msg->value;
        MemCopy(&event->accessMask, msg->accessMask, sizeof(event->accessMask));
        MemCopy(&event->rightsMask, msg->rightsMask, sizeof(event->rightsMask));
        MemCopy(event->accountId, msg->accountId, sizeof(event->accountId));
        MemCopy(event->charId, msg->charId, sizeof(event->charId));
        event->accountFlags    = msg->accountFlags;
        event->oneByteValue    = msg->value2;
        event->paidRenamesUsed = msg->paidRenamesUsed;
        login->m_rightsBytes   = Bounded(msg->rightsBytes, sizeof(login->m_rights));
        MemCopy(login->m_rights, msg->rights, login->m_rightsBytes);
    } else if (GcTrans * select = GcTransFindSent(msg->transId, GC_TRANS_SELECT_CHARACTER)) {
        GcTransSelectCharacter * sel = (GcTransSelectCharacter *)select;
        MemCopy(sel->m_event.charId, msg->charId, sizeof(sel->m_event.charId));
    }
    GcAuthCmdSetLoggedIn((GcAuthSession *)session);
    return true;
}

bool GcAuthRecv20 (const void * record, void *) {
    const GcAuthRecvMsg20 * msg = (const GcAuthRecvMsg20 *)record;
    GcTrans * trans = GcTransFindSent(msg->transId, GC_TRANS_PORTAL_LOGIN);
    if (!trans)
        return true;
    ((GcTransPortalLogin *)trans)->m_event.accountStatus = msg->accountStatus;
    GcAccountSetStatus(msg->accountStatus);
    u32 status = msg->accountStatus;
    GcAccountPost(GC_KIND_ACCOUNT_STATUS, &status, sizeof(status));
    return true;
}

bool GcAuthRecv22 (const void * record, void *) {
    const GcAuthRecvMsg22 * msg = (const GcAuthRecvMsg22 *)record;
    if (GcTransFindSent(msg->transId, GC_TRANS_PORTAL_LOGIN))
        GcAccountSetAuthDataBlob(msg->data, Bounded(msg->dataBytes, GC_AUTH_ACCOUNT_DATA_BYTES));
    return true;
}

bool GcAuthRecv27 (const void * record, void *) {
    const GcAuthRecvMsg27 * msg = (const GcAuthRecvMsg27 *)record;
    GcTrans * trans = GcTransFindSent(msg->transId, GC_TRANS_ANY_TYPE);
    if (!trans)
        return true;
    if (trans->Type() == GC_TRANS_PORTAL_LOGIN) {
        GcLoginResult * event = &((GcTransPortalLogin *)trans)->m_event;
        event->completion[0]  = msg->first;
        event->completion[1]  = msg->second;
    }
    GcTransComplete(msg->transId, msg->result);
    return true;
}

//============================================================================
// Rights and the chat-filter list
//============================================================================
bool GcAuthRecv24 (const void * record, void *) {
    const GcAuthRecvMsg24 * msg = (const GcAuthRecvMsg24 *)record;
    LogPrint(LOG_DEBUG, "%S", L"Gc::RecvAuthSrv_AccountRightsUpdated");
    GcAccountSetRights(msg->accessMask, msg->rightsMask, msg->rights, Bounded(msg->rightsBytes, GC_AUTH_RIGHTS_BYTES));
    GcAccountPost(GC_KIND_RIGHTS, nullptr, 0);
    return true;
}

static void StoreFilterList (const TArray<u8> & plain, u32 crc) {
    if (plain.Count()) {
        unsigned error = 0;
        HFile    file  = FileOpenId(GC_FILTER_FILE_ID, FILE_OPEN_WRITE, &error);
        if (!file) {
            LogPrint(LOG_ERROR, "Gc: chat filter list not stored (error %u)", error);
            return;
        }
        bool written = FileWrite(file, plain.Data(), plain.Count());
        HandleClose(file);
        if (!written) {
            LogPrint(LOG_ERROR, "Gc: chat filter list not stored");
            return;
        }
    } else {
        // The server has no list: none is kept either.
        wchar_t path[3];
        if (MakeArchiveFilePath(GC_FILTER_FILE_ID, path))
            FileDelete(path, nullptr);
    }
    GcAuthCmdSetFilterCheckValue(crc);
}

void GcAuthRecvFilterChunk (TArray<u8> * buffer, const void * chunk, unsigned bytes) {
    if (bytes) {
        // Past the most a valid list can take, one byte more marks the list
        // as too long; nothing further is kept.
        unsigned room = GC_FILTER_LIST_MAX + 1 - Bounded(buffer->Count(), GC_FILTER_LIST_MAX + 1);
        buffer->Append((const u8 *)chunk, bytes < room ? bytes : room);
        return;
    }

    // The empty chunk ends the list.
    if (buffer->Count() > GC_FILTER_LIST_MAX) {
        LogPrint(LOG_ERROR, "Gc: chat filter list longer than %u bytes dropped", GC_FILTER_LIST_MAX);
    } else if (buffer->Count() >= GC_FILTER_HEADER_BYTES) {
        TArray<u8> plain;
        u32        crc;
        if (GcAuthFilterDecode(buffer->Data(), buffer->Count(), &plain, &crc))
            StoreFilterList(plain, crc);
    }
    GcAccountSetChatFilterReady();
    GcAccountPost(GC_KIND_FILTER, nullptr, 0);
    buffer->Free();
}

bool GcAuthRecv23 (const void * record, void * session) {
    const GcAuthRecvMsg23 * msg = (const GcAuthRecvMsg23 *)record;
    // The list is collected per session; a record that came on none has
    // nowhere to go.
    if (!session)
        return true;
    GcAuthRecvFilterChunk(GcAuthCmdFilterBuffer((GcAuthSession *)session), msg->chunk,
                          Bounded(msg->chunkBytes, GC_AUTH_FILTER_CHUNK));
    return true;
}

//============================================================================
// Game entry
//============================================================================
bool GcAuthRecv26 (const void * record, void *) {
    const GcAuthRecvMsg26 * msg = (const GcAuthRecvMsg26 *)record;
    GcTrans * trans = GcTransFind(msg->transId);
    if (!trans || trans->Type() != GC_TRANS_DISTRICT_COUNTS)
        return true;
    GcDistrictResult * event = &((GcTransDistrictCounts *)trans)->m_event;
    unsigned           count = Bounded(msg->count, GC_AUTH_DISTRICTS);
    for (unsigned i = 0; i < count; ++i) {
        const GcAuthDistrictCount & entry = msg->entries[i];
        // A district past the table still counts toward the total.
        if (entry.district < arrsize(event->districts))
            event->districts[entry.district] = entry.population;
        event->total += entry.population;
    }
    trans->m_state = GC_TRANS_STATE_COMPLETE;
    return true;
}

//============================================================================
// Store
//============================================================================
bool GcAuthRecv28 (const void * record, void *) {
    const GcAuthRecvMsg28 * msg = (const GcAuthRecvMsg28 *)record;
    LogPrint(LOG_DEBUG, "%S", L"Gc::RecvAuthSrv_ShopStatusResponse");
    LogPrint(LOG_DEBUG, "%S trans %u statusNum %u", L"Gc::IGcApiAuth_RecvShopStatus", msg->transId, msg->statusNum);
    if (GcTrans * trans = GcTransFindSent(msg->transId, GC_TRANS_SHOP_CHECKOUT))
        ((GcTransShopCheckout *)trans)->m_event.statusNum = msg->statusNum;
    return true;
}

// Currency and discount are small codes; a larger one is no code the store knows.
#define GC_SHOP_CODES 4

bool GcAuthRecv29 (const void * record, void *) {
    const GcAuthRecvMsg29 * msg = (const GcAuthRecvMsg29 *)record;
    LogPrint(LOG_DEBUG, "%S", L"Gc::RecvAuthSrv_ShopCatalogGenResponse");
    LogPrint(LOG_DEBUG, "%S transId %u currency = %u; discount flag = %u", L"Gc::IGcApiAuth_RecvShopGenCatalog",
             msg->transId, msg->currency, msg->discount);
    GcTrans * trans = GcTransFindSent(msg->transId, GC_TRANS_SHOP_CATALOG);
    if (!trans)
        return true;
    GcCatalogResult * event = &((GcTransShopCatalog *)trans)->m_event;
    if (msg->currency >= GC_SHOP_CODES || msg->discount >= GC_SHOP_CODES) {
        LogPrint(LOG_ERROR, "Gc: catalogue currency %u or discount %u refused", msg->currency, msg->discount);
        event->currency = 0;
        event->discount = 0;
    } else {
        event->currency = msg->currency;
        event->discount = msg->discount;
    }
    trans->m_state = GC_TRANS_STATE_COMPLETE;
    return true;
}

bool GcAuthRecv35 (const void * record, void *) {
    const GcAuthRecvMsg35 * msg = (const GcAuthRecvMsg35 *)record;
    GcTrans * trans = GcTransFindSent(msg->transId, GC_TRANS_SHOP_CATALOG);
    if (!trans)
        return true;
    GcCatalogResult * event = &((GcTransShopCatalog *)trans)->m_event;
    if (event->itemCount >= GC_CATALOG_ITEMS) {
        // The record is full: the first items stay, the catalogue ends.
        trans->m_state = GC_TRANS_STATE_COMPLETE;
        trans->m_error = GC_ERROR_CATALOG_FULL;
        return true;
    }
    unsigned n          = event->itemCount++;
    event->itemIds[n]   = msg->itemId;
    const float * groups[3] = { msg->values1, msg->values2, msg->values3 };
    for (unsigned group = 0; group < 3; ++group) {
        for (unsigned column = 0; column < 4; ++column)
            event->columns[group][column][n] = groups[group][column];
    }
    StrCopy(event->texts[n], msg->text, arrsize(event->texts[n]));
    return true;
}

bool GcAuthRecv38 (const void * record, void *) {
    const GcAuthRecvMsg38 * msg = (const GcAuthRecvMsg38 *)record;
    if (GcTrans * trans = GcTransFindSent(msg->transId, GC_TRANS_PROMOTIONS))
        ((GcTransPromotions *)trans)->m_event.value = msg->value;
    return true;
}
