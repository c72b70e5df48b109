// TradeCliMsgFuzz: the game server's trade messages as decoded records, with any field values, handed to the trade client's handlers between the player's requests and resets, and the session's state checked after each.
#include "FuzzUtil.h"

#include "Base/Rtl/Prop.h"
#include "Game/Trade/TradeCli.h"
#include "Game/Trade/TradeCliForTest.h"
#include "Game/Trade/TradeCliInt.h"
#include "Game/Trade/TradeCliMsg.h"

#include <string.h>

// The record size of each server message of the trade client.
static unsigned RecordBytes (u32 id) {
    switch (id) {
#define TRADE_RECORD(n) \
    case n:             \
        return sizeof(TradeCliRecvMsg##n);
        TRADE_RECORD(0) TRADE_RECORD(1) TRADE_RECORD(2) TRADE_RECORD(3) TRADE_RECORD(4)
        TRADE_RECORD(5) TRADE_RECORD(6) TRADE_RECORD(7) TRADE_RECORD(8) TRADE_RECORD(9)
#undef TRADE_RECORD
    default:
        return 0;
    }
}

// The largest record above (2 and 4).
#define TRADE_FUZZ_RECORD_BYTES 12

// Statuses and quantities arrive as 8 bits: the fuzzer's words are cut to
// their wire width, as the message layer would have.
static void WireWidths (u8 * record, u32 id) {
    u32 words[TRADE_FUZZ_RECORD_BYTES / 4];
    memcpy(words, record, sizeof(words));
    switch (id) {
    case 1: case 2: words[1] &= 0xFF; break;
    case 4: words[2] &= 0xFF; break;
    }
    memcpy(record, words, sizeof(words));
}

// Every request sent is checked against the client's table of what it sends.
static void OnSend (unsigned bytes, const void * record) {
    u32 id;
    FUZZ_CHECK(bytes >= sizeof(id));
    memcpy(&id, record, sizeof(id));
    FUZZ_CHECK(id <= 7);
}

// A word of the input at `at`, zeros past the end.
static u32 Word (const uint8_t * data, size_t size, size_t * at) {
    u32    word = 0;
    size_t take = size - *at < 4 ? size - *at : 4;
    memcpy(&word, data + *at, take);
    *at += take;
    return word;
}

// The input is a run of steps, each a selector byte and what follows. A
// selector below 0xE0 picks the message selector % 10, whose record after
// its id is taken from the next bytes (zeros past the end); 0xE0 to 0xE6 are
// the player's requests (add: item and quantity words follow, remove: an
// item word, gold: a word), 0xF0 the reset.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    static bool s_registered = [] {
        TradeCliRegister();
        return true;
    }();
    (void)s_registered;
    TradeCliSetSendForTest(OnSend);

    PropContext * props = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(props);
    size_t at = 0;
    while (at < size) {
        u8 selector = data[at++];
        if (selector >= 0xE0) {
            switch (selector) {
            case 0xE0: {
                u32 item = Word(data, size, &at);
                TradeCliAddItem(item, Word(data, size, &at));
                break;
            }
            case 0xE1: TradeCliRemoveItem(Word(data, size, &at)); break;
            case 0xE2: TradeCliOfferGold(Word(data, size, &at)); break;
            case 0xE3: TradeCliCancel(); break;
            case 0xE4: TradeCliSubmitOffer(); break;
            case 0xE5: TradeCliSendCommand4(); break;
            case 0xE6: TradeCliSendCommand6(); break;
            case 0xF0: TradeCliReset(); break;
            default: break;
            }
        }
        else {
            u32      id    = selector % 10;
            unsigned bytes = RecordBytes(id);
            FUZZ_CHECK(bytes && bytes <= TRADE_FUZZ_RECORD_BYTES);
            alignas(8) u8 record[TRADE_FUZZ_RECORD_BYTES] = {};
            memcpy(record, &id, sizeof(id));
            size_t take = size - at < bytes - 4 ? size - at : bytes - 4;
            memcpy(record + 4, data + at, take);
            at += take;
            WireWidths(record, id);
            FUZZ_CHECK(TradeCliMsgHandleForTest(record));
        }
        const TradeCliContext * context = TradeCliGetContext();
        FUZZ_CHECK(!(context->flags & ~(TRADE_FLAG_OPEN | TRADE_FLAG_GOLD | TRADE_FLAG_SUBMITTED)));
        FUZZ_CHECK(context->pending <= TRADE_PENDING_GOLD);
        FUZZ_CHECK(context->partner.entries.Count() <= TRADE_PARTNER_ENTRIES_MAX);
        for (const TradeOfferEntry & entry : context->own.entries)
            FUZZ_CHECK(entry.quantity <= TRADE_QUANTITY_MAX);
    }

    TradeCliReset();
    const TradeCliContext * context = TradeCliGetContext();
    FUZZ_CHECK(!context->flags && !context->pending && !context->own.entries.Count() && !context->partner.entries.Count());
    PropContextSet(nullptr);
    PropContextDestroy(props);
    TradeCliSetSendForTest(nullptr);
    return 0;
}
