// FuzzSeedsAccountCli: seeds of the account message target: features, promotions set, updated and removed, unlocks added and listed out of order and installed, skills and ids, the reset and the windows' reads, as decoded records.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <initializer_list>
#include <string>

// One step: the message's selector, then the record's words after its id.
static std::string AccountStep (unsigned id, std::initializer_list<unsigned> words) {
    std::string bytes(1, (char)(id - 15));
    for (unsigned word : words) {
        for (unsigned i = 0; i < 4; ++i)
            bytes += (char)(word >> (8 * i));
    }
    return bytes;
}

// The windows' reads of an unlock and a feature.
static std::string AccountReads (unsigned unlock, unsigned feature) {
    const char bytes[] = { (char)0xF1, (char)unlock, (char)(unlock >> 8), (char)feature, (char)(feature >> 8) };
    return std::string(bytes, sizeof(bytes));
}

static void AccountSeed (const char * name, const std::string & steps) {
    WriteSeed("AccountCliMsgFuzz", name, steps.data(), steps.size());
}

void AccountCliMsgSeeds () {
    AccountSeed("features", AccountStep(15, { 9, 5, 7 }) + AccountStep(15, { 3, 5, 2 }) + AccountStep(15, { 9, 6, 1 }) +
                                AccountReads(0, 9) + AccountReads(0, 4) + std::string(1, (char)0xF0) +
                                AccountReads(0, 9));
    AccountSeed("promotions", AccountStep(20, { 3, 1000, 100 }) + AccountStep(20, { 4, 600, 9000 }) +
                                  AccountStep(21, { 3, 50 }) + AccountStep(21, { 3, 10 }) +
                                  AccountStep(20, { 5, 0xFFFFFFF0u, 0xFFFFFFF0u }) + AccountStep(19, { 3 }) +
                                  AccountStep(21, { 4, 20 }) + AccountStep(19, { 7 }) + std::string(1, (char)0xF0));
    AccountSeed("unlocks", AccountStep(25, { 5, 1, 2, 1, 2 }) + AccountStep(25, { 5, 0, 2, 3, 4 }) +
                               AccountStep(25, { 5, 1, 3, 7, 8, 9 }) + AccountStep(26, { 9, 2, 90, 91 }) +
                               AccountStep(26, { 2, 1, 20 }) + AccountStep(26, { 5, 3, 50, 51, 52 }) +
                               AccountReads(5, 0) + AccountStep(27, {}) + AccountReads(9, 0) +
                               AccountStep(17, { 9 }) + AccountStep(17, { 9 }) + AccountReads(9, 0));
    AccountSeed("skills", AccountStep(28, { 100, 0 }) + AccountStep(28, { 3435, 1 }) + AccountStep(18, { 100 }) +
                              AccountStep(29, { 3, 0x11, 0, 4 }) + AccountStep(29, { 0 }) +
                              AccountStep(23, { 200, 1, 2, 3, 0 }) + AccountStep(16, { 200 }) +
                              AccountStep(24, { 2, 1, 0x80000000u }) + AccountStep(22, { 'H', 'i' }));
}
