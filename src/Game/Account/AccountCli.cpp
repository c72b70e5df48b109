// AccountCli: the account client's context in its property slot: its life cycle, the counted features, the id set and the unlocked skills.
#include "Game/Account/AccountCli.h"
#include "Game/Account/AccountCliData.h"
#include "Game/Account/AccountCliForTest.h"
#include "Game/Account/AccountCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Game/Const/ConstSkill.h"

#include <string.h>
#include <new>

// Characters of the server's notice, its terminator included.
#define ACCOUNT_NOTICE_CHARS 122

static AccountCliBroadcastProc s_broadcastForTest;

void AccountCliSetBroadcastForTest (AccountCliBroadcastProc proc) {
    s_broadcastForTest = proc;
}

void AccountCliBroadcast (u32 msgId, const void * record) {
    if (s_broadcastForTest)
        s_broadcastForTest(msgId, record);
    FrameBroadcast(msgId, (void *)record, nullptr);
}

void AccountCliBroadcastValue (u32 msgId, u32 value) {
    const AccountValueRecord record = { value };
    AccountCliBroadcast(msgId, &record);
}

//============================================================================
// Life cycle
//============================================================================
void * AccountCliContextCreate () {
    AccountCliContext * context =
        new (MemAlloc(sizeof(AccountCliContext), MEM_ZERO, __FILE__, __LINE__)) AccountCliContext;
    context->templates = AcctCliTemplateCreate();
    return context;
}

void AccountCliContextDestroy (void * object) {
    AccountCliContext * context = (AccountCliContext *)object;
    // The store tells the windows of each template it drops: the rest of the
    // context is still whole while it does.
    AcctCliTemplateDestroy(context->templates);
    context->~AccountCliContext();
    MemFree(context);
}

AcctCliTemplate * AccountCliGetTemplateStore () {
    AccountCliContext * context = (AccountCliContext *)PropGet(PROP_SLOT_ACCOUNT);
    return context ? context->templates : nullptr;
}

void AccountCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_ACCOUNT, AccountCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_ACCOUNT, AccountCliContextDestroy);
}

AccountCliContext * AccountCliContextFor (const char * op) {
    AccountCliContext * context = (AccountCliContext *)PropGet(PROP_SLOT_ACCOUNT);
    if (!context)
        LogPrint(LOG_ERROR, "%s: no account client in this context, the message is dropped", op);
    return context;
}

AccountCliContext * AccountCliContextGet () {
    AccountCliContext * context = (AccountCliContext *)PropGet(PROP_SLOT_ACCOUNT);
    ASSERT(context);
    return context;
}

void AccountCliReset () {
    AccountCliContext * context = AccountCliContextGet();
    context->features.Free();
    context->promotions.Free();
    AccountCliUnlockSetClear(&context->staging);
}

//============================================================================
// Features
//============================================================================
static const AccountFeature * FindFeature (const AccountCliContext * context, u32 feature) {
    unsigned index = AccountCliLowerBound(context->features, &AccountFeature::feature, feature);
    if (index < context->features.Count() && context->features[index].feature == feature)
        return &context->features[index];
    return nullptr;
}

void AccountCliOnFeature (AccountCliContext * context, u32 feature, u32 total, u32 used) {
    unsigned index = AccountCliLowerBound(context->features, &AccountFeature::feature, feature);
    const AccountFeature entry = { feature, total, used };
    if (index < context->features.Count() && context->features[index].feature == feature)
        context->features[index] = entry;
    else
        context->features.Insert(index, entry);
    const AccountFeatureRecord record = { feature, total, used };
    AccountCliBroadcast(ACCOUNT_MSG_FEATURE, &record);
}

u32 AccountCliGetFeatureTotal (u32 feature) {
    const AccountFeature * entry = FindFeature(AccountCliContextGet(), feature);
    return entry ? entry->total : 0;
}

u32 AccountCliGetFeatureRemaining (u32 feature) {
    const AccountFeature * entry = FindFeature(AccountCliContextGet(), feature);
    return entry && entry->used < entry->total ? entry->total - entry->used : 0;
}

u32 AccountCliGetPendingPromotion () {
    const AccountCliContext * context = AccountCliContextGet();
    return context->promotions.Count() ? context->promotions[0].promotion : ACCOUNT_PROMOTIONS;
}

//============================================================================
// Id set and unlocked skills
//============================================================================
// The set := the words, without trailing zero words (the form the bit set
// operations keep).
static void SetWords (TBitArray * bits, const u32 * words, unsigned count) {
    bits->SetCount(count);
    if (count)
        memcpy(bits->Data(), words, count * sizeof(u32));
    bits->Trim(count);
}

void AccountCliOnIdCleared (AccountCliContext * context, u32 id) {
    ASSERT(id < ACCOUNT_ID_BITS);
    context->ids.ClearBit(id);
    AccountCliBroadcastValue(ACCOUNT_MSG_ID_CLEARED, id);
}

void AccountCliOnIdSet (AccountCliContext * context, u32 id, u32 a, u32 b, u32 c, bool quiet) {
    ASSERT(id < ACCOUNT_ID_BITS);
    context->ids.SetBit(id);
    if (quiet)
        return;
    const AccountIdRecord record = { id, a, b, c };
    AccountCliBroadcast(ACCOUNT_MSG_ID_SET, &record);
}

void AccountCliOnIds (AccountCliContext * context, const u32 * words, unsigned count) {
    ASSERT(count <= ACCOUNT_ID_WORDS);
    SetWords(&context->ids, words, count);
    AccountCliBroadcast(ACCOUNT_MSG_IDS, nullptr);
}

void AccountCliOnSkillRemoved (AccountCliContext * context, u32 skill) {
    ASSERT(skill < SKILLS);
    context->skills.ClearBit(skill);
    AccountCliBroadcastValue(ACCOUNT_MSG_SKILL_REMOVED, skill);
}

void AccountCliOnSkillAdded (AccountCliContext * context, u32 skill, bool quiet) {
    ASSERT(skill < SKILLS);
    context->skills.SetBit(skill);
    if (quiet)
        return;
    const AccountSkillRecord record = { skill, 0 };
    AccountCliBroadcast(ACCOUNT_MSG_SKILL_ADDED, &record);
}

void AccountCliOnSkills (AccountCliContext * context, const u32 * words, unsigned count) {
    ASSERT(count <= ACCOUNT_SKILL_WORDS);
    SetWords(&context->skills, words, count);
    AccountCliBroadcast(ACCOUNT_MSG_SKILLS, nullptr);
}

void AccountCliGetUnlockedSkills (const TArray<u32> ** outBits) {
    ASSERT(outBits);
    *outBits = &AccountCliContextGet()->skills;
}

//============================================================================
// Notices
//============================================================================
void AccountCliOnNotice (const wchar_t * text, unsigned textChars) {
    // A text that fills its field arrives without a terminator.
    wchar_t copy[ACCOUNT_NOTICE_CHARS];
    StrCopy(copy, text, textChars + 1 < arrsize(copy) ? textChars + 1 : arrsize(copy));
    const AccountNoticeRecord record = { copy };
    AccountCliBroadcast(ACCOUNT_MSG_NOTICE, &record);
}

//============================================================================
// Consistency, for the fuzz target and the tests
//============================================================================
// No bit at or above `bits`, and no trailing zero word.
static bool BitsBelow (const TBitArray & set, unsigned bits) {
    if (set.Count() && !set[set.Count() - 1])
        return false;
    for (unsigned bit = bits; bit < set.Count() * 32; ++bit) {
        if (set.Test(bit))
            return false;
    }
    return true;
}

bool AccountCliCheckForTest () {
    const AccountCliContext * context = (const AccountCliContext *)PropGet(PROP_SLOT_ACCOUNT);
    ACCOUNT_CHECK(context, "no context");
    for (unsigned i = 1; i < context->features.Count(); ++i)
        ACCOUNT_CHECK(context->features[i - 1].feature < context->features[i].feature, "features out of order");
    ACCOUNT_CHECK(BitsBelow(context->ids, ACCOUNT_ID_BITS), "an id past the id set");
    ACCOUNT_CHECK(BitsBelow(context->skills, SKILLS), "a skill past the skill table");
    ACCOUNT_CHECK(context->unlockFlags <= 1, "unlock flags other than bit 0");
    if (!AccountCliPromotionsCheck(context))
        return false;
    return AccountCliUnlockSetCheck(&context->unlocks, "installed") && AccountCliUnlockSetCheck(&context->staging, "staged");
}
