// FuzzSeedsChar: seeds of the character client's message target: players, monster classes, class overrides, agent names and minions as they arrive on the game channel, beside the agents they name.
#include "FuzzSeeds.h"
#include "FuzzSeedsWire.h"
#include "FuzzUtil.h"

#include <string.h>
#include <string>

static void CharSeed (const char * name, unsigned char player, unsigned char split, unsigned char frame,
                      const std::string & stream) {
    std::string seed;
    seed += (char)player;
    seed += (char)split;
    seed += (char)frame;
    seed += stream;
    WriteSeed("CharCliMsgFuzz", name, seed.data(), seed.size());
}

void CharSeeds () {
    const std::string reset   = CharWire(31).U32(0).Bytes();
    const std::string monster = CharCreate(5, 1, 100, 100);
    const std::string hero    = CharCreate(6, 1, 200, 100);
    const std::string gadget  = CharCreate(7, 2, 300, 100);
    // 86 {class, value1..value5, value6 u8, value7 u8, name}: a reference to text 55 as its name.
    const std::string cls     = CharWire(86).U32(3).U32(1).U32(2).U32(0x64000000).U32(0x30).U32(5).U8(6).U8(7)
                                    .Text(u"\u0137").Bytes();
    const std::string bigCls  = CharWire(86).U32(70000).U32(1).U32(2).U32(3).U32(4).U32(5).U8(6).U8(7)
                                    .Text(u"").Bytes();
    const std::string badName = CharWire(86).U32(4).U32(1).U32(2).U32(3).U32(4).U32(5).U8(6).U8(7)
                                    .Text(u"\u0137\u0107").Bytes();
    const std::string comp    = CharWire(87).U32(3).U16(3).U32(70).U32(71).U32(72).Bytes();
    const std::string named   = CharWire(88).U32(2).Text(u"Bjorn").Bytes();
    const std::string zero    = CharWire(88).U32(0).Text(u"Ann").Bytes();
    const std::string hugeId  = CharWire(88).U32(0x10000001).Text(u"Huge").Bytes();
    const std::string manyId  = CharWire(88).U32(70000).Text(u"Many").Bytes();
    // 89 {player, agent, appearance, value u8, value2, value3, name}
    const std::string data    = CharWire(89).U32(1).U32(6).U32(0x00000300).U8(4).U32(0x800).U32(9)
                                    .Text(u"Valka [x]").Bytes();
    const std::string far     = CharWire(89).U32(3).U32(0x00100000).U32(0).U8(0).U32(0).U32(0).Text(u"Far").Bytes();
    const std::string remove  = CharWire(90).U32(1).Bytes();
    const std::string over    = CharWire(174).U32(5).U32(3).Bytes();
    const std::string clear   = CharWire(174).U32(5).U32(0).Bytes();
    const std::string notChar = CharWire(174).U32(7).U32(3).Bytes();
    const std::string nobody  = CharWire(174).U32(99).U32(3).Bytes();
    const std::string own     = CharWire(175).Text(u"Valka the Bold").Bytes();
    // 170 {agent, owner, class}; 155 {agent, name}; 62 {agent}
    const std::string minion  = CharWire(170).U32(5).U32(9).U32(0x20000003).Bytes();
    const std::string again   = CharWire(170).U32(5).U32(11).U32(0x20000004).Bytes();
    const std::string before  = CharWire(170).U32(2).U32(9).U32(0x20000003).Bytes();
    const std::string player  = CharWire(170).U32(8).U32(9).U32(0x30000001).Bytes();
    const std::string beyond  = CharWire(170).U32(0x00100000).U32(9).U32(0x20000003).Bytes();
    const std::string name5   = CharWire(155).U32(5).Text(u"\u0137").Bytes();
    const std::string rename5 = CharWire(155).U32(5).Text(u"\u0138").Bytes();
    const std::string broken5 = CharWire(155).U32(5).Text(u"\u0137\u0107").Bytes();
    const std::string nameFar = CharWire(155).U32(0x00100000).Text(u"\u0137").Bytes();
    const std::string gone5   = CharWire(62).U32(5).Bytes();
    CharSeed("minions", 0, 0x80, 2, reset + monster + minion + name5 + name5 + again + before + rename5 + gone5 +
                                        minion);
    CharSeed("minionsRefused", 0, 0x40, 0, player + beyond + broken5 + nameFar + name5);
    CharSeed("players", 1, 0x80, 2, reset + hero + named + zero + data + own + remove + data);
    CharSeed("classes", 0, 0x60, 1, cls + comp + bigCls + badName + cls);
    CharSeed("override", 0, 0x80, 4, reset + monster + gadget + cls + over + clear + notChar + nobody);
    CharSeed("refused", 3, 0x40, 0, hugeId + manyId + far + bigCls + own);
}
