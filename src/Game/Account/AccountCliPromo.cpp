// AccountCliPromo: the account's timed promotions: the list in arrival order, what remains of each and the warnings as the end nears.
#include "Game/Account/AccountCliData.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"

// Seconds left at which a warning is due, bit n for entry n.
static const u32 s_warningSeconds[ACCOUNT_PROMOTION_WARNINGS] = { 2700, 1800, 600, 300, 60, 30 };

// now + seconds, held at the clock's last second: an end past it would
// wrap to the past and end the promotion at once.
static u32 EndAfter (u32 now, u32 seconds) {
    u64 end = (u64)now + seconds;
    return end > 0xFFFFFFFFull ? 0xFFFFFFFFu : (u32)end;
}

static int FindPromotion (const AccountCliContext * context, u32 promotion) {
    for (unsigned i = 0; i < context->promotions.Count(); ++i) {
        if (context->promotions[i].promotion == promotion)
            return (int)i;
    }
    return -1;
}

// Only the first promotion of the list runs: it ends with the earlier of its
// two ends. One further back shows its second duration, at most its first.
static u32 Remaining (const AccountPromotion & entry, bool first, u32 now) {
    if (first) {
        u32 end = entry.firstEnd < entry.secondEnd ? entry.firstEnd : entry.secondEnd;
        return end > now ? end - now : 0;
    }
    if (entry.secondEnd <= now)
        return 0;
    u32 left = entry.secondEnd - now;
    return left < entry.firstDuration ? left : entry.firstDuration;
}

void AccountCliOnPromotionSet (AccountCliContext * context, u32 promotion, u32 firstDuration, u32 secondDuration) {
    ASSERT(promotion < ACCOUNT_PROMOTIONS);
    u32 now   = TimeGetRealTimeLocal();
    int index = FindPromotion(context, promotion);
    if (index < 0)
        index = (int)context->promotions.Add(AccountPromotion());
    AccountPromotion & entry = context->promotions[(unsigned)index];
    entry.promotion          = promotion;
    entry.firstDuration      = firstDuration;
    entry.firstEnd           = EndAfter(now, firstDuration);
    entry.secondEnd          = EndAfter(now, secondDuration);
    entry.warnings           = 0;

    // The warnings already behind it are never given.
    u32 remaining = Remaining(entry, index == 0, now);
    for (unsigned i = 0; i < ACCOUNT_PROMOTION_WARNINGS && remaining < s_warningSeconds[i]; ++i)
        entry.warnings |= 1u << i;

    if (index == 0) {
        const AccountPromotionRecord record = { promotion, remaining, secondDuration, entry.secondEnd };
        AccountCliBroadcast(ACCOUNT_MSG_PROMOTION, &record);
    }
}

void AccountCliOnPromotionUpdate (AccountCliContext * context, u32 promotion, u32 firstDuration) {
    ASSERT(promotion < ACCOUNT_PROMOTIONS);
    int index = FindPromotion(context, promotion);
    if (index < 0)
        return;
    u32                now   = TimeGetRealTimeLocal();
    AccountPromotion & entry = context->promotions[(unsigned)index];
    u32                end   = EndAfter(now, firstDuration);
    // The server may only bring the first end nearer.
    if (end < entry.firstEnd) {
        entry.firstDuration = firstDuration;
        entry.firstEnd      = end;
    }
    u32 remaining = Remaining(entry, index == 0, now);
    for (unsigned i = 0; i < ACCOUNT_PROMOTION_WARNINGS; ++i) {
        if (entry.warnings & 1u << i)
            continue;
        if (remaining >= s_warningSeconds[i])
            break;
        entry.warnings |= 1u << i;
        const AccountWarningRecord record = { promotion, remaining, 0 };
        AccountCliBroadcast(ACCOUNT_MSG_PROMOTION_WARNING, &record);
    }
}

void AccountCliOnPromotionRemoved (AccountCliContext * context, u32 promotion) {
    ASSERT(promotion < ACCOUNT_PROMOTIONS);
    int index = FindPromotion(context, promotion);
    if (index < 0)
        return;
    context->promotions.DeleteOrdered((unsigned)index);
    AccountCliBroadcastValue(ACCOUNT_MSG_PROMOTION_REMOVED, promotion);
    // The next promotion starts running only when the running one goes; one
    // removed from further back leaves the running one's time alone.
    if (index != 0 || !context->promotions.Count())
        return;
    u32                now  = TimeGetRealTimeLocal();
    AccountPromotion & next = context->promotions[0];
    next.firstEnd           = EndAfter(now, next.firstDuration);
    const AccountPromotionRecord record = {
        next.promotion, next.firstDuration, next.secondEnd > now ? next.secondEnd - now : 0, next.secondEnd,
    };
    AccountCliBroadcast(ACCOUNT_MSG_PROMOTION, &record);
}

bool AccountCliPromotionsCheck (const AccountCliContext * context) {
    u32 seen = 0;
    for (const AccountPromotion & entry : context->promotions) {
        ACCOUNT_CHECK(entry.promotion < ACCOUNT_PROMOTIONS, "a promotion past the kinds");
        ACCOUNT_CHECK(!(seen & 1u << entry.promotion), "a promotion listed twice");
        ACCOUNT_CHECK(entry.warnings < 1u << ACCOUNT_PROMOTION_WARNINGS, "warning bits past the warnings");
        seen |= 1u << entry.promotion;
    }
    return true;
}
