// GcAuthTrans: the account, character, friend and game-entry requests as transactions.
// Each maker fills its request and runs the queue; the results are posted under their kinds.
#include "Game/Net/Cli/GcAuthTrans.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcAuthMsg.h"
#include "Game/Net/Cli/GcConn.h"
#include "Net/Msg/Msg.h"

// The region word that stands for "the current one".
#define GC_REGION_CURRENT (-3)
// Rejoin asks for this game kind.
#define GC_GAME_TYPE_REJOIN 11

static void CopyName (wchar_t * dest, const wchar_t * source, size_t chars) {
    StrCopy(dest, source ? source : L"", chars);
}

//============================================================================
// Portal log-in (type 1)
//============================================================================
GcTransPortalLogin::GcTransPortalLogin ()
    : GcTrans(GC_TRANS_WORD(GC_TRANS_PORTAL_LOGIN), GC_PROTOCOL_AUTH) {}

bool GcTransPortalLogin::OnConnect () {
    // The first name chosen replaces whatever session an earlier choice made.
    if (GcTransAuthConnect(0))
        GcAuthCmdDropSession();
    return true;
}

void GcTransPortalLogin::OnSendTrans () {
    StrCopy(m_event.accountName, m_requestAccount, arrsize(m_event.accountName));
    GcAuthCmdSendPortalLogin(m_transId, m_userId, m_token, m_event.charName, m_event.provider);
    // The server starts the account's session afresh: nothing of the last stays.
    GcAccountClearSession();
    MarkSessionChanged();
}

void GcTransPortalLogin::OnRecvAddress (const u8 address[24], u32 value) {
    MemCopy(m_event.serverAddress, address, sizeof(m_event.serverAddress));
    m_event.region = value;
}

void GcTransPortalLogin::OnPostEvent () {
    if (m_error == GC_ERROR_CANCELLED)
        GcConnCancel(GC_PROTOCOL_AUTH);
    if (m_error) {
        GcAccountFreeCharacters();
        GcAccountClearCurrent();
    } else {
        GcAccountApplyLogin(&m_event, m_rights, m_rightsBytes);
        if (m_noCharacterNamed) {
            u32 connectionId;
            if (!GcAuthCmdQueryServerError(&connectionId))
                NetGameClientSetFriendStatus(1);
        }
    }
    PostResult(GC_KIND_LOGIN, &m_event, sizeof(m_event));
}

u32 GcPortalLoginTransCreate (const u8 userId[16], const u8 token[16], const wchar_t provider[],
                              const wchar_t charName[], const wchar_t accountName[], bool noCharacterNamed) {
    GcTransPortalLogin * trans = new GcTransPortalLogin;
    MemCopy(trans->m_userId, userId, sizeof(trans->m_userId));
    MemCopy(trans->m_token, token, sizeof(trans->m_token));
    CopyName(trans->m_event.provider, provider, arrsize(trans->m_event.provider));
    CopyName(trans->m_event.charName, charName, arrsize(trans->m_event.charName));
    CopyName(trans->m_requestAccount, accountName, arrsize(trans->m_requestAccount));
    trans->m_noCharacterNamed = noCharacterNamed;
    u32 id = trans->m_transId;
    GcTransRunQueue();
    return id;
}

//============================================================================
// Account name and password
//============================================================================
namespace {

class GcTransChangeName : public GcTrans {
public:
    GcTransChangeName () : GcTrans(GC_TRANS_WORD(GC_TRANS_CHANGE_NAME), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override {
        // The same name again goes out empty: the server keeps the one it has.
        const wchar_t * name = StrCmpI(m_event.currentName, m_event.newName) ? m_event.newName : L"";
        GcAuthCmdSendAccountChangeName(m_transId, m_oldHash, m_newHash, name);
    }
    void OnPostEvent () override {
        if (!m_error && m_applyLocally)
            GcAccountSetName(m_event.newName);
        PostResult(GC_KIND_CHANGE_NAME, &m_event, sizeof(m_event));
    }

    GcChangeNameResult m_event;
    u32                m_oldHash[5];
    u32                m_newHash[5];
    bool               m_applyLocally;
};

class GcTransResendEmail : public GcTrans {
public:
    GcTransResendEmail () : GcTrans(GC_TRANS_WORD(GC_TRANS_RESEND_EMAIL), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override { GcAuthCmdSendAccountResendEmail(m_transId); }
    void OnPostEvent () override { PostResult(GC_KIND_RESEND_EMAIL, &m_event, sizeof(m_event)); }

    GcCodeResult m_event;
};

class GcTransResetPassword : public GcTrans {
public:
    GcTransResetPassword () : GcTrans(GC_TRANS_WORD(GC_TRANS_RESET_PASSWORD), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override { GcAuthCmdSendAccountResetPass(m_transId, m_event.accountName); }
    void OnPostEvent () override { PostResult(GC_KIND_RESET_PASSWORD, &m_event, sizeof(m_event)); }

    GcAccountNameResult m_event;
};

class GcTransChangePassword : public GcTrans {
public:
    GcTransChangePassword () : GcTrans(GC_TRANS_WORD(GC_TRANS_CHANGE_PASSWORD), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override { GcAuthCmdSendAccountChangePass(m_transId, m_oldHash, m_newHash); }
    void OnPostEvent () override { PostResult(GC_KIND_CHANGE_PASSWORD, &m_event, sizeof(m_event)); }

    GcAccountNameResult m_event;
    u32                 m_oldHash[5];
    u32                 m_newHash[5];
};

class GcTransAuthData : public GcTrans {
public:
    GcTransAuthData () : GcTrans(GC_TRANS_WORD(GC_TRANS_AUTH_DATA), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override { GcAuthCmdSendAccountData(m_transId, m_bytes, m_authData); }
    void OnPostEvent () override {
        GcAccountSetAuthDataError((int)m_error);
        PostResult(GC_KIND_AUTH_DATA, &m_event, sizeof(m_event));
    }

    GcCodeResult m_event;
    unsigned     m_bytes;
    u8           m_authData[GC_AUTH_ACCOUNT_DATA_BYTES];
};

//============================================================================
// Characters
//============================================================================
class GcTransDeleteCharacter : public GcTrans {
public:
    GcTransDeleteCharacter () : GcTrans(GC_TRANS_WORD(GC_TRANS_DELETE_CHARACTER), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override {
        GcAuthCmdSendDeleteCharacter(m_transId, m_event.charName);
        if (!StrCmp(GcAccountCurrentName(), m_event.charName, arrsize(m_event.charName))) {
            GcAccountClearCurrent();
            MarkSessionChanged();
        }
    }
    void OnPostEvent () override {
        if (!m_error)
            GcAccountFindOrAddCharacter(m_event.charName)->state = GC_CHARACTER_DELETED;
        PostResult(GC_KIND_DELETE_CHARACTER, &m_event, sizeof(m_event));
    }

    GcNameResult m_event;
};

class GcTransCharacterSummary : public GcTrans {
public:
    GcTransCharacterSummary () : GcTrans(GC_TRANS_WORD(GC_TRANS_CHARACTER_SUMMARY), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override {
        GcAuthCmdSendCharacterSummary(m_transId, m_event.charName, m_event.dataBytes, m_event.data);
    }
    void OnPostEvent () override {
        if (!m_error) {
            GcCharSummary * summary = GcAccountFindOrAddCharacter(m_event.charName);
            MemCopy(summary->charId, m_charId, sizeof(summary->charId));
            summary->state     = 0;
            summary->dataBytes = m_event.dataBytes;
            MemCopy(summary->data, m_event.data, sizeof(summary->data));
        }
        PostResult(GC_KIND_SUMMARY, &m_event, sizeof(m_event));
    }

    GcSummaryResult m_event;
    u8              m_charId[16];
};

class GcTransRename : public GcTrans {
public:
    explicit GcTransRename (bool paid) : GcTrans(GC_TRANS_WORD(GC_TRANS_RENAME_CHARACTER), GC_PROTOCOL_AUTH), m_paid(paid) {}
    void OnSendTrans () override {
        if (m_paid)
            GcAuthCmdSendCharacterPaidRename(m_transId, m_event.charName, m_event.newName);
        else
            GcAuthCmdSendCharacterRename(m_transId, m_event.charName, m_event.newName);
    }
    void OnPostEvent () override {
        if (!m_error) {
            GcCharSummary * summary = GcAccountFindOrAddCharacter(m_event.charName);
            StrCopy(summary->name, m_event.newName, arrsize(summary->name));
            summary->value = 0;
        }
        PostResult(m_paid ? GC_KIND_PAID_RENAME : GC_KIND_RENAME, &m_event, sizeof(m_event));
    }

    GcRenameResult m_event;
    bool           m_paid;
};

//============================================================================
// Friends
//============================================================================
class GcTransFriend : public GcTrans {
public:
    explicit GcTransFriend (bool byId) : GcTrans(GC_TRANS_WORD(GC_TRANS_FRIEND_CHANGE), GC_PROTOCOL_AUTH), m_byId(byId) {}
    void OnSendTrans () override {
        if (m_byId)
            GcAuthCmdSendFriendChange(m_transId, m_event.listKind, m_event.friendId);
        else
            GcAuthCmdSendFriendAdd(m_transId, m_event.listKind, m_event.charName, m_event.friendName);
    }
    void OnPostEvent () override { PostResult(GC_KIND_FRIEND, &m_event, sizeof(m_event)); }
    void OnRecvText (const wchar_t * text) override {
        if (text[0])
            StrCopy(m_event.friendName, text, arrsize(m_event.friendName));
    }

    GcFriendResult m_event;
    bool           m_byId;
};

class GcTransFriendUpdate : public GcTrans {
public:
    GcTransFriendUpdate () : GcTrans(GC_TRANS_WORD(GC_TRANS_FRIEND_UPDATE), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override { GcAuthCmdSendFriendUpdate(m_transId, m_event.friendId, m_event.name); }
    void OnPostEvent () override { PostResult(GC_KIND_FRIEND_UPDATE, &m_event, sizeof(m_event)); }
    void OnRecvText (const wchar_t * text) override {
        if (text[0])
            StrCopy(m_event.name, text, arrsize(m_event.name));
    }

    GcFriendUpdateResult m_event;
};

} // namespace

//============================================================================
// Select character, join and district counts (declared for the handlers)
//============================================================================
void GcTransSelectCharacter::OnSendTrans () {
    GcAuthCmdSendSelectCharacter(m_transId, m_event.charName);
    GcAccountClearCurrent();
    MarkSessionChanged();
}

void GcTransSelectCharacter::OnRecvAddress (const u8 address[24], u32 value) {
    MemCopy(m_event.serverAddress, address, sizeof(m_event.serverAddress));
    m_event.value = value;
}

void GcTransSelectCharacter::OnPostEvent () {
    if (!m_error)
        GcAccountSetCurrentId(m_event.charId);
    PostResult(GC_KIND_SELECT_CHARACTER, &m_event, sizeof(m_event));
}

void GcTransJoinGame::OnSendTrans () {
    GcAuthCmdSendJoinGame(m_transId, m_event.gameType, m_event.map, m_event.number, m_event.region,
                          m_event.targetId, m_event.value);
    MarkSessionChanged();
}

void GcTransJoinGame::OnRecvAddress (const u8 address[24], u32) {
    MemCopy(m_event.serverAddress, address, sizeof(m_event.serverAddress));
}

void GcTransJoinGame::OnPostEvent () {
    if (!m_error)
        GcAccountSetRegion((int)m_event.region);
    PostResult(GC_KIND_JOIN_GAME, &m_event, sizeof(m_event));
}

void GcTransDistrictCounts::OnSendTrans () {
    // The wire takes the first, third and second argument in that order.
    GcAuthCmdSendDistrictCounts(m_transId, m_event.args[0], m_event.args[2], m_event.args[1]);
}

void GcTransDistrictCounts::OnPostEvent () {
    PostResult(GC_KIND_DISTRICT_COUNTS, &m_event, sizeof(m_event));
}

//============================================================================
// Makers
//============================================================================
void NetGameClientChangeAccountName (const wchar_t newName[], const wchar_t password[]) {
    ASSERT(newName && password);
    GcTransChangeName * trans = new GcTransChangeName;
    StrCopyLower(trans->m_event.currentName, GcAccountName(), arrsize(trans->m_event.currentName));
    StrCopyLower(trans->m_event.newName, newName, arrsize(trans->m_event.newName));
    GmPasswordHash(trans->m_event.currentName, password, trans->m_oldHash);
    GmPasswordHash(trans->m_event.newName, password, trans->m_newHash);
    u32 status            = GcAccountStatus();
    trans->m_applyLocally = status != 2 && status != 3;
    GcTransRunQueue();
}

void NetGameClientResendEmail () {
    new GcTransResendEmail;
    GcTransRunQueue();
}

void NetGameClientResetPassword (const wchar_t accountName[]) {
    ASSERT(accountName);
    GcTransResetPassword * trans = new GcTransResetPassword;
    StrCopyLower(trans->m_event.accountName, accountName, arrsize(trans->m_event.accountName));
    GcTransRunQueue();
}

void NetGameClientChangePassword (const wchar_t oldPassword[], const wchar_t newPassword[]) {
    ASSERT(oldPassword && newPassword);
    GcTransChangePassword * trans = new GcTransChangePassword;
    StrCopyLower(trans->m_event.accountName, GcAccountName(), arrsize(trans->m_event.accountName));
    GmPasswordHash(trans->m_event.accountName, oldPassword, trans->m_oldHash);
    GmPasswordHash(trans->m_event.accountName, newPassword, trans->m_newHash);
    GcTransRunQueue();
}

bool NetGameClientSetAuthData (unsigned bytes, const void * data) {
    ASSERT_TEXT(bytes <= GC_AUTH_ACCOUNT_DATA_BYTES, "bytes <= sizeof(trans->m_authData)");
    ASSERT(data || !bytes);
    int error = GcAccountAuthDataError();
    if (!error && GcAccountAuthDataEquals(data, bytes))
        return true;
    if (error == GC_NET_PENDING || !GcAccountIsLoggedIn())
        return false;
    GcAccountSetAuthDataBlob(data, bytes);
    GcTransAuthData * trans = new GcTransAuthData;
    trans->m_bytes          = bytes;
    if (bytes)
        MemCopy(trans->m_authData, data, bytes);
    GcTransRunQueue();
    return true;
}

void NetGameClientDeleteCharacter (const wchar_t charName[]) {
    ASSERT(charName);
    GcTransDeleteCharacter * trans = new GcTransDeleteCharacter;
    StrCopy(trans->m_event.charName, charName, arrsize(trans->m_event.charName));
    GcTransRunQueue();
}

void NetGameClientQueryDistrictCounts (u32 first, u32 second, u32 third) {
    GcTransDistrictCounts * trans = new GcTransDistrictCounts;
    trans->m_event.args[0]        = first;
    trans->m_event.args[1]        = second;
    trans->m_event.args[2]        = third;
    GcTransRunQueue();
}

static void MakeJoin (u32 gameType, u32 map, u32 number, int region, const u8 charId[16], const u8 targetId[16],
                      u32 value) {
    GcTransJoinGame * trans = new GcTransJoinGame;
    trans->m_event.gameType = gameType;
    trans->m_event.map      = map;
    trans->m_event.number   = number;
    trans->m_event.region   = (u32)(region == GC_REGION_CURRENT ? GcAccountRegion() : region);
    trans->m_event.value    = value;
    if (charId)
        MemCopy(trans->m_event.charId, charId, sizeof(trans->m_event.charId));
    if (targetId)
        MemCopy(trans->m_event.targetId, targetId, sizeof(trans->m_event.targetId));
    GcTransRunQueue();
}

void NetGameClientJoinGame (u32 gameType, u32 map, u32 number, int region, const wchar_t charName[],
                            const u8 charId[16], const u8 targetId[16], u32 value) {
    ASSERT(charName && charId && targetId);
    // One way into a game at a time: any earlier attempt gives way.
    GcTransCancel(GC_CANCEL_GAME);
    GcAccountSetCurrent(charName, charId);
    MakeJoin(gameType, map, number, region, charId, targetId, value);
}

void NetGameClientRejoinGame () {
    GcTransCancel(GC_CANCEL_GAME);
    MakeJoin(GC_GAME_TYPE_REJOIN, 0, 0, GC_REGION_CURRENT, nullptr, nullptr, 0);
}

void NetGameClientSelectCharacter (const wchar_t charName[]) {
    ASSERT(charName);
    GcTransSelectCharacter * trans = new GcTransSelectCharacter;
    StrCopy(trans->m_event.charName, charName, arrsize(trans->m_event.charName));
    GcTransRunQueue();
}

void NetGameClientSetCharacterSummary (const wchar_t charName[], const u8 charId[16], unsigned bytes, const void * data) {
    ASSERT(charName && charId);
    ASSERT_TEXT(bytes <= GC_AUTH_SUMMARY_BYTES, "charSummaryBytes <= sizeof(trans->m_event.inCharacterData)");
    GcTransCharacterSummary * trans = new GcTransCharacterSummary;
    StrCopy(trans->m_event.charName, charName, arrsize(trans->m_event.charName));
    MemCopy(trans->m_charId, charId, sizeof(trans->m_charId));
    trans->m_event.dataBytes = bytes;
    if (bytes)
        MemCopy(trans->m_event.data, data, bytes);
    GcTransRunQueue();
}

static void MakeRename (const wchar_t charName[], const wchar_t newName[], bool paid) {
    ASSERT(charName && newName);
    GcTransRename * trans = new GcTransRename(paid);
    StrCopy(trans->m_event.charName, charName, arrsize(trans->m_event.charName));
    StrCopy(trans->m_event.newName, newName, arrsize(trans->m_event.newName));
    GcTransRunQueue();
}

void NetGameClientRenameCharacter (const wchar_t charName[], const wchar_t newName[]) {
    MakeRename(charName, newName, false);
}

void NetGameClientPaidRename (const wchar_t charName[], const wchar_t newName[]) {
    MakeRename(charName, newName, true);
}

void NetGameClientFriendAdd (const wchar_t characterName[], const wchar_t friendName[], u32 listKind) {
    ASSERT(characterName && friendName);
    GcTransFriend * trans    = new GcTransFriend(false);
    trans->m_event.listKind = listKind;
    StrCopy(trans->m_event.charName, characterName, arrsize(trans->m_event.charName));
    StrCopy(trans->m_event.friendName, friendName, arrsize(trans->m_event.friendName));
    GcTransRunQueue();
}

void NetGameClientFriendChange (const u8 friendId[16], const wchar_t friendName[], u32 listKind) {
    ASSERT(friendId && friendName);
    GcTransFriend * trans    = new GcTransFriend(true);
    trans->m_event.listKind = listKind;
    MemCopy(trans->m_event.friendId, friendId, sizeof(trans->m_event.friendId));
    StrCopy(trans->m_event.friendName, friendName, arrsize(trans->m_event.friendName));
    GcTransRunQueue();
}

void NetGameClientFriendUpdate (const u8 friendId[16], const wchar_t name[]) {
    ASSERT(friendId && name);
    GcTransFriendUpdate * trans = new GcTransFriendUpdate;
    MemCopy(trans->m_event.friendId, friendId, sizeof(trans->m_event.friendId));
    StrCopy(trans->m_event.name, name, arrsize(trans->m_event.name));
    GcTransRunQueue();
}
