// FuzzSeedsComm: seeds of the communication client's message target: the server's requests for kept chat lines as
// they arrive on the game channel.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <string>

// Message 262 as the server writes it: the u16 id, then the u32 slot index, little-endian.
static std::string CommAsk (unsigned slot) {
    std::string    bytes;
    const unsigned id = 262;
    for (unsigned i = 0; i < 2; ++i)
        bytes += (char)(id >> (8 * i));
    for (unsigned i = 0; i < 4; ++i)
        bytes += (char)(slot >> (8 * i));
    return bytes;
}

static void CommSeed (const char * name, unsigned char split, unsigned char lines, const std::string & stream) {
    std::string seed;
    seed += (char)split;
    seed += (char)lines;
    seed += stream;
    WriteSeed("CommCliMsgFuzz", name, seed.data(), seed.size());
}

void CommSeeds () {
    CommSeed("wrapped", 0x80, 40, CommAsk(0) + CommAsk(7) + CommAsk(15) + CommAsk(8));
    CommSeed("partial", 0x40, 3, CommAsk(2) + CommAsk(3) + CommAsk(0));
    CommSeed("refused", 0x80, 20, CommAsk(16) + CommAsk(0xFFFFFFFF) + CommAsk(4));
    CommSeed("cleared", 0x20, 0x80 | 12, CommAsk(0) + CommAsk(11));
}
