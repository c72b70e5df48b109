// AccountCliMsgFuzz: the game server's account messages as decoded records, with any field values, handed to the account client's handlers between resets and reads, and the account client's tables checked against each other after each.
#include "FuzzUtil.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Text/Text.h"
#include "Game/Account/AccountCli.h"
#include "Game/Account/AccountCliData.h"
#include "Game/Account/AccountCliForTest.h"
#include "Game/Account/AccountCliMsg.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/ItemCli.h"

#include <string.h>

// The record size of each server message of the account client; 0 for an id it does not receive.
static unsigned RecordBytes (u32 id) {
    switch (id) {
#define ACCOUNT_RECORD(n) \
    case n:               \
        return sizeof(AccountCliRecvMsg##n);
        ACCOUNT_RECORD(15) ACCOUNT_RECORD(16) ACCOUNT_RECORD(17) ACCOUNT_RECORD(18) ACCOUNT_RECORD(19)
        ACCOUNT_RECORD(20) ACCOUNT_RECORD(21) ACCOUNT_RECORD(22) ACCOUNT_RECORD(23) ACCOUNT_RECORD(24)
        ACCOUNT_RECORD(25) ACCOUNT_RECORD(26) ACCOUNT_RECORD(27) ACCOUNT_RECORD(28) ACCOUNT_RECORD(29)
#undef ACCOUNT_RECORD
    default:
        return 0;
    }
}

// The largest record above (29).
#define ACCOUNT_FUZZ_RECORD_BYTES 520

// Fields travel as 8 and 16 bits: the fuzzer's words are cut to their wire
// width, as the message layer would have. Counts stay whole, so that the
// handlers' own checks of them are reached.
static void WireWidths (u8 * record, u32 id) {
    u32 words[ACCOUNT_FUZZ_RECORD_BYTES / 4];
    memcpy(words, record, sizeof(words));
    switch (id) {
    case 15: words[1] &= 0xFFFF, words[2] &= 0xFFFF, words[3] &= 0xFFFF; break;
    case 16: case 19: case 20: case 21: words[1] &= 0xFF; break;
    case 23: words[1] &= 0xFF, words[2] &= 0xFF, words[5] &= 0xFF; break;
    case 17: case 18: case 26: words[1] &= 0xFFFF; break;
    case 25: case 28: words[1] &= 0xFFFF, words[2] &= 0xFF; break;
    }
    memcpy(record, words, sizeof(words));
}

// The windows' reads, which must find what the handlers left whole (an owned
// unlock without its values would fail the text's assertion).
static void Reads (u32 unlock, u32 feature) {
    const wchar_t * name = nullptr;
    const wchar_t * desc = nullptr;
    AccountCliUnlockGetText(unlock % ITEM_PVP_UNLOCK_COUNT, 0, &name, &desc);
    u32 total     = AccountCliGetFeatureTotal(feature);
    u32 remaining = AccountCliGetFeatureRemaining(feature);
    FUZZ_CHECK(remaining <= total);
    FUZZ_CHECK(AccountCliGetPendingPromotion() <= ACCOUNT_PROMOTIONS);
    const TArray<u32> * bits = nullptr;
    AccountCliGetUnlockedPvpItems(&bits);
    FUZZ_CHECK(bits);
    AccountCliGetUnlockedSkills(&bits);
    FUZZ_CHECK(bits);
}

// The input is a run of steps, each a selector byte and what follows. A
// selector below 0xF0 picks the message 15 + selector % 15, whose record
// after its id is taken from the next bytes (zeros past the end); 0xF0 runs
// the reset, 0xF1 the windows' reads of the unlock and feature in the next
// four bytes.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    static bool s_registered = [] {
        ItemCliRegister();
        AccountCliRegister();
        return true;
    }();
    (void)s_registered;

    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);
    size_t at = 0;
    while (at < size) {
        u8 selector = data[at++];
        if (selector == 0xF0)
            AccountCliReset();
        else if (selector == 0xF1) {
            u8 bytes[4] = {};
            size_t take = size - at < sizeof(bytes) ? size - at : sizeof(bytes);
            memcpy(bytes, data + at, take);
            at += take;
            Reads(bytes[0] | bytes[1] << 8, bytes[2] | bytes[3] << 8);
        }
        else if (selector < 0xF0) {
            u32      id    = 15 + selector % 15;
            unsigned bytes = RecordBytes(id);
            FUZZ_CHECK(bytes && bytes <= ACCOUNT_FUZZ_RECORD_BYTES);
            alignas(8) u8 record[ACCOUNT_FUZZ_RECORD_BYTES] = {};
            memcpy(record, &id, sizeof(id));
            size_t take = size - at < bytes - 4 ? size - at : bytes - 4;
            memcpy(record + 4, data + at, take);
            at += take;
            WireWidths(record, id);
            FUZZ_CHECK(AccountCliMsgHandleForTest(record));
        }
        FUZZ_CHECK(AccountCliCheckForTest());
        TextFrameCleanup();
    }

    AccountCliReset();
    const AccountCliContext * context = AccountCliContextGet();
    FUZZ_CHECK(!context->features.Count() && !context->promotions.Count());
    FUZZ_CHECK(!context->staging.bits.Count() && !context->staging.pool.Count() && !context->staging.entries.Count());
    FUZZ_CHECK(AccountCliGetPendingPromotion() == ACCOUNT_PROMOTIONS);
    PropContextSet(nullptr);
    PropContextDestroy(props);
    return 0;
}
