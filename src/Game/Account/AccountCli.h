// AccountCli: the account client: account features, promotions and unlocks kept in its property slot.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// Promotion kinds 0..9; as a pending promotion, none.
#define ACCOUNT_PROMOTIONS 10

//============================================================================
// Broadcasts to the windows (each record lives only during the broadcast)
//============================================================================
#define ACCOUNT_MSG_FEATURE           0x10000001u // AccountFeatureRecord
#define ACCOUNT_MSG_ID_CLEARED        0x100000a7u // AccountValueRecord {id}
#define ACCOUNT_MSG_UNLOCK_REMOVED    0x100000a8u // AccountValueRecord {unlock}
#define ACCOUNT_MSG_SKILL_REMOVED     0x100000a9u // AccountValueRecord {skill}
#define ACCOUNT_MSG_ID_SET            0x100000beu // AccountIdRecord
#define ACCOUNT_MSG_IDS               0x100000bfu // none
#define ACCOUNT_MSG_UNLOCK_ADDED      0x100000c0u // AccountUnlockRecord
#define ACCOUNT_MSG_SKILL_ADDED       0x100000c3u // AccountSkillRecord
#define ACCOUNT_MSG_SKILLS            0x100000c4u // none
#define ACCOUNT_MSG_NOTICE            0x100000c6u // AccountNoticeRecord
#define ACCOUNT_MSG_UNLOCKS           0x100000fcu // none
#define ACCOUNT_MSG_PROMOTION_REMOVED 0x10000149u // AccountValueRecord {promotion}
#define ACCOUNT_MSG_PROMOTION         0x1000014au // AccountPromotionRecord
#define ACCOUNT_MSG_PROMOTION_WARNING 0x1000014bu // AccountWarningRecord

struct AccountValueRecord {
    u32 value;
};
struct AccountFeatureRecord {
    u32 feature;
    u32 total;
    u32 used;
};
struct AccountIdRecord {
    u32 id;
    u32 a;
    u32 b;
    u32 c;
};
struct AccountUnlockRecord {
    u32             unlock;
    const wchar_t * name;       // coded, temporary
    const wchar_t * desc;       // coded, temporary
    u32             tableWord;  // the first word of the unlock's PvP table record
};
struct AccountSkillRecord {
    u32 skill;
    u32 zero;
};
struct AccountNoticeRecord {
    const wchar_t * text;
};
// The promotion now first in the list. At a set, seconds is what remains of
// it; when it moves up after a removal, its first duration.
struct AccountPromotionRecord {
    u32 promotion;
    u32 seconds;
    u32 secondRemaining;
    u32 secondEnd;              // seconds since 2001-01-01
};
struct AccountWarningRecord {
    u32 promotion;
    u32 remaining;
    u32 zero;
};

//============================================================================
// Reading (on the context's thread; a context must exist)
//============================================================================
// 0 for a feature the server never named.
u32  AccountCliGetFeatureTotal (u32 feature);
// total - used; 0 when used reaches the total or the feature is unknown.
u32  AccountCliGetFeatureRemaining (u32 feature);
// The promotion first in the list; ACCOUNT_PROMOTIONS when there is none.
u32  AccountCliGetPendingPromotion ();
// Bit sets (BitArray.h) by PvP unlock id and by skill id; they live as long
// as the context and change with the server's messages.
void AccountCliGetUnlockedPvpItems (const TArray<u32> ** outBits);
void AccountCliGetUnlockedSkills (const TArray<u32> ** outBits);
// True once a complete unlock list was installed.
bool AccountCliHasFlag1 ();
// Name and description (coded, temporary) of a PvP unlock with the account's
// own values when it owns the unlock, else the table's defaults; both are
// cleared first. The unlock must be below ITEM_PVP_UNLOCK_COUNT.
void AccountCliUnlockGetText (unsigned unlock, u32 flags, const wchar_t ** outName, const wchar_t ** outDesc);

//============================================================================
// Life cycle
//============================================================================
// Empties what lasts one game: the features, the promotions and the unlock
// list being received; the installed unlocks, the id set, the skills and the
// templates stay. For the end of the game connection.
void   AccountCliReset ();

// Registers the create and destroy procedures of the account client's context
// (the property slot PROP_SLOT_ACCOUNT); run once by the start-up table before main.
void   AccountCliRegister ();
void * AccountCliContextCreate ();
void   AccountCliContextDestroy (void * context);
