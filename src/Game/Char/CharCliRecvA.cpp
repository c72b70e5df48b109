// CharCliRecvA: the character client's handlers of the game server's messages 48 to 140 (accounts, players, attributes, buffs, challenges, classes, coded texts, companions, equipment, heroes, hints, dialogs of agents, the explored map).
#include "Game/Char/CharCliMsg.h"

#include "Base/Rtl/Log.h"
#include "Game/Char/CharCliAttrib.h"
#include "Game/Char/CharCliHero.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliList.h"
#include "Game/Char/CharCliMap.h"
#include "Game/Char/CharCliMorale.h"
#include "Game/Char/CharCliQuest.h"
#include "Game/Char/CharCliStat.h"
#include "Game/Char/CharCliText.h"
#include "Game/Char/CharData.h"
#include "Net/Msg/Msg.h"

#include <string.h>

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv48[] = { 48, 0x2017, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv49[] = { 49, 0x2017 };
static const u32 s_recv50[] = { 50, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv51[] = { 51, 0x4017 };
static const u32 s_recv52[] = { 52, 0x204, 0x10 };
static const u32 s_recv53[] = { 53, 0x10, 0x404, 0x404 };
static const u32 s_recv54[] = { 54, 0x10, 0x404 };
static const u32 s_recv55[] = { 55, 0x10, 0x104, 0x104 };
static const u32 s_recv56[] = { 56, 0x10, 0x104 };
static const u32 s_recv57[] = { 57, 0x10, 0x104 };
static const u32 s_recv58[] = { 58, 0x10, 0x302b, 0x6 };
static const u32 s_recv59[] = { 59, 0x10, 0x104, 0x104, 0x104 };
static const u32 s_recv60[] = { 60, 0x204, 0x404, 0x404 };
static const u32 s_recv61[] = { 61, 0x817, 0x8017, 0x104, 0x404 };
static const u32 s_recv62[] = { 62, 0x10 };
static const u32 s_recv63[] = { 63, 0x10, 0x10, 0x204, 0x404, 0x404 };
static const u32 s_recv64[] = { 64, 0x10, 0x404 };
static const u32 s_recv65[] = { 65, 0x10, 0x10, 0x204, 0x404, 0x404 };
static const u32 s_recv66[] = { 66, 0x10, 0x204, 0x404, 0x404, 0x404 };
static const u32 s_recv67[] = { 67, 0x10, 0x404, 0x404, 0x404 };
static const u32 s_recv68[] = { 68, 0x10, 0x404 };
static const u32 s_recv69[] = { 69, 0x404, 0x404 };
static const u32 s_recv70[] = { 70, 0x404, 0x404, 0x10 };
static const u32 s_recv71[] = { 71, 0x404, 0x404, 0x12, 0x204 };
static const u32 s_recv72[] = { 72, 0x10, 0x104 };
static const u32 s_recv73[] = { 73, 0x404, 0x12, 0x204, 0x204, 0x404, 0x817, 0x817, 0x817, 0x204 };
static const u32 s_recv74[] = { 74, 0x404 };
static const u32 s_recv75[] = { 75, 0x402b, 0x6 };
static const u32 s_recv76[] = { 76, 0x404, 0x8017, 0x8017 };
static const u32 s_recv77[] = { 77, 0x404, 0x12, 0x204, 0x204 };
static const u32 s_recv78[] = { 78, 0x404, 0x404, 0x404 };
static const u32 s_recv80[] = { 80, 0x404, 0x404, 0x817, 0x817, 0x817, 0x204 };
static const u32 s_recv81[] = { 81, 0x404, 0x12, 0x204, 0x204 };
static const u32 s_recv82[] = { 82, 0x404 };
static const u32 s_recv83[] = { 83, 0x404, 0x12, 0x204, 0x204 };
static const u32 s_recv84[] = { 84, 0x404, 0x8017 };
static const u32 s_recv86[] = { 86, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x104, 0x104, 0x817 };
static const u32 s_recv87[] = { 87, 0x404, 0x82b, 0x6 };
static const u32 s_recv88[] = { 88, 0x404, 0x2017 };
static const u32 s_recv89[] = { 89, 0x404, 0x10, 0x404, 0x104, 0x404, 0x404, 0x2017 };
static const u32 s_recv90[] = { 90, 0x404 };
static const u32 s_recv91[] = { 91, 0x404 };
static const u32 s_recv92[] = { 92, 0x10, 0x10, 0x404 };
static const u32 s_recv93[] = { 93, 0x7a17 };
static const u32 s_recv94[] = { 94, 0x204, 0x104 };
static const u32 s_recv95[] = { 95, 0x10, 0x104, 0x817 };
static const u32 s_recv96[] = { 96, 0x104, 0x2017, 0x617 };
static const u32 s_recv97[] = { 97, 0x204, 0x104 };
static const u32 s_recv98[] = { 98, 0x10, 0x404 };
static const u32 s_recv99[] = { 99, 0x10, 0x10 };
static const u32 s_recv100[] = { 100, 0x10, 0x104, 0x104 };
static const u32 s_recv101[] = { 101, 0x10, 0x104 };
static const u32 s_recv102[] = { 102, 0x10, 0x12, 0x204 };
static const u32 s_recv103[] = { 103, 0x12, 0x204 };
static const u32 s_recv104[] = { 104, 0x10, 0x204, 0x404 };
static const u32 s_recv105[] = { 105, 0x10 };
static const u32 s_recv106[] = { 106, 0x404 };
static const u32 s_recv107[] = { 107, 0x104, 0x404 };
static const u32 s_recv108[] = { 108, 0x404, 0x404, 0x404 };
static const u32 s_recv109[] = { 109, 0x10, 0x404, 0x404 };
static const u32 s_recv110[] = { 110, 0x10, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv111[] = { 111, 0x10, 0x404, 0x404 };
static const u32 s_recv112[] = { 112, 0x104 };
static const u32 s_recv113[] = { 113, 0x10 };
static const u32 s_recv114[] = { 114, 0x204, 0x10, 0x404, 0x404 };
static const u32 s_recv115[] = { 115, 0x204, 0x104, 0x104, 0x104, 0x404, 0x404, 0x104, 0x104 };
static const u32 s_recv116[] = {
    116, 0x204, 0x104, 0x104, 0x104, 0x404, 0x404, 0x104, 0x104, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404,
    0x404, 0x404, 0x404, 0x404, 0x2017,
};
static const u32 s_recv117[] = { 117, 0x10 };
static const u32 s_recv118[] = { 118, 0x204 };
static const u32 s_recv119[] = { 119, 0x204 };
static const u32 s_recv120[] = { 120, 0x104, 0x200c, 0x204, 0x104, 0x404, 0x404, 0x104 };
static const u32 s_recv121[] = { 121, 0x204, 0x404 };
static const u32 s_recv122[] = { 122, 0x404, 0x817, 0x817, 0x817, 0x404, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv123[] = { 123, 0x404 };
static const u32 s_recv124[] = { 124, 0x404 };
static const u32 s_recv125[] = { 125, 0x404 };
static const u32 s_recv126[] = { 126, 0x104, 0x8017, 0x404, 0x404 };
static const u32 s_recv128[] = { 128, 0x7a17 };
static const u32 s_recv129[] = { 129, 0x10 };
static const u32 s_recv130[] = { 130, 0x10, 0x204 };
static const u32 s_recv131[] = { 131, 0x10, 0x104, 0x404 };
static const u32 s_recv132[] = { 132, 0x102b, 0x6 };
static const u32 s_recv133[] = { 133, 0x104 };
static const u32 s_recv134[] = { 134, 0x104 };
static const u32 s_recv135[] = {
    135, 0x104, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x204, 0x204, 0x204, 0x204, 0x204, 0x104, 0x104,
    0x104, 0x104, 0x104,
};
static const u32 s_recv136[] = { 136, 0x104 };
static const u32 s_recv137[] = { 137, 0x104, 0x3, 0x12 };
static const u32 s_recv138[] = { 138, 0x402b, 0x6 };
static const u32 s_recv139[] = { 139, 0x404, 0x404, 0x404 };
static const u32 s_recv140[] = { 140, 0x404, 0x404 };

//============================================================================
// Handlers
//
// Each takes the record of its message (CharCliRecvMsg<id>) and returns
// true to keep the connection reading.
//============================================================================
// A list's count beyond the entries its record holds would read past the
// record; the channel's definition never lets one through, so a record that
// has one did not come from the channel.
static bool CountFits (const char * op, u32 count, u32 capacity) {
    if (count <= capacity)
        return true;
    LogPrint(LOG_ERROR, "%s: %u entries, the record holds %u, the message is dropped", op, count, capacity);
    return false;
}

static bool Recv48 (const void * record, void * userContext) {
    const CharCliRecvMsg48 * msg = (const CharCliRecvMsg48 *)record;
    const u32 values[CHAR_ACCOUNT_NAME_VALUES] = { msg->f2, msg->f3, msg->f4, msg->f5, msg->f6, msg->f7 };
    CharCliOnAccountNameData(msg->f1, arrsize(msg->f1), values);
    return true;
}
static bool Recv49 (const void * record, void * userContext) {
    const CharCliRecvMsg49 * msg = (const CharCliRecvMsg49 *)record;
    CharCliOnAccountName(msg->f1, arrsize(msg->f1));
    return true;
}
static bool Recv50 (const void * record, void * userContext) {
    const CharCliRecvMsg50 * msg = (const CharCliRecvMsg50 *)record;
    const u32 values[CHAR_ACCOUNT_NAME_VALUES] = { msg->f1, msg->f2, msg->f3, msg->f4, msg->f5, msg->f6 };
    CharCliOnAccountNameValues(values);
    return true;
}
static bool Recv51 (const void * record, void * userContext) {
    const CharCliRecvMsg51 * msg = (const CharCliRecvMsg51 *)record;
    CharCliOnAccountText(msg->f1, arrsize(msg->f1));
    return true;
}
static bool Recv52 (const void * record, void * userContext) {
    const CharCliRecvMsg52 * msg = (const CharCliRecvMsg52 *)record;
    CharCliOnPartyValue(msg->f1, msg->f2);
    return true;
}
static bool Recv53 (const void * record, void * userContext) {
    const CharCliRecvMsg53 * msg = (const CharCliRecvMsg53 *)record;
    CharCliOnAttackTiming(msg->f1, CharCliSlotFloat(msg->f2), CharCliSlotFloat(msg->f3));
    return true;
}
static bool Recv54 (const void * record, void * userContext) {
    const CharCliRecvMsg54 * msg = (const CharCliRecvMsg54 *)record;
    CharCliOnAttribAck(msg->f1, msg->f2);
    return true;
}
static bool Recv55 (const void * record, void * userContext) {
    const CharCliRecvMsg55 * msg = (const CharCliRecvMsg55 *)record;
    CharCliOnAttribCreate(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv56 (const void * record, void * userContext) {
    const CharCliRecvMsg56 * msg = (const CharCliRecvMsg56 *)record;
    CharCliOnAttribPoints(msg->f1, msg->f2);
    return true;
}
static bool Recv57 (const void * record, void * userContext) {
    const CharCliRecvMsg57 * msg = (const CharCliRecvMsg57 *)record;
    CharCliOnAttribSecondCounter(msg->f1, msg->f2);
    return true;
}
static bool Recv58 (const void * record, void * userContext) {
    const CharCliRecvMsg58 * msg = (const CharCliRecvMsg58 *)record;
    if (!CountFits("CharCliRecv58", msg->f2, arrsize(msg->f3)))
        return true;
    // Three runs of equal length: ids, base values, values; one or two
    // entries past the last whole run belong to none.
    u32 n = msg->f2 / 3;
    CharCliOnAttribList(msg->f1, n, msg->f3, msg->f3 + n, msg->f3 + 2 * n);
    return true;
}
static bool Recv59 (const void * record, void * userContext) {
    const CharCliRecvMsg59 * msg = (const CharCliRecvMsg59 *)record;
    CharCliOnAttribSet(msg->f1, msg->f2, msg->f3, msg->f4);
    return true;
}
static bool Recv60 (const void * record, void * userContext) {
    const CharCliRecvMsg60 * msg = (const CharCliRecvMsg60 *)record;
    CharCliOnPlayerFlags(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv61 (const void * record, void * userContext) {
    const CharCliRecvMsg61 * msg = (const CharCliRecvMsg61 *)record;
    CharCliOnPrompt(msg->f1, arrsize(msg->f1), msg->f2, arrsize(msg->f2), msg->f3, msg->f4);
    return true;
}
static bool Recv62 (const void * record, void * userContext) {
    const CharCliRecvMsg62 * msg = (const CharCliRecvMsg62 *)record;
    CharCliOnAgentRemove(msg->f1);
    return true;
}
static bool Recv63 (const void * record, void * userContext) {
    const CharCliRecvMsg63 * msg = (const CharCliRecvMsg63 *)record;
    CharCliOnBuffSourceAdd(msg->f1, msg->f2, msg->f3, msg->f4, msg->f5);
    return true;
}
static bool Recv64 (const void * record, void * userContext) {
    const CharCliRecvMsg64 * msg = (const CharCliRecvMsg64 *)record;
    CharCliOnBuffSourceRemove(msg->f1, msg->f2);
    return true;
}
static bool Recv65 (const void * record, void * userContext) {
    const CharCliRecvMsg65 * msg = (const CharCliRecvMsg65 *)record;
    CharCliOnBuffTargetAdd(msg->f1, msg->f2, msg->f3, msg->f4, msg->f5);
    return true;
}
static bool Recv66 (const void * record, void * userContext) {
    const CharCliRecvMsg66 * msg = (const CharCliRecvMsg66 *)record;
    CharCliOnBuffTargetAddTimed(msg->f1, msg->f2, msg->f3, msg->f4, CharCliSlotFloat(msg->f5));
    return true;
}
static bool Recv67 (const void * record, void * userContext) {
    const CharCliRecvMsg67 * msg = (const CharCliRecvMsg67 *)record;
    CharCliOnBuffTargetExtend(msg->f1, msg->f2, msg->f3, CharCliSlotFloat(msg->f4));
    return true;
}
static bool Recv68 (const void * record, void * userContext) {
    const CharCliRecvMsg68 * msg = (const CharCliRecvMsg68 *)record;
    CharCliOnBuffTargetRemove(msg->f1, msg->f2);
    return true;
}
static bool Recv69 (const void * record, void * userContext) {
    const CharCliRecvMsg69 * msg = (const CharCliRecvMsg69 *)record;
    CharCliOnCinematicPoint(CharCliSlotFloat(msg->f1), CharCliSlotFloat(msg->f2));
    return true;
}
static bool Recv70 (const void * record, void * userContext) {
    const CharCliRecvMsg70 * msg = (const CharCliRecvMsg70 *)record;
    CharCliOnAgentPoint(CharCliSlotFloat(msg->f1), CharCliSlotFloat(msg->f2), msg->f3);
    return true;
}
static bool Recv71 (const void * record, void * userContext) {
    const CharCliRecvMsg71 * msg = (const CharCliRecvMsg71 *)record;
    CharCliOnPositionPoint(msg->f1, CharCliSlotFloat(msg->f2), CharCliSlotPoint(msg->f3, msg->f4));
    return true;
}
static bool Recv72 (const void * record, void * userContext) {
    const CharCliRecvMsg72 * msg = (const CharCliRecvMsg72 *)record;
    CharCliOnAgentShown(msg->f1, msg->f2 != 0);
    return true;
}
static bool Recv73 (const void * record, void * userContext) {
    const CharCliRecvMsg73 * msg = (const CharCliRecvMsg73 *)record;
    CharCliOnChallengeSet(msg->f1, CharCliSlotPoint(msg->f2, msg->f3), msg->f4, msg->f5, msg->f6, arrsize(msg->f6), msg->f7,
                          arrsize(msg->f7), msg->f8, arrsize(msg->f8), msg->f9);
    return true;
}
static bool Recv74 (const void * record, void * userContext) {
    CharCliOnChallengeComplete(((const CharCliRecvMsg74 *)record)->f1);
    return true;
}
static bool Recv75 (const void * record, void * userContext) {
    const CharCliRecvMsg75 * msg = (const CharCliRecvMsg75 *)record;
    // The operation refuses more words than the record holds.
    static_assert(arrsize(msg->f2) == CHAR_CHALLENGE_BIT_WORDS_MAX);
    CharCliOnChallengeCompleteBits(msg->f1, msg->f2);
    return true;
}
static bool Recv76 (const void * record, void * userContext) {
    const CharCliRecvMsg76 * msg = (const CharCliRecvMsg76 *)record;
    CharCliOnChallengeDesc(msg->f1, msg->f2, arrsize(msg->f2), msg->f3, arrsize(msg->f3));
    return true;
}
static bool Recv77 (const void * record, void * userContext) {
    const CharCliRecvMsg77 * msg = (const CharCliRecvMsg77 *)record;
    CharCliOnChallengeMarker(msg->f1, CharCliSlotPoint(msg->f2, msg->f3), msg->f4);
    return true;
}
static bool Recv78 (const void * record, void * userContext) {
    const CharCliRecvMsg78 * msg = (const CharCliRecvMsg78 *)record;
    CharCliOnChallengeResult(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv80 (const void * record, void * userContext) {
    const CharCliRecvMsg80 * msg = (const CharCliRecvMsg80 *)record;
    CharCliOnChallengeAdd(msg->f1, msg->f2, msg->f3, arrsize(msg->f3), msg->f4, arrsize(msg->f4), msg->f5,
                          arrsize(msg->f5), msg->f6);
    return true;
}
static bool Recv81 (const void * record, void * userContext) {
    const CharCliRecvMsg81 * msg = (const CharCliRecvMsg81 *)record;
    CharCliOnChallengePosition(msg->f1, CharCliSlotPoint(msg->f2, msg->f3), msg->f4);
    return true;
}
static bool Recv82 (const void * record, void * userContext) {
    CharCliOnChallengeRemove(((const CharCliRecvMsg82 *)record)->f1);
    return true;
}
static bool Recv83 (const void * record, void * userContext) {
    const CharCliRecvMsg83 * msg = (const CharCliRecvMsg83 *)record;
    CharCliOnChallengeSetCurrent(msg->f1, CharCliSlotPoint(msg->f2, msg->f3), msg->f4);
    return true;
}
static bool Recv84 (const void * record, void * userContext) {
    const CharCliRecvMsg84 * msg = (const CharCliRecvMsg84 *)record;
    CharCliOnChallengeText(msg->f1, msg->f2, arrsize(msg->f2));
    return true;
}
static bool Recv86 (const void * record, void * userContext) {
    const CharCliRecvMsg86 * msg = (const CharCliRecvMsg86 *)record;
    const u32 words[CHAR_CLASS_WORDS] = { msg->f2, msg->f3, msg->f4, msg->f5, msg->f6, msg->f7, 0, msg->f8 };
    CharCliOnMonsterClass(msg->f1, words, msg->f9, arrsize(msg->f9));
    return true;
}
static bool Recv87 (const void * record, void * userContext) {
    const CharCliRecvMsg87 * msg = (const CharCliRecvMsg87 *)record;
    // The channel's definition bounds the count; the operation refuses one beyond it.
    static_assert(arrsize(msg->f3) == MONSTER_COMPOSITE_MAX_DWORDS);
    u32 ids[MONSTER_COMPOSITE_MAX_DWORDS] = {};
    memcpy(ids, msg->f3, (msg->f2 <= arrsize(ids) ? msg->f2 : 0) * sizeof(u32));
    CharCliOnMonsterComposite(msg->f1, msg->f2, ids);
    return true;
}
static bool Recv88 (const void * record, void * userContext) {
    const CharCliRecvMsg88 * msg = (const CharCliRecvMsg88 *)record;
    CharCliOnPlayerName(msg->f1, msg->f2, arrsize(msg->f2));
    return true;
}
static bool Recv89 (const void * record, void * userContext) {
    const CharCliRecvMsg89 * msg = (const CharCliRecvMsg89 *)record;
    // {0, 0, 0, appearance, value2, profession, value, 0}; value3 is not the client's.
    u32 profession = CharDataAppearanceGet(CHAR_APPEARANCE_PROFESSION, msg->f3);
    const u32 words[CHAR_CLASS_WORDS] = { 0, 0, 0, msg->f3, msg->f5, profession, msg->f4, 0 };
    CharCliOnPlayerData(msg->f1, msg->f2, words, msg->f7, arrsize(msg->f7));
    return true;
}
static bool Recv90 (const void * record, void * userContext) {
    CharCliOnPlayerRemove(((const CharCliRecvMsg90 *)record)->f1);
    return true;
}
static bool Recv91 (const void * record, void * userContext) {
    CharCliOnClientFlags(((const CharCliRecvMsg91 *)record)->f1);
    return true;
}
static bool Recv92 (const void * record, void * userContext) {
    const CharCliRecvMsg92 * msg = (const CharCliRecvMsg92 *)record;
    CharCliOnEffectEnd(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv93 (const void * record, void * userContext) {
    const CharCliRecvMsg93 * msg = (const CharCliRecvMsg93 *)record;
    CharCliOnCodedTextFragment(msg->f1, arrsize(msg->f1));
    return true;
}
static bool Recv94 (const void * record, void * userContext) {
    const CharCliRecvMsg94 * msg = (const CharCliRecvMsg94 *)record;
    CharCliOnChatMessage(msg->f1, msg->f2);
    return true;
}
static bool Recv95 (const void * record, void * userContext) {
    const CharCliRecvMsg95 * msg = (const CharCliRecvMsg95 *)record;
    CharCliOnAgentMessage(msg->f1, msg->f3, arrsize(msg->f3), msg->f2);
    return true;
}
static bool Recv96 (const void * record, void * userContext) {
    const CharCliRecvMsg96 * msg = (const CharCliRecvMsg96 *)record;
    CharCliOnNamedMessage(msg->f1, msg->f2, arrsize(msg->f2), msg->f3, arrsize(msg->f3));
    return true;
}
static bool Recv97 (const void * record, void * userContext) {
    const CharCliRecvMsg97 * msg = (const CharCliRecvMsg97 *)record;
    CharCliOnPlayerMessage(msg->f1, msg->f2);
    return true;
}
static bool Recv98 (const void * record, void * userContext) {
    const CharCliRecvMsg98 * msg = (const CharCliRecvMsg98 *)record;
    CharCliOnCompanionMode(msg->f1, msg->f2);
    return true;
}
static bool Recv99 (const void * record, void * userContext) {
    const CharCliRecvMsg99 * msg = (const CharCliRecvMsg99 *)record;
    CharCliOnCompanionTarget(msg->f1, msg->f2);
    return true;
}
static bool Recv100 (const void * record, void * userContext) {
    const CharCliRecvMsg100 * msg = (const CharCliRecvMsg100 *)record;
    CharCliOnSkillHotKeyFlag(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv101 (const void * record, void * userContext) {
    const CharCliRecvMsg101 * msg = (const CharCliRecvMsg101 *)record;
    CharCliOnSkillHotKeyFlags(msg->f1, msg->f2);
    return true;
}
static bool Recv102 (const void * record, void * userContext) {
    const CharCliRecvMsg102 * msg = (const CharCliRecvMsg102 *)record;
    CharCliOnHeroMoveToPoint(msg->f1, CharCliSlotPoint(msg->f2, msg->f3));
    return true;
}
static bool Recv103 (const void * record, void * userContext) {
    const CharCliRecvMsg103 * msg = (const CharCliRecvMsg103 *)record;
    CharCliOnMapPosition(CharCliSlotPoint(msg->f1, msg->f2));
    return true;
}
static bool Recv104 (const void * record, void * userContext) {
    const CharCliRecvMsg104 * msg = (const CharCliRecvMsg104 *)record;
    CharCliOnSkillActivate(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv105 (const void * record, void * userContext) {
    CharCliOnSkillActivateEnd(((const CharCliRecvMsg105 *)record)->f1);
    return true;
}
static bool Recv106 (const void * record, void * userContext) {
    CharCliOnFileNeeded(((const CharCliRecvMsg106 *)record)->f1);
    return true;
}
static bool Recv107 (const void * record, void * userContext) {
    const CharCliRecvMsg107 * msg = (const CharCliRecvMsg107 *)record;
    CharCliOnProgressValue(msg->f1, msg->f2);
    return true;
}
static bool Recv108 (const void * record, void * userContext) {
    const CharCliRecvMsg108 * msg = (const CharCliRecvMsg108 *)record;
    CharCliOnQuestReward(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv109 (const void * record, void * userContext) {
    const CharCliRecvMsg109 * msg = (const CharCliRecvMsg109 *)record;
    const u32 items[2] = { msg->f2, msg->f3 };
    CharCliOnEquipMain(msg->f1, items);
    return true;
}
static bool Recv110 (const void * record, void * userContext) {
    const CharCliRecvMsg110 * msg = (const CharCliRecvMsg110 *)record;
    const u32 items[9] = { msg->f2, msg->f3, msg->f4, msg->f5, msg->f6, msg->f7, msg->f8, msg->f9, msg->f10 };
    CharCliOnEquipAll(msg->f1, items);
    return true;
}
static bool Recv111 (const void * record, void * userContext) {
    const CharCliRecvMsg111 * msg = (const CharCliRecvMsg111 *)record;
    CharCliOnEquipProp(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv112 (const void * record, void * userContext) {
    CharCliOnPartySize(((const CharCliRecvMsg112 *)record)->f1);
    return true;
}
static bool Recv113 (const void * record, void * userContext) {
    CharCliOnAvailableAdd(((const CharCliRecvMsg113 *)record)->f1);
    return true;
}
static bool Recv114 (const void * record, void * userContext) {
    const CharCliRecvMsg114 * msg = (const CharCliRecvMsg114 *)record;
    CharCliOnHeroActivate(msg->f1, msg->f2, msg->f3, msg->f4);
    return true;
}
static bool Recv115 (const void * record, void * userContext) {
    const CharCliRecvMsg115 * msg = (const CharCliRecvMsg115 *)record;
    // The short form: no custom look, no name.
    CharCliOnHeroData(msg->f1, msg->f2, msg->f3, msg->f4, msg->f5, msg->f6, msg->f7, msg->f8, 0, nullptr, nullptr,
                      nullptr, 0);
    return true;
}
static bool Recv116 (const void * record, void * userContext) {
    const CharCliRecvMsg116 * msg = (const CharCliRecvMsg116 *)record;
    const u32 look[CHAR_HERO_LOOK_SLOTS]       = { msg->f10, msg->f11, msg->f12, msg->f13, msg->f14 };
    const u32 lookValues[CHAR_HERO_LOOK_SLOTS] = { msg->f15, msg->f16, msg->f17, msg->f18, msg->f19 };
    CharCliOnHeroData(msg->f1, msg->f2, msg->f3, msg->f4, msg->f5, msg->f6, msg->f7, msg->f8, msg->f9, look,
                      lookValues, msg->f20, arrsize(msg->f20));
    return true;
}
static bool Recv117 (const void * record, void * userContext) {
    CharCliOnHeroDeactivate(((const CharCliRecvMsg117 *)record)->f1);
    return true;
}
static bool Recv118 (const void * record, void * userContext) {
    CharCliOnHeroDisable(((const CharCliRecvMsg118 *)record)->f1);
    return true;
}
static bool Recv119 (const void * record, void * userContext) {
    CharCliOnHeroEnable(((const CharCliRecvMsg119 *)record)->f1);
    return true;
}
static bool Recv120 (const void * record, void * userContext) {
    const CharCliRecvMsg120 * msg = (const CharCliRecvMsg120 *)record;
    static_assert(arrsize(msg->items) == CHAR_HERO_UNLOCK_MAX);
    // Heroes offered, not held: only the words the window shows are filled.
    // The operation refuses a count beyond the record, so none is read.
    CharCliHeroData heroes[CHAR_HERO_UNLOCK_MAX];
    memset(heroes, 0, sizeof(heroes));
    u32 count = msg->f2;
    for (u32 i = 0; i < count && i < arrsize(heroes); ++i) {
        const CharCliRecvMsg120::Item & item = msg->items[i];
        heroes[i].heroId     = item.f3;
        heroes[i].level      = 20;
        heroes[i].primary    = item.f4;
        heroes[i].composite  = item.f5;
        heroes[i].appearance = item.f6;
        heroes[i].flags      = item.f7 ? 2 : 0;
    }
    CharCliOnHeroUnlock(msg->f1, count, heroes);
    return true;
}
static bool Recv121 (const void * record, void * userContext) {
    const CharCliRecvMsg121 * msg = (const CharCliRecvMsg121 *)record;
    CharCliOnHeroValue(msg->f1, msg->f2);
    return true;
}
static bool Recv122 (const void * record, void * userContext) {
    const CharCliRecvMsg122 * msg = (const CharCliRecvMsg122 *)record;
    CharCliOnHint(msg->f1, msg->f2, arrsize(msg->f2), msg->f3, arrsize(msg->f3), msg->f4, arrsize(msg->f4), msg->f5,
                  msg->f6, msg->f7, msg->f8, msg->f9);
    return true;
}
static bool Recv123 (const void * record, void * userContext) {
    CharCliOnHintClose(((const CharCliRecvMsg123 *)record)->f1);
    return true;
}
static bool Recv124 (const void * record, void * userContext) {
    CharCliOnControlledAux2(((const CharCliRecvMsg124 *)record)->f1);
    return true;
}
static bool Recv125 (const void * record, void * userContext) {
    CharCliOnControlledAux3(((const CharCliRecvMsg125 *)record)->f1);
    return true;
}
static bool Recv126 (const void * record, void * userContext) {
    const CharCliRecvMsg126 * msg = (const CharCliRecvMsg126 *)record;
    CharCliOnNpcDialogData(msg->f1, msg->f2, arrsize(msg->f2), msg->f3, msg->f4);
    return true;
}
static bool Recv128 (const void * record, void * userContext) {
    const CharCliRecvMsg128 * msg = (const CharCliRecvMsg128 *)record;
    CharCliOnCodedText2Fragment(msg->f1, arrsize(msg->f1));
    return true;
}
static bool Recv129 (const void * record, void * userContext) {
    CharCliOnInteract(((const CharCliRecvMsg129 *)record)->f1);
    return true;
}
static bool Recv130 (const void * record, void * userContext) {
    const CharCliRecvMsg130 * msg = (const CharCliRecvMsg130 *)record;
    CharCliOnSkillUnlockQuery(msg->f1, msg->f2);
    return true;
}
static bool Recv131 (const void * record, void * userContext) {
    const CharCliRecvMsg131 * msg = (const CharCliRecvMsg131 *)record;
    CharCliOnGameEvent(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv132 (const void * record, void * userContext) {
    const CharCliRecvMsg132 * msg = (const CharCliRecvMsg132 *)record;
    if (CountFits("CharCliRecv132", msg->f1, arrsize(msg->f2)))
        CharCliOnAccumIntAppend(msg->f1, msg->f2);
    return true;
}
static bool Recv133 (const void * record, void * userContext) {
    CharCliOnItemListFlush(((const CharCliRecvMsg133 *)record)->f1);
    return true;
}
static bool Recv134 (const void * record, void * userContext) {
    CharCliOnTradeListFlush(((const CharCliRecvMsg134 *)record)->f1);
    return true;
}
static bool Recv135 (const void * record, void * userContext) {
    const CharCliRecvMsg135 * msg = (const CharCliRecvMsg135 *)record;
    // {mannequin, class, item count, five items, five values, five bytes} in order.
    const u32 fields[] = { msg->f1,  msg->f2,  msg->f3,  msg->f4,  msg->f5,  msg->f6,  msg->f7,  msg->f8,  msg->f9,
                           msg->f10, msg->f11, msg->f12, msg->f13, msg->f14, msg->f15, msg->f16, msg->f17, msg->f18 };
    CharCliOnMannequinSet(fields, arrsize(fields));
    return true;
}
static bool Recv136 (const void * record, void * userContext) {
    CharCliOnMannequinRemove(((const CharCliRecvMsg136 *)record)->f1);
    return true;
}
static bool Recv137 (const void * record, void * userContext) {
    const CharCliRecvMsg137 * msg = (const CharCliRecvMsg137 *)record;
    // {position x, y, z, facing x, y}
    const u32 place[5] = { msg->f2[0], msg->f2[1], msg->f2[2], msg->f3[0], msg->f3[1] };
    CharCliOnMannequinPlace(msg->f1, place, arrsize(place));
    return true;
}
static bool Recv138 (const void * record, void * userContext) {
    const CharCliRecvMsg138 * msg = (const CharCliRecvMsg138 *)record;
    // The operation refuses more words than the record holds, and data past
    // the announced map.
    static_assert(arrsize(msg->f2) == CHAR_MAP_INIT_WORDS_MAX);
    CharCliOnMapInitData(msg->f1, msg->f2);
    return true;
}
static bool Recv139 (const void * record, void * userContext) {
    const CharCliRecvMsg139 * msg = (const CharCliRecvMsg139 *)record;
    CharCliOnMapInitStart(msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv140 (const void * record, void * userContext) {
    const CharCliRecvMsg140 * msg = (const CharCliRecvMsg140 *)record;
    CharCliOnMapReveal(msg->f1, msg->f2);
    return true;
}

static const MsgRecvDef s_recvDefs[] = {
    { s_recv48, arrsize(s_recv48), Recv48 },
    { s_recv49, arrsize(s_recv49), Recv49 },
    { s_recv50, arrsize(s_recv50), Recv50 },
    { s_recv51, arrsize(s_recv51), Recv51 },
    { s_recv52, arrsize(s_recv52), Recv52 },
    { s_recv53, arrsize(s_recv53), Recv53 },
    { s_recv54, arrsize(s_recv54), Recv54 },
    { s_recv55, arrsize(s_recv55), Recv55 },
    { s_recv56, arrsize(s_recv56), Recv56 },
    { s_recv57, arrsize(s_recv57), Recv57 },
    { s_recv58, arrsize(s_recv58), Recv58 },
    { s_recv59, arrsize(s_recv59), Recv59 },
    { s_recv60, arrsize(s_recv60), Recv60 },
    { s_recv61, arrsize(s_recv61), Recv61 },
    { s_recv62, arrsize(s_recv62), Recv62 },
    { s_recv63, arrsize(s_recv63), Recv63 },
    { s_recv64, arrsize(s_recv64), Recv64 },
    { s_recv65, arrsize(s_recv65), Recv65 },
    { s_recv66, arrsize(s_recv66), Recv66 },
    { s_recv67, arrsize(s_recv67), Recv67 },
    { s_recv68, arrsize(s_recv68), Recv68 },
    { s_recv69, arrsize(s_recv69), Recv69 },
    { s_recv70, arrsize(s_recv70), Recv70 },
    { s_recv71, arrsize(s_recv71), Recv71 },
    { s_recv72, arrsize(s_recv72), Recv72 },
    { s_recv73, arrsize(s_recv73), Recv73 },
    { s_recv74, arrsize(s_recv74), Recv74 },
    { s_recv75, arrsize(s_recv75), Recv75 },
    { s_recv76, arrsize(s_recv76), Recv76 },
    { s_recv77, arrsize(s_recv77), Recv77 },
    { s_recv78, arrsize(s_recv78), Recv78 },
    { s_recv80, arrsize(s_recv80), Recv80 },
    { s_recv81, arrsize(s_recv81), Recv81 },
    { s_recv82, arrsize(s_recv82), Recv82 },
    { s_recv83, arrsize(s_recv83), Recv83 },
    { s_recv84, arrsize(s_recv84), Recv84 },
    { s_recv86, arrsize(s_recv86), Recv86 },
    { s_recv87, arrsize(s_recv87), Recv87 },
    { s_recv88, arrsize(s_recv88), Recv88 },
    { s_recv89, arrsize(s_recv89), Recv89 },
    { s_recv90, arrsize(s_recv90), Recv90 },
    { s_recv91, arrsize(s_recv91), Recv91 },
    { s_recv92, arrsize(s_recv92), Recv92 },
    { s_recv93, arrsize(s_recv93), Recv93 },
    { s_recv94, arrsize(s_recv94), Recv94 },
    { s_recv95, arrsize(s_recv95), Recv95 },
    { s_recv96, arrsize(s_recv96), Recv96 },
    { s_recv97, arrsize(s_recv97), Recv97 },
    { s_recv98, arrsize(s_recv98), Recv98 },
    { s_recv99, arrsize(s_recv99), Recv99 },
    { s_recv100, arrsize(s_recv100), Recv100 },
    { s_recv101, arrsize(s_recv101), Recv101 },
    { s_recv102, arrsize(s_recv102), Recv102 },
    { s_recv103, arrsize(s_recv103), Recv103 },
    { s_recv104, arrsize(s_recv104), Recv104 },
    { s_recv105, arrsize(s_recv105), Recv105 },
    { s_recv106, arrsize(s_recv106), Recv106 },
    { s_recv107, arrsize(s_recv107), Recv107 },
    { s_recv108, arrsize(s_recv108), Recv108 },
    { s_recv109, arrsize(s_recv109), Recv109 },
    { s_recv110, arrsize(s_recv110), Recv110 },
    { s_recv111, arrsize(s_recv111), Recv111 },
    { s_recv112, arrsize(s_recv112), Recv112 },
    { s_recv113, arrsize(s_recv113), Recv113 },
    { s_recv114, arrsize(s_recv114), Recv114 },
    { s_recv115, arrsize(s_recv115), Recv115 },
    { s_recv116, arrsize(s_recv116), Recv116 },
    { s_recv117, arrsize(s_recv117), Recv117 },
    { s_recv118, arrsize(s_recv118), Recv118 },
    { s_recv119, arrsize(s_recv119), Recv119 },
    { s_recv120, arrsize(s_recv120), Recv120 },
    { s_recv121, arrsize(s_recv121), Recv121 },
    { s_recv122, arrsize(s_recv122), Recv122 },
    { s_recv123, arrsize(s_recv123), Recv123 },
    { s_recv124, arrsize(s_recv124), Recv124 },
    { s_recv125, arrsize(s_recv125), Recv125 },
    { s_recv126, arrsize(s_recv126), Recv126 },
    { s_recv128, arrsize(s_recv128), Recv128 },
    { s_recv129, arrsize(s_recv129), Recv129 },
    { s_recv130, arrsize(s_recv130), Recv130 },
    { s_recv131, arrsize(s_recv131), Recv131 },
    { s_recv132, arrsize(s_recv132), Recv132 },
    { s_recv133, arrsize(s_recv133), Recv133 },
    { s_recv134, arrsize(s_recv134), Recv134 },
    { s_recv135, arrsize(s_recv135), Recv135 },
    { s_recv136, arrsize(s_recv136), Recv136 },
    { s_recv137, arrsize(s_recv137), Recv137 },
    { s_recv138, arrsize(s_recv138), Recv138 },
    { s_recv139, arrsize(s_recv139), Recv139 },
    { s_recv140, arrsize(s_recv140), Recv140 },
};

//============================================================================
// Registration
//============================================================================
void CharCliRecvARegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, nullptr, 0, s_recvDefs, arrsize(s_recvDefs));
}
