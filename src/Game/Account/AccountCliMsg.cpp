// AccountCliMsg: the game-channel message definitions of the account client and their handlers.
#include "Game/Account/AccountCliMsg.h"

#include "Game/Account/AccountCliData.h"
#include "Game/Account/AccountCliForTest.h"

#include "Base/Rtl/Log.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstSkill.h"
#include "Net/Msg/Msg.h"

#include <string.h>

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv15[] = { 15, 0x204, 0x204, 0x204 };
static const u32 s_recv16[] = { 16, 0x104 };
static const u32 s_recv17[] = { 17, 0x204 };
static const u32 s_recv18[] = { 18, 0x204 };
static const u32 s_recv19[] = { 19, 0x104 };
static const u32 s_recv20[] = { 20, 0x104, 0x404, 0x404 };
static const u32 s_recv21[] = { 21, 0x104, 0x404 };
static const u32 s_recv22[] = { 22, 0x7a17 };
static const u32 s_recv23[] = { 23, 0x104, 0x104, 0x404, 0x404, 0x104 };
static const u32 s_recv24[] = { 24, 0x82b, 0x6 };
static const u32 s_recv25[] = { 25, 0x204, 0x104, 0x400c, 0x404 };
static const u32 s_recv26[] = { 26, 0x204, 0x400c, 0x404 };
static const u32 s_recv27[] = { 27 };
static const u32 s_recv28[] = { 28, 0x204, 0x104 };
static const u32 s_recv29[] = { 29, 0x802b, 0x6 };

//============================================================================
// Handlers
//
// Each takes the record of its message (AccountCliRecvMsg<id>), refuses with
// an Error what lies outside the client's tables, and returns true to keep
// the connection reading.
//============================================================================
// The context, or null with an Error naming the handler.
#define ACCOUNT_CONTEXT(op)                                     \
    AccountCliContext * context = AccountCliContextFor(op);     \
    if (!context)                                               \
        return true

// Features travel as 16 bits.
#define ACCOUNT_FEATURE_MAX 0xFFFFu

static bool InRange (u32 value, u32 limit, const char * op, const char * what, u32 msgId) {
    if (value < limit)
        return true;
    LogPrint(LOG_ERROR, "%s: %s %u is not below %u, message %u is dropped", op, what, value, limit, msgId);
    return false;
}

static bool Recv15 (const void * record, void * userContext) {
    const AccountCliRecvMsg15 & msg = *(const AccountCliRecvMsg15 *)record;
    ACCOUNT_CONTEXT("AccountCliOnFeature");
    if (!InRange(msg.f1, ACCOUNT_FEATURE_MAX + 1, "AccountCliOnFeature", "feature", 15))
        return true;
    AccountCliOnFeature(context, msg.f1, msg.f2, msg.f3);
    return true;
}

static bool Recv16 (const void * record, void * userContext) {
    const AccountCliRecvMsg16 & msg = *(const AccountCliRecvMsg16 *)record;
    ACCOUNT_CONTEXT("AccountCliOnIdCleared");
    if (!InRange(msg.f1, ACCOUNT_ID_BITS, "AccountCliOnIdCleared", "id", 16))
        return true;
    AccountCliOnIdCleared(context, msg.f1);
    return true;
}

static bool Recv17 (const void * record, void * userContext) {
    const AccountCliRecvMsg17 & msg = *(const AccountCliRecvMsg17 *)record;
    ACCOUNT_CONTEXT("AccountCliOnUnlockRemoved");
    if (!InRange(msg.f1, ITEM_PVP_UNLOCK_COUNT, "AccountCliOnUnlockRemoved", "unlock", 17))
        return true;
    AccountCliOnUnlockRemoved(context, msg.f1);
    return true;
}

static bool Recv18 (const void * record, void * userContext) {
    const AccountCliRecvMsg18 & msg = *(const AccountCliRecvMsg18 *)record;
    ACCOUNT_CONTEXT("AccountCliOnSkillRemoved");
    if (!InRange(msg.f1, SKILLS, "AccountCliOnSkillRemoved", "skill", 18))
        return true;
    AccountCliOnSkillRemoved(context, msg.f1);
    return true;
}

static bool Recv19 (const void * record, void * userContext) {
    const AccountCliRecvMsg19 & msg = *(const AccountCliRecvMsg19 *)record;
    ACCOUNT_CONTEXT("AccountCliOnPromotionRemoved");
    if (!InRange(msg.f1, ACCOUNT_PROMOTIONS, "AccountCliOnPromotionRemoved", "promotion", 19))
        return true;
    AccountCliOnPromotionRemoved(context, msg.f1);
    return true;
}

static bool Recv20 (const void * record, void * userContext) {
    const AccountCliRecvMsg20 & msg = *(const AccountCliRecvMsg20 *)record;
    ACCOUNT_CONTEXT("AccountCliOnPromotionSet");
    if (!InRange(msg.f1, ACCOUNT_PROMOTIONS, "AccountCliOnPromotionSet", "promotion", 20))
        return true;
    AccountCliOnPromotionSet(context, msg.f1, msg.f2, msg.f3);
    return true;
}

static bool Recv21 (const void * record, void * userContext) {
    const AccountCliRecvMsg21 & msg = *(const AccountCliRecvMsg21 *)record;
    ACCOUNT_CONTEXT("AccountCliOnPromotionUpdate");
    if (!InRange(msg.f1, ACCOUNT_PROMOTIONS, "AccountCliOnPromotionUpdate", "promotion", 21))
        return true;
    AccountCliOnPromotionUpdate(context, msg.f1, msg.f2);
    return true;
}

static bool Recv22 (const void * record, void * userContext) {
    const AccountCliRecvMsg22 & msg = *(const AccountCliRecvMsg22 *)record;
    AccountCliOnNotice(msg.f1, arrsize(msg.f1));
    return true;
}

static bool Recv23 (const void * record, void * userContext) {
    const AccountCliRecvMsg23 & msg = *(const AccountCliRecvMsg23 *)record;
    ACCOUNT_CONTEXT("AccountCliOnIdSet");
    if (!InRange(msg.f1, ACCOUNT_ID_BITS, "AccountCliOnIdSet", "id", 23))
        return true;
    AccountCliOnIdSet(context, msg.f1, msg.f2, msg.f3, msg.f4, msg.f5 != 0);
    return true;
}

static bool Recv24 (const void * record, void * userContext) {
    const AccountCliRecvMsg24 & msg = *(const AccountCliRecvMsg24 *)record;
    ACCOUNT_CONTEXT("AccountCliOnIds");
    if (!InRange(msg.f1, arrsize(msg.f2) + 1, "AccountCliOnIds", "word count", 24))
        return true;
    AccountCliOnIds(context, msg.f2, msg.f1);
    return true;
}

static bool Recv25 (const void * record, void * userContext) {
    const AccountCliRecvMsg25 & msg = *(const AccountCliRecvMsg25 *)record;
    ACCOUNT_CONTEXT("AccountCliOnUnlockAdded");
    if (!InRange(msg.f1, ITEM_PVP_UNLOCK_COUNT, "AccountCliOnUnlockAdded", "unlock", 25) ||
        !InRange(msg.f3, arrsize(msg.items) + 1, "AccountCliOnUnlockAdded", "value count", 25))
        return true;
    static_assert(sizeof(msg.items[0]) == sizeof(u32), "the values lie one word apart");
    AccountCliOnUnlockAdded(context, msg.f1, msg.f2 != 0, &msg.items[0].f4, msg.f3);
    return true;
}

static bool Recv26 (const void * record, void * userContext) {
    const AccountCliRecvMsg26 & msg = *(const AccountCliRecvMsg26 *)record;
    ACCOUNT_CONTEXT("AccountCliOnUnlockStaged");
    if (!InRange(msg.f1, ITEM_PVP_UNLOCK_COUNT, "AccountCliOnUnlockStaged", "unlock", 26) ||
        !InRange(msg.f2, arrsize(msg.items) + 1, "AccountCliOnUnlockStaged", "value count", 26))
        return true;
    static_assert(sizeof(msg.items[0]) == sizeof(u32), "the values lie one word apart");
    AccountCliOnUnlockStaged(context, msg.f1, &msg.items[0].f3, msg.f2);
    return true;
}

static bool Recv27 (const void * record, void * userContext) {
    ACCOUNT_CONTEXT("AccountCliOnUnlocksInstalled");
    AccountCliOnUnlocksInstalled(context);
    return true;
}

static bool Recv28 (const void * record, void * userContext) {
    const AccountCliRecvMsg28 & msg = *(const AccountCliRecvMsg28 *)record;
    ACCOUNT_CONTEXT("AccountCliOnSkillAdded");
    if (!InRange(msg.f1, SKILLS, "AccountCliOnSkillAdded", "skill", 28))
        return true;
    AccountCliOnSkillAdded(context, msg.f1, msg.f2 != 0);
    return true;
}

static bool Recv29 (const void * record, void * userContext) {
    const AccountCliRecvMsg29 & msg = *(const AccountCliRecvMsg29 *)record;
    ACCOUNT_CONTEXT("AccountCliOnSkills");
    if (!InRange(msg.f1, arrsize(msg.f2) + 1, "AccountCliOnSkills", "word count", 29))
        return true;
    // A set naming a skill past the table is refused whole.
    for (unsigned word = SKILLS / 32; word < msg.f1; ++word) {
        u32 beyond = word == SKILLS / 32 ? msg.f2[word] >> SKILLS % 32 : msg.f2[word];
        if (beyond) {
            LogPrint(LOG_ERROR, "AccountCliOnSkills: word %u names skills not below %u, message 29 is dropped", word,
                     SKILLS);
            return true;
        }
    }
    AccountCliOnSkills(context, msg.f2, msg.f1);
    return true;
}

static const MsgRecvDef s_recvDefs[] = {
    { s_recv15, arrsize(s_recv15), Recv15 },
    { s_recv16, arrsize(s_recv16), Recv16 },
    { s_recv17, arrsize(s_recv17), Recv17 },
    { s_recv18, arrsize(s_recv18), Recv18 },
    { s_recv19, arrsize(s_recv19), Recv19 },
    { s_recv20, arrsize(s_recv20), Recv20 },
    { s_recv21, arrsize(s_recv21), Recv21 },
    { s_recv22, arrsize(s_recv22), Recv22 },
    { s_recv23, arrsize(s_recv23), Recv23 },
    { s_recv24, arrsize(s_recv24), Recv24 },
    { s_recv25, arrsize(s_recv25), Recv25 },
    { s_recv26, arrsize(s_recv26), Recv26 },
    { s_recv27, arrsize(s_recv27), Recv27 },
    { s_recv28, arrsize(s_recv28), Recv28 },
    { s_recv29, arrsize(s_recv29), Recv29 },
};

//============================================================================
// Registration
//============================================================================
void AccountCliMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, nullptr, 0, s_recvDefs, arrsize(s_recvDefs));
}

bool AccountCliMsgHandleForTest (const void * record) {
    return MsgRecvDispatchForTest(s_recvDefs, arrsize(s_recvDefs), record);
}
