// AccountCliData: what the account client's own files share: its context and the steps its message handlers take.
#pragma once

#include "Game/Account/AccountCli.h"
#include "Game/Account/AccountCliInt.h"

#include "Base/Rtl/BitArray.h"

// Ids of the id set travel as 8 bits.
#define ACCOUNT_ID_BITS 256
// Words of the id set and of the skill set a message may carry.
#define ACCOUNT_ID_WORDS    8
#define ACCOUNT_SKILL_WORDS 128
// Values one unlock message carries at most.
#define ACCOUNT_UNLOCK_VALUES 64
// Each value pool (installed and being received) holds at most this many
// values. A changed count appends and leaves the old values unused until the
// next install, so a server repeating such changes would grow a pool without
// end: a message that would pass the cap is refused instead.
#define ACCOUNT_UNLOCK_POOL_MAX 0x10000

// Promotion warnings at 2,700, 1,800, 600, 300, 60 and 30 seconds left: bits 0..5.
#define ACCOUNT_PROMOTION_WARNINGS 6

struct AccountFeature {
    u32 feature;
    u32 total;
    u32 used;
};

// Times are seconds since 2001-01-01.
struct AccountPromotion {
    u32 promotion;
    u32 firstDuration;
    u32 firstEnd;
    u32 secondEnd;
    u32 warnings;               // bit n: warning n passed
};

struct AccountUnlockEntry {
    u32 unlock;
    u32 offset;                 // into the pool
    u32 count;
};

// PvP unlocks with their values: one set installed, one being received.
// Every unlock with its bit set has exactly one entry and the other way round.
struct AccountUnlockSet {
    TBitArray                  bits;
    TArray<u32>                pool;
    TArray<AccountUnlockEntry> entries; // ascending unlock
};

struct AccountCliContext {
    AcctCliTemplate *        templates;
    TArray<AccountFeature>   features;   // ascending feature id, one each
    TArray<AccountPromotion> promotions; // arrival order, one per kind
    TBitArray                ids;
    AccountUnlockSet         unlocks;
    AccountUnlockSet         staging;
    TBitArray                skills;
    u32                      unlockFlags; // bit 0: a complete list installed
};

// The current context, for the windows' calls: there always is one where
// windows run (asserted).
AccountCliContext * AccountCliContextGet ();
// The current context; null, with an Error naming the operation, when there is none.
AccountCliContext * AccountCliContextFor (const char * op);

void AccountCliBroadcast (u32 msgId, const void * record);
void AccountCliBroadcastValue (u32 msgId, u32 value);

//============================================================================
// Steps of the server's messages. The handlers check the values against
// their tables first; the steps assert what the handlers checked.
//============================================================================
void AccountCliOnFeature (AccountCliContext * context, u32 feature, u32 total, u32 used);
void AccountCliOnIdCleared (AccountCliContext * context, u32 id);
void AccountCliOnIdSet (AccountCliContext * context, u32 id, u32 a, u32 b, u32 c, bool quiet);
void AccountCliOnIds (AccountCliContext * context, const u32 * words, unsigned count);
void AccountCliOnSkillRemoved (AccountCliContext * context, u32 skill);
void AccountCliOnSkillAdded (AccountCliContext * context, u32 skill, bool quiet);
void AccountCliOnSkills (AccountCliContext * context, const u32 * words, unsigned count);
void AccountCliOnNotice (const wchar_t * text, unsigned textChars);

void AccountCliOnPromotionRemoved (AccountCliContext * context, u32 promotion);
void AccountCliOnPromotionSet (AccountCliContext * context, u32 promotion, u32 firstDuration, u32 secondDuration);
void AccountCliOnPromotionUpdate (AccountCliContext * context, u32 promotion, u32 firstDuration);
// An Error line and false for the first disagreement inside the list.
bool AccountCliPromotionsCheck (const AccountCliContext * context);

void AccountCliOnUnlockRemoved (AccountCliContext * context, u32 unlock);
// False, after one Error line, when the pool cannot take the values.
bool AccountCliOnUnlockAdded (AccountCliContext * context, u32 unlock, bool quiet, const u32 * values, unsigned count);
bool AccountCliOnUnlockStaged (AccountCliContext * context, u32 unlock, const u32 * values, unsigned count);
void AccountCliOnUnlocksInstalled (AccountCliContext * context);
void AccountCliUnlockSetClear (AccountUnlockSet * set);
// An Error line and false for the first disagreement inside the set.
bool AccountCliUnlockSetCheck (const AccountUnlockSet * set, const char * name);

// For the consistency checks: an Error line and false when cond fails.
#define ACCOUNT_CHECK(cond, what)                                   \
    if (!(cond)) {                                                  \
        LogPrint(LOG_ERROR, "AccountCliCheckForTest: %s", what);    \
        return false;                                               \
    }

// The index of the first element whose key field is not below key (the
// count when there is none): the place of key in an array kept ascending.
template <class T>
unsigned AccountCliLowerBound (const TArray<T> & array, u32 T::*field, u32 key) {
    unsigned low  = 0;
    unsigned high = array.Count();
    while (low < high) {
        unsigned mid = low + (high - low) / 2;
        if (array[mid].*field < key)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}
