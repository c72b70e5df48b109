// FuzzSeedsTrade: seeds of the trade message target: sessions opened both ways, items and gold offered, granted, refused and kept pending, the partner's offer filled and emptied, and the session ended by message and by answer, as decoded records and requests.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <initializer_list>
#include <string>

// One step: a selector (a server message's id, or a request's 0xE0 + n),
// then its words.
static std::string TradeStep (unsigned selector, std::initializer_list<unsigned> words) {
    std::string bytes(1, (char)selector);
    for (unsigned word : words) {
        for (unsigned i = 0; i < 4; ++i)
            bytes += (char)(word >> (8 * i));
    }
    return bytes;
}

static void TradeSeed (const char * name, const std::string & steps) {
    WriteSeed("TradeCliMsgFuzz", name, steps.data(), steps.size());
}

void TradeMsgSeeds () {
    const std::string open = TradeStep(0, { 42 });
    const std::string add  = TradeStep(0xE0, { 1001, 3 }) + TradeStep(1, { 0 });
    TradeSeed("items", open + add + TradeStep(0xE0, { 1002, 1 }) + TradeStep(1, { 1 }) + TradeStep(0xE1, { 1001 }) +
                           TradeStep(1, { 3 }) + TradeStep(1, { 0 }) + TradeStep(9, {}));
    TradeSeed("gold", TradeStep(5, { 43 }) + TradeStep(0xE2, { 500 }) + TradeStep(1, { 1 }) + TradeStep(0xE2, { 600 }) +
                          TradeStep(1, { 0 }) + TradeStep(0xE6, {}) + TradeStep(1, { 0 }) + TradeStep(2, { 0, 7 }));
    TradeSeed("submit", open + add + TradeStep(3, { 900 }) + TradeStep(4, { 2001, 5 }) + TradeStep(0xE4, {}) +
                            TradeStep(1, { 0 }) + TradeStep(0xE5, {}) + TradeStep(7, {}) + TradeStep(1, { 0 }) +
                            TradeStep(8, {}) + TradeStep(6, {}) + TradeStep(0xE3, {}) + TradeStep(1, { 2 }));
    // Past the cap of the partner's offer, then emptied.
    std::string flood = open;
    for (unsigned i = 0; i < 1030; ++i)
        flood += TradeStep(4, { 3000 + i, 1 });
    TradeSeed("partner-cap", flood + TradeStep(8, {}) + TradeStep(4, { 1, 1 }));
    TradeSeed("bad", open + TradeStep(2, { 1, 7 }) + TradeStep(1, { 4 }) + add + TradeStep(0xF0, {}) +
                         TradeStep(1, { 0 }));
}
