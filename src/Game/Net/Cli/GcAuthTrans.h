// GcAuthTrans: the account, character, friend, game-entry and store requests as transactions, and their result records.
#pragma once

#include "Base/Rtl/Types.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcTrans.h"

//============================================================================
// Posted kinds (main context, EVENT_POST)
//============================================================================
enum : u32 {
    GC_KIND_LOGIN            = 14,
    GC_KIND_ACCOUNT_STATUS   = 15,  // u32 status
    GC_KIND_CHANGE_NAME      = 16,
    GC_KIND_RESEND_EMAIL     = 17,
    GC_KIND_RESET_PASSWORD   = 18,
    GC_KIND_CHANGE_PASSWORD  = 19,
    GC_KIND_AUTH_DATA        = 21,
    GC_KIND_RIGHTS           = 26,  // no data
    GC_KIND_DISTRICT_COUNTS  = 27,
    GC_KIND_JOIN_GAME        = 29,
    GC_KIND_DELETE_CHARACTER = 33,
    GC_KIND_SELECT_CHARACTER = 35,
    GC_KIND_SUMMARY          = 36,
    GC_KIND_RENAME           = 37,
    GC_KIND_FRIEND           = 38,
    GC_KIND_FRIEND_UPDATE    = 39,
    GC_KIND_PLAYER_40        = 40,  // GcPlayerRecord
    GC_KIND_PLAYER_41        = 41,  // GcPlayerRecord
    GC_KIND_FRIEND_NOTICE    = 44,  // GcFriendNotice
    GC_KIND_TEXT             = 45,  // GcTextNotice, sized by its text
    GC_KIND_MESSAGE          = 46,  // GcMessageNotice
    GC_KIND_NOTE             = 48,  // the note's 16-byte key
    GC_KIND_NOTE_COUNT       = 50,  // u32 number of notes
    GC_KIND_FILTER           = 51,  // no data
    GC_KIND_SHOP_INIT        = 55,
    GC_KIND_SHOP_CATALOG     = 56,
    GC_KIND_SHOP_CHECKOUT    = 59,
    GC_KIND_SHOP_END         = 62,
    GC_KIND_PROMOTIONS       = 193,
    GC_KIND_PAID_RENAME      = 203,
};

// Catalogue errors: more items than the record holds.
#define GC_ERROR_CATALOG_FULL 10
#define GC_CATALOG_ITEMS      128

//============================================================================
// Result records: the first word is the result code (0 success)
//============================================================================
#pragma pack(push, 4)
struct GcLoginResult {
    u32     result;
    wchar_t provider[32];
    wchar_t accountName[64];
    wchar_t charName[20];
    u8      serverAddress[24];
    u32     region;
    u16     portalError[4];     // code, server, module, line: portal failures only
    u32     accountStatus;
    u32     replyValue;
    u32     accountFlags;
    u8      accountId[16];
    u8      charId[16];
    u64     accessMask;
    u64     rightsMask;
    u32     oneByteValue;
    u32     paidRenamesUsed;
    u32     completion[2];
};
#pragma pack(pop)
static_assert(sizeof(GcLoginResult) == 348);

struct GcChangeNameResult { u32 result; wchar_t currentName[64]; wchar_t newName[64]; };
static_assert(sizeof(GcChangeNameResult) == 260);
struct GcCodeResult { u32 result; };
static_assert(sizeof(GcCodeResult) == 4);
struct GcAccountNameResult { u32 result; wchar_t accountName[64]; };
static_assert(sizeof(GcAccountNameResult) == 132);
struct GcDistrictResult {
    u32 result;
    u32 args[3];        // as the caller gave them
    u32 total;
    u32 districts[11];
};
static_assert(sizeof(GcDistrictResult) == 64);
struct GcJoinResult {
    u32 result;
    u32 gameType, map, number, region, value;
    u8  charId[16];
    u8  targetId[16];
    u8  serverAddress[24];
    u32 third;
};
static_assert(sizeof(GcJoinResult) == 84);
struct GcNameResult { u32 result; wchar_t charName[20]; };
static_assert(sizeof(GcNameResult) == 44);
struct GcSelectResult { u32 result; wchar_t charName[20]; u8 charId[16]; u8 serverAddress[24]; u32 value; };
static_assert(sizeof(GcSelectResult) == 88);
struct GcSummaryResult { u32 result; u32 dataBytes; wchar_t charName[20]; u8 data[64]; };
static_assert(sizeof(GcSummaryResult) == 112);
struct GcRenameResult { u32 result; wchar_t newName[20]; wchar_t charName[20]; };
static_assert(sizeof(GcRenameResult) == 84);
struct GcFriendResult { u32 result; u32 listKind; u8 friendId[16]; wchar_t charName[20]; wchar_t friendName[20]; };
static_assert(sizeof(GcFriendResult) == 104);
struct GcFriendUpdateResult { u32 result; u8 friendId[16]; wchar_t name[20]; };
static_assert(sizeof(GcFriendUpdateResult) == 60);
struct GcCatalogResult {
    u32     result;
    u32     currency;
    u32     discount;
    u32     itemCount;
    u32     itemIds[GC_CATALOG_ITEMS];
    float   columns[3][4][GC_CATALOG_ITEMS]; // group, column, item
    wchar_t texts[GC_CATALOG_ITEMS][16];     // item n's text in entry n
};
static_assert(sizeof(GcCatalogResult) == 10768);
struct GcCheckoutResult { u32 result; u32 statusNum; u8 zero[28]; };
static_assert(sizeof(GcCheckoutResult) == 36);
struct GcValueResult { u32 result; u32 value; };
static_assert(sizeof(GcValueResult) == 8);

// Records the server's notices are posted as.
struct GcFriendNotice { u32 value; u8 friendId[16]; wchar_t name[20]; wchar_t secondName[20]; };
static_assert(sizeof(GcFriendNotice) == 100);
struct GcTextNotice { u32 value; wchar_t name[20]; wchar_t text[256]; };  // posted up to the text's end
struct GcMessageNotice { u32 value; u32 secondValue; wchar_t text1[512]; wchar_t text2[512]; };
static_assert(sizeof(GcMessageNotice) == 2056);
struct GcPlayerRecord { wchar_t name[20]; u32 value; u32 third; u32 fourth; u32 second; };
static_assert(sizeof(GcPlayerRecord) == 56);

//============================================================================
// Transactions the server-message handlers fill
//============================================================================
class GcTransPortalLogin : public GcTrans {
public:
    GcTransPortalLogin ();
    bool OnConnect () override;
    void OnSendTrans () override;
    void OnPostEvent () override;
    void OnRecvAddress (const u8 address[24], u32 value) override;

    GcLoginResult m_event;
    u8            m_userId[16];
    u8            m_token[16];
    bool          m_noCharacterNamed;
    wchar_t       m_requestAccount[64];
    // The rights entries of the log-in reply, applied with the result.
    u32           m_rightsBytes;
    u8            m_rights[200];
};

class GcTransSelectCharacter : public GcTrans {
public:
    GcTransSelectCharacter () : GcTrans(GC_TRANS_WORD(GC_TRANS_SELECT_CHARACTER), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override;
    void OnPostEvent () override;
    void OnRecvAddress (const u8 address[24], u32 value) override;

    GcSelectResult m_event;
};

class GcTransJoinGame : public GcTrans {
public:
    GcTransJoinGame () : GcTrans(GC_TRANS_GAME_WORD(GC_TRANS_JOIN_GAME), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override;
    void OnPostEvent () override;
    void OnRecvAddress (const u8 address[24], u32 value) override;

    GcJoinResult m_event;
};

class GcTransDistrictCounts : public GcTrans {
public:
    GcTransDistrictCounts () : GcTrans(GC_TRANS_GAME_WORD(GC_TRANS_DISTRICT_COUNTS), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override;
    void OnPostEvent () override;

    GcDistrictResult m_event;
};

class GcTransShopCatalog : public GcTrans {
public:
    GcTransShopCatalog () : GcTrans(GC_TRANS_WORD(GC_TRANS_SHOP_CATALOG), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override;
    void OnPostEvent () override;

    GcCatalogResult m_event;
};

class GcTransShopCheckout : public GcTrans {
public:
    GcTransShopCheckout () : GcTrans(GC_TRANS_WORD(GC_TRANS_SHOP_CHECKOUT), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override;
    void OnPostEvent () override;

    GcCheckoutResult m_event;
    u64              m_platformUserId;
    u32              m_value;
    unsigned         m_itemCount;
    u32              m_itemIds[GC_CATALOG_ITEMS];
    u32              m_quantities[GC_CATALOG_ITEMS];
};

class GcTransPromotions : public GcTrans {
public:
    GcTransPromotions () : GcTrans(GC_TRANS_WORD(GC_TRANS_PROMOTIONS), GC_PROTOCOL_AUTH) {}
    void OnSendTrans () override;
    void OnPostEvent () override;

    GcValueResult m_event;
};

//============================================================================
// Makers
//============================================================================
// The portal log-in's transaction, made by the portal once it holds a
// log-in token; charName may be empty. Returns the transaction id.
u32 GcPortalLoginTransCreate (const u8 userId[16], const u8 token[16], const wchar_t provider[],
                              const wchar_t charName[], const wchar_t accountName[], bool noCharacterNamed);
