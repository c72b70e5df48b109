// FuzzSeedsParty: seeds of the party message target: a party built and named the own party, members, heroes and henchmen coming and going, invitations, battles, choices, state changes and answers, as decoded records.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include <initializer_list>
#include <string>

// One step: the message's selector, then the record's words after its id.
static std::string PartyStep (unsigned id, std::initializer_list<unsigned> words) {
    std::string bytes(1, (char)(id - 434));
    for (unsigned word : words) {
        for (unsigned i = 0; i < 4; ++i)
            bytes += (char)(word >> (8 * i));
    }
    return bytes;
}

// A record whose text field follows the words: the text's units, zero-padded to its capacity.
static std::string PartyTextStep (unsigned id, std::initializer_list<unsigned> words, const char * text, unsigned chars) {
    std::string bytes = PartyStep(id, words);
    for (unsigned i = 0; i < chars; ++i) {
        unsigned unit = i < std::char_traits<char>::length(text) ? (unsigned char)text[i] : 0;
        bytes += (char)unit;
        bytes += (char)(unit >> 8);
    }
    return bytes;
}

// A report of the character client: selector 0xF0 + kind, two u16 words.
static std::string PartyReport (unsigned kind, unsigned a, unsigned b) {
    std::string bytes(1, (char)(0xF0 + kind));
    bytes += (char)a;
    bytes += (char)(a >> 8);
    bytes += (char)b;
    bytes += (char)(b >> 8);
    return bytes;
}

static void PartySeed (const char * name, const std::string & steps) {
    WriteSeed("PartyCliMsgFuzz", name, steps.data(), steps.size());
}

void PartyMsgSeeds () {
    const std::string own = PartyStep(466, { 6 }) + PartyStep(459, { 6, 31, 3 }) + PartyStep(459, { 6, 32, 0 }) +
                            PartyStep(450, { 6, 31, 700, 1, 0 }) + PartyStep(467, { 6 }) + PartyStep(434, { 6, 1 });
    PartySeed("members", own + PartyStep(459, { 0, 33, 1 }) + PartyReport(2, 31, 900) + PartyReport(2, 33, 901) +
                             PartyStep(464, { 0, 31 }) + PartyReport(2, 33, 0) + PartyStep(465, { 0, 32, 1 }) +
                             PartyStep(451, { 0, 31, 700 }) + PartyReport(0, 6, 44) + PartyReport(1, 6, 44));
    PartySeed("henchmen", own + PartyTextStep(447, { 6, 40 }, "Kes", 20) + PartyStep(448, { 0, 40 }) +
                              PartyTextStep(447, { 0, 41 }, "Mhenlo", 20) + PartyStep(449, { 0 }) +
                              PartyStep(475, { 0, 4 }));
    PartySeed("invites", PartyStep(466, { 7 }) + PartyStep(467, { 7 }) + PartyReport(0, 8, 50) +
                             PartyStep(452, { 7 }) + PartyStep(453, { 8 }) + PartyStep(454, { 7 }) +
                             PartyStep(453, { 7 }) + PartyStep(456, { 7 }) + PartyStep(455, { 8 }) +
                             PartyStep(452, { 8 }) + PartyStep(457, { 8 }));
    PartySeed("battles", PartyTextStep(435, { 3, 1 }, "Fort", 32) +
                             PartyStep(437, { 4, 6 }) + PartyStep(439, { 3 }) + PartyStep(441, {}) +
                             PartyStep(442, {}) + PartyStep(436, {}) + PartyStep(438, {}));
    PartySeed("state", PartyStep(440, { 2 }) + PartyStep(444, { 80 }) + PartyStep(470, { 81 }) +
                           PartyTextStep(473, { 1, 1 }, "go", 122) + PartyTextStep(473, { 2, 0 }, "", 122) +
                           PartyTextStep(473, { 0, 0 }, "", 122) + PartyStep(445, { 1 }) + PartyStep(446, { 1 }) +
                           PartyStep(469, {}) + PartyStep(472, {}) + PartyStep(483, { 3 }) + PartyStep(485, { 7 }) +
                           PartyStep(486, { 8 }) + PartyTextStep(443, { 1, 1 }, "n", 122));
    PartySeed("choices", PartyStep(471, { 2, 0x00040005, 0, 0, 0, 0, 0, 0, 0, 1, 7, 8, 9 }) + PartyStep(471, {}));
}
