// FuzzSeedsCharRecv: seeds of the character client's receive target: the streams of the character peer table (accounts, attributes, buffs, challenges, classes and players, coded texts, equipment, heroes, hints, hot keys, lists and the explored map) as they arrive on the game channel.
#include "FuzzSeeds.h"
#include "FuzzSeedsWire.h"
#include "FuzzUtil.h"

#include <initializer_list>
#include <string>

namespace {

// Player 12 controls agent 7; the stream's messages in order.
void RecvSeed (const char * name, std::initializer_list<std::string> messages) {
    std::string seed = std::string("\x0c\x80\x02", 3);
    for (const std::string & message : messages)
        seed += message;
    WriteSeed("CharCliRecvFuzz", name, seed.data(), seed.size());
}

} // namespace

void CharRecvSeeds () {
    RecvSeed("account", { CharWire(48).Text(u"Ann").U32(11).U32(12).U32(13).U32(14).U32(15).U32(16).Bytes(),
                          CharWire(49).Text(u"Bea").Bytes(),
                          CharWire(50).U32(21).U32(22).U32(23).U32(24).U32(25).U32(26).Bytes(),
                          CharWire(51).Text(u"Hello").Bytes(), CharWire(61).Text(u"Ask").Text(u"").U8(3).U32(77).Bytes() });
    // Two entries past the last whole run, then count 0.
    RecvSeed("attributes", { CharWire(55).U32(7).U8(9).U8(4).Bytes(),
                             CharWire(58).U32(7).List({ 1, 2, 3, 4, 5, 6, 7, 8 }).Bytes(),
                             CharWire(59).U32(7).U8(2).U8(3).U8(5).Bytes(), CharWire(56).U32(7).U8(13).Bytes(),
                             CharWire(57).U32(7).U8(6).Bytes(), CharWire(54).U32(7).U32(0).Bytes(),
                             CharWire(58).U32(7).List({}).Bytes() });
    RecvSeed("buffs", { CharWire(63).U32(8).U32(7).U16(44).U32(5).U32(900).Bytes(),
                        CharWire(65).U32(7).U32(8).U16(44).U32(5).U32(901).Bytes(),
                        CharWire(66).U32(7).U16(44).U32(5).U32(902).F32(2.5f).Bytes(),
                        CharWire(67).U32(7).U32(6).U32(902).F32(4.5f).Bytes(),
                        CharWire(64).U32(7).U32(900).Bytes(), CharWire(68).U32(7).U32(901).Bytes() });
    RecvSeed("challenges", { CharWire(73).U32(40).Pos(1, 2, 5).U16(6).U32(9).Text(u"Nm").Text(u"").Text(u"").U16(3)
                                 .Bytes(),
                             CharWire(80).U32(41).U32(4).Text(u"A").Text(u"B").Text(u"C").U16(1).Bytes(),
                             CharWire(76).U32(41).Text(u"One").Text(u"Two").Bytes(),
                             CharWire(84).U32(41).Text(u"Three").Bytes(),
                             CharWire(77).U32(41).Pos(7, 8, 2).U16(9).Bytes(),
                             CharWire(81).U32(40).Pos(3, 4, 1).U16(8).Bytes(),
                             CharWire(83).U32(41).Pos(5, 6, 2).U16(4).Bytes(), CharWire(75).List({ 0, 4 }).Bytes(),
                             CharWire(74).U32(41).Bytes(), CharWire(82).U32(40).Bytes(),
                             CharWire(78).U32(1).U32(2).U32(3).Bytes() });
    // 89's class words from an appearance of profession 5.
    RecvSeed("players", { CharWire(86).U32(3).U32(1).U32(2).U32(3).U32(4).U32(5).U8(6).U8(7).Text(u"").Bytes(),
                          CharWire(87).U32(3).List({ 31, 32, 33 }).Bytes(), CharWire(88).U32(12).Text(u"Kel").Bytes(),
                          CharWire(89).U32(12).U32(7).U32(0x00500003).U8(4).U32(66).U32(77).Text(u"Kel").Bytes(),
                          CharWire(60).U16(12).U32(3).U32(0).Bytes(), CharWire(113).U32(7).Bytes(),
                          CharWire(92).U32(7).U32(8).U32(3).Bytes(), CharWire(90).U32(12).Bytes(),
                          CharWire(62).U32(7).Bytes() });
    RecvSeed("coded", { CharWire(93).Text(u"\u0137").Bytes(), CharWire(97).U16(12).U8(4).Bytes(),
                        CharWire(93).Text(u"\u0137").Bytes(), CharWire(94).U16(0).U8(2).Bytes(),
                        CharWire(93).Text(u"\u0137").Bytes(), CharWire(95).U32(7).U8(4).Text(u"Bob").Bytes(),
                        CharWire(93).Text(u"\u0137").Bytes(), CharWire(96).U8(4).Text(u"Kel").Text(u"Tg").Bytes(),
                        CharWire(128).Text(u"\u0137").Bytes(), CharWire(129).U32(7).Bytes() });
    // A character of class 3 wearing what the equipment messages name.
    RecvSeed("equipment", { CharWire(86).U32(3).U32(1).U32(2).U32(3).U32(4).U32(5).U8(6).U8(7).Text(u"").Bytes(),
                            CharCreate(7, 1, 200, 200), CharWire(109).U32(7).U32(0).U32(12).Bytes(),
                            CharWire(110).U32(7).U32(21).U32(22).U32(23).U32(24).U32(25).U32(26).U32(27).U32(0)
                                .U32(0).Bytes(),
                            CharWire(111).U32(7).U32(6).U32(31).Bytes(), CharWire(111).U32(7).U32(9).U32(31).Bytes(),
                            CharWire(72).U32(7).U8(1).Bytes(),
                            CharWire(53).U32(7).F32(1.5f).F32(2.5f).Bytes() });
    RecvSeed("heroes", { CharWire(115).U16(30).U8(17).U8(1).U8(2).U32(300).U32(400).U8(5).U8(0).Bytes(),
                         CharWire(116).U16(31).U8(18).U8(1).U8(2).U32(300).U32(400).U8(5).U8(0).U32(1).U32(1).U32(2)
                             .U32(3).U32(4).U32(5).U32(6).U32(7).U32(8).U32(9).U32(10).Text(u"Kes").Bytes(),
                         CharWire(114).U16(30).U32(7).U32(61).U32(1).Bytes(), CharWire(98).U32(7).U32(2).Bytes(),
                         CharWire(99).U32(7).U32(8).Bytes(), CharWire(102).U32(7).Pos(1, 2, 6).Bytes(),
                         CharWire(118).U16(30).Bytes(), CharWire(119).U16(30).Bytes(),
                         CharWire(121).U16(30).U32(999).Bytes(), CharWire(117).U32(7).Bytes(),
                         CharWire(120).U8(3).U8(2).U16(30).U8(4).U32(500).U32(600).U8(1).U16(31).U8(5).U32(700)
                             .U32(800).U8(0).Bytes(),
                         CharWire(120).U8(3).U8(0).Bytes() });
    RecvSeed("hints", { CharWire(122).U32(5).Text(u"A").Text(u"B").Text(u"C").U32(2).U32(6).U32(7).U32(8).U32(9)
                            .Bytes(),
                        CharWire(122).U32(0x10000005).Text(u"A").Text(u"B").Text(u"C").U32(2).U32(6).U32(7).U32(8)
                            .U32(9).Bytes(),
                        CharWire(123).U32(5).Bytes(), CharWire(126).U8(2).Text(u"Talk").U32(3).U32(4).Bytes() });
    RecvSeed("hotkeys", { CharWire(100).U32(7).U8(2).U8(1).Bytes(), CharWire(101).U32(7).U8(5).Bytes(),
                           CharWire(104).U32(7).U16(55).U32(1).Bytes(), CharWire(105).U32(7).Bytes(),
                           CharWire(130).U32(7).U16(44).Bytes(), CharWire(131).U32(7).U8(2).U32(99).Bytes() });
    RecvSeed("lists", { CharWire(132).List({ 5, 6, 7 }).Bytes(), CharWire(132).List({ 8 }).Bytes(),
                        CharWire(133).U8(4).Bytes(), CharWire(134).U8(2).Bytes() });
    // A 32 by 32 map whose first row is explored, data past its buffer, a reveal.
    RecvSeed("map", { CharWire(139).U32(32).U32(32).U32(4).Bytes(), CharWire(138).List({ 0x1F00000A }).Bytes(),
                      CharWire(138).List({ 1, 2 }).Bytes(), CharWire(140).U32(1).U32(2).Bytes(),
                      CharWire(103).Pos(9, 10, 2).Bytes(), CharWire(106).U32(4660).Bytes() });
    RecvSeed("mannequins", { CharWire(135).U8(3).U32(77).U32(2).U32(1).U32(2).U32(3).U32(4).U32(5).U16(6).U16(7)
                                 .U16(8).U16(9).U16(10).U8(11).U8(12).U8(13).U8(14).U8(15).Bytes(),
                             CharWire(137).U8(3).F32(1).F32(2).F32(3).Vec(0, 1).Bytes(), CharWire(136).U8(3).Bytes() });
}
