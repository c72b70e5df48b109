// PartyCliMsg: the game-channel message definitions of the party client and their handlers.
#include "Game/Party/PartyCliMsg.h"
#include "Game/Party/PartyCliInt.h"

#include "Base/Rtl/Log.h"
#include "Game/Party/PartyCliForTest.h"
#include "Game/Party/PartyCliInt.h"
#include "Net/Msg/Msg.h"

#include <string.h>

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send152[] = { 152 };
static const u32 s_send153[] = { 153 };
static const u32 s_send154[] = { 154 };
static const u32 s_send155[] = { 155, 0x104 };
static const u32 s_send156[] = { 156, 0x204 };
static const u32 s_send157[] = { 157, 0x204 };
static const u32 s_send158[] = { 158, 0x204 };
static const u32 s_send159[] = { 159, 0x204 };
static const u32 s_send160[] = { 160, 0x204 };
static const u32 s_send161[] = { 161, 0x1417 };
static const u32 s_send162[] = { 162 };
static const u32 s_send163[] = { 163 };
static const u32 s_send164[] = { 164, 0x104, 0x4017 };
static const u32 s_send165[] = { 165, 0x104 };
static const u32 s_send166[] = { 166, 0x204, 0x404, 0x104 };
static const u32 s_send167[] = { 167 };
static const u32 s_send168[] = { 168, 0x204 };
static const u32 s_send169[] = { 169, 0x204 };
static const u32 s_send170[] = { 170, 0x104, 0x2017, 0x204 };
static const u32 s_send171[] = { 171 };
static const u32 s_send172[] = { 172, 0x204 };
static const u32 s_send173[] = { 173, 0x204 };
static const u32 s_send174[] = { 174, 0x104 };
static const u32 s_send175[] = { 175, 0x104 };
static const u32 s_send176[] = { 176, 0x1005, 0x104 };
static const u32 s_send177[] = { 177, 0x204, 0x104, 0x204, 0x104, 0x104 };
static const u32 s_send178[] = { 178, 0x104 };

static const MsgSendDef s_sendDefs[] = {
    { s_send152, arrsize(s_send152) },
    { s_send153, arrsize(s_send153) },
    { s_send154, arrsize(s_send154) },
    { s_send155, arrsize(s_send155) },
    { s_send156, arrsize(s_send156) },
    { s_send157, arrsize(s_send157) },
    { s_send158, arrsize(s_send158) },
    { s_send159, arrsize(s_send159) },
    { s_send160, arrsize(s_send160) },
    { s_send161, arrsize(s_send161) },
    { s_send162, arrsize(s_send162) },
    { s_send163, arrsize(s_send163) },
    { s_send164, arrsize(s_send164) },
    { s_send165, arrsize(s_send165) },
    { s_send166, arrsize(s_send166) },
    { s_send167, arrsize(s_send167) },
    { s_send168, arrsize(s_send168) },
    { s_send169, arrsize(s_send169) },
    { s_send170, arrsize(s_send170) },
    { s_send171, arrsize(s_send171) },
    { s_send172, arrsize(s_send172) },
    { s_send173, arrsize(s_send173) },
    { s_send174, arrsize(s_send174) },
    { s_send175, arrsize(s_send175) },
    { s_send176, arrsize(s_send176) },
    { s_send177, arrsize(s_send177) },
    { s_send178, arrsize(s_send178) },
};

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv434[] = { 434, 0x204, 0x104 };
static const u32 s_recv435[] = { 435, 0x104, 0x104, 0x2017, 0x404, 0x104, 0x404 };
static const u32 s_recv436[] = { 436 };
static const u32 s_recv437[] = { 437, 0x104, 0x104, 0x2017, 0x404, 0x104, 0x404 };
static const u32 s_recv438[] = { 438 };
static const u32 s_recv439[] = { 439, 0x104 };
static const u32 s_recv440[] = { 440, 0x104 };
static const u32 s_recv441[] = { 441 };
static const u32 s_recv442[] = { 442 };
static const u32 s_recv443[] = { 443, 0x204, 0x104, 0x7a17 };
static const u32 s_recv444[] = { 444, 0x104 };
static const u32 s_recv445[] = { 445, 0x404 };
static const u32 s_recv446[] = { 446, 0x104 };
static const u32 s_recv447[] = { 447, 0x204, 0x204, 0x1417, 0x104, 0x104 };
static const u32 s_recv448[] = { 448, 0x204, 0x204 };
static const u32 s_recv449[] = { 449, 0x204 };
static const u32 s_recv450[] = { 450, 0x204, 0x204, 0x204, 0x104, 0x104 };
static const u32 s_recv451[] = { 451, 0x204, 0x204, 0x204 };
static const u32 s_recv452[] = { 452, 0x204 };
static const u32 s_recv453[] = { 453, 0x204 };
static const u32 s_recv454[] = { 454, 0x204 };
static const u32 s_recv455[] = { 455, 0x204 };
static const u32 s_recv456[] = { 456, 0x204 };
static const u32 s_recv457[] = { 457, 0x204 };
static const u32 s_recv458[] = { 458, 0x104 };
static const u32 s_recv459[] = { 459, 0x204, 0x204, 0x104 };
static const u32 s_recv460[] = { 460, 0x204, 0x204 };
static const u32 s_recv461[] = { 461, 0x204, 0x204 };
static const u32 s_recv462[] = { 462, 0x204, 0x204 };
static const u32 s_recv463[] = { 463, 0x204, 0x204 };
static const u32 s_recv464[] = { 464, 0x204, 0x204 };
static const u32 s_recv465[] = { 465, 0x204, 0x204, 0x104 };
static const u32 s_recv466[] = { 466, 0x204 };
static const u32 s_recv467[] = { 467, 0x204 };
static const u32 s_recv468[] = { 468, 0x7a17 };
static const u32 s_recv469[] = { 469 };
static const u32 s_recv470[] = { 470, 0x104 };
static const u32 s_recv471[] = { 471, 0x101b, 0x6, 0x100c, 0x404, 0x404, 0x404 };
static const u32 s_recv472[] = { 472 };
static const u32 s_recv473[] = { 473, 0x104, 0x104, 0x7a17 };
static const u32 s_recv475[] = { 475, 0x204, 0x104 };
static const u32 s_recv476[] = { 476, 0x204, 0x204 };
static const u32 s_recv477[] = { 477, 0x204, 0x204 };
static const u32 s_recv478[] = {
    478, 0x204, 0x204, 0x104, 0x104, 0x104, 0x104, 0x104, 0x2017, 0x1417, 0x104, 0x104, 0x104, 0x404,
};
static const u32 s_recv479[] = { 479, 0x204 };
static const u32 s_recv480[] = { 480, 0x204 };
static const u32 s_recv481[] = { 481, 0x204, 0x104, 0x104 };
static const u32 s_recv482[] = { 482, 0x204, 0x104, 0x104 };
static const u32 s_recv483[] = { 483, 0x104 };
static const u32 s_recv484[] = { 484, 0x7a17 };
static const u32 s_recv485[] = { 485, 0x104 };
static const u32 s_recv486[] = { 486, 0x104 };

//============================================================================
// Handlers
//
// Each takes the record of its message (PartyCliRecvMsg<id>) and returns
// true to keep the connection reading.
//============================================================================
static bool Recv434 (const void * record, void *) {
    const PartyCliRecvMsg434 * msg = (const PartyCliRecvMsg434 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv434"))
        PartyCliOwnPartySet(context, msg->f1, msg->f2);
    return true;
}
static bool Recv435 (const void * record, void *) {
    const PartyCliRecvMsg435 * msg = (const PartyCliRecvMsg435 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv435"))
        PartyCliBattleStore(context, msg->f1, msg->f2, msg->f3, arrsize(msg->f3), msg->f4, msg->f5, msg->f6, true);
    return true;
}
static bool Recv436 (const void *, void *) {
    if (PartyCliContext * context = PartyCliContextFor("Recv436"))
        PartyCliBattlesClear(context);
    return true;
}
static bool Recv437 (const void * record, void *) {
    const PartyCliRecvMsg437 * msg = (const PartyCliRecvMsg437 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv437"))
        PartyCliBattleStore(context, msg->f1, msg->f2, msg->f3, arrsize(msg->f3), msg->f4, msg->f5, msg->f6, false);
    return true;
}
static bool Recv438 (const void *, void *) {
    if (PartyCliContext * context = PartyCliContextFor("Recv438"))
        PartyCliBattlesChanged(context);
    return true;
}
static bool Recv439 (const void * record, void *) {
    const PartyCliRecvMsg439 * msg = (const PartyCliRecvMsg439 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv439"))
        PartyCliBattleDelete(context, msg->f1);
    return true;
}
static bool Recv440 (const void * record, void *) {
    const PartyCliRecvMsg440 * msg = (const PartyCliRecvMsg440 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv440"))
        PartyCliModeRefused(context, msg->f1);
    return true;
}
static bool Recv441 (const void *, void *) {
    if (PartyCliContext * context = PartyCliContextFor("Recv441"))
        PartyCliModeEntered(context);
    return true;
}
static bool Recv442 (const void *, void *) {
    if (PartyCliContext * context = PartyCliContextFor("Recv442"))
        PartyCliModeLeft(context);
    return true;
}
static bool Recv443 (const void * record, void *) {
    const PartyCliRecvMsg443 * msg = (const PartyCliRecvMsg443 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv443"))
        PartyCliNoticeSet(context, msg->f1, msg->f2, msg->f3, arrsize(msg->f3));
    return true;
}
static bool Recv444 (const void * record, void *) {
    const PartyCliRecvMsg444 * msg = (const PartyCliRecvMsg444 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv444"))
        PartyCliRequestRefused(context, msg->f1);
    return true;
}
static bool Recv445 (const void * record, void *) {
    const PartyCliRecvMsg445 * msg = (const PartyCliRecvMsg445 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv445"))
        PartyCliPartyWordSet(context, msg->f1);
    return true;
}
static bool Recv446 (const void * record, void *) {
    const PartyCliRecvMsg446 * msg = (const PartyCliRecvMsg446 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv446"))
        PartyCliOptionSet(context, msg->f1);
    return true;
}
static bool Recv447 (const void * record, void *) {
    const PartyCliRecvMsg447 * msg = (const PartyCliRecvMsg447 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv447"))
        PartyCliHenchmanAdd(context, msg->f1, msg->f2, msg->f3, arrsize(msg->f3), msg->f4, msg->f5);
    return true;
}
static bool Recv448 (const void * record, void *) {
    const PartyCliRecvMsg448 * msg = (const PartyCliRecvMsg448 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv448"))
        PartyCliHenchmanRemove(context, msg->f1, msg->f2);
    return true;
}
static bool Recv449 (const void * record, void *) {
    const PartyCliRecvMsg449 * msg = (const PartyCliRecvMsg449 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv449"))
        PartyCliHenchmenClear(context, msg->f1);
    return true;
}
static bool Recv450 (const void * record, void *) {
    const PartyCliRecvMsg450 * msg = (const PartyCliRecvMsg450 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv450"))
        PartyCliHeroAdd(context, msg->f1, msg->f2, msg->f3, msg->f4, msg->f5);
    return true;
}
static bool Recv451 (const void * record, void *) {
    const PartyCliRecvMsg451 * msg = (const PartyCliRecvMsg451 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv451"))
        PartyCliHeroRemove(context, msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv452 (const void * record, void *) {
    const PartyCliRecvMsg452 * msg = (const PartyCliRecvMsg452 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv452"))
        PartyCliInviteAdd(context, msg->f1, true);
    return true;
}
static bool Recv453 (const void * record, void *) {
    const PartyCliRecvMsg453 * msg = (const PartyCliRecvMsg453 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv453"))
        PartyCliInviteAdd(context, msg->f1, false);
    return true;
}
static bool Recv454 (const void * record, void *) {
    const PartyCliRecvMsg454 * msg = (const PartyCliRecvMsg454 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv454"))
        PartyCliInviteRemove(context, msg->f1, true, 1);
    return true;
}
static bool Recv455 (const void * record, void *) {
    const PartyCliRecvMsg455 * msg = (const PartyCliRecvMsg455 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv455"))
        PartyCliInviteRemove(context, msg->f1, false, 0);
    return true;
}
static bool Recv456 (const void * record, void *) {
    const PartyCliRecvMsg456 * msg = (const PartyCliRecvMsg456 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv456"))
        PartyCliInviteRemove(context, msg->f1, false, 2);
    return true;
}
static bool Recv457 (const void * record, void *) {
    const PartyCliRecvMsg457 * msg = (const PartyCliRecvMsg457 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv457"))
        PartyCliInviteRemove(context, msg->f1, true, 3);
    return true;
}
static bool Recv458 (const void * record, void *) {
    const PartyCliRecvMsg458 * msg = (const PartyCliRecvMsg458 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv458"))
        PartyCliLeaderSet(context, msg->f1);
    return true;
}
static bool Recv459 (const void * record, void *) {
    const PartyCliRecvMsg459 * msg = (const PartyCliRecvMsg459 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv459"))
        PartyCliMemberAdd(context, msg->f1, msg->f2, msg->f3);
    return true;
}
static bool Recv460 (const void * record, void *) {
    const PartyCliRecvMsg460 * msg = (const PartyCliRecvMsg460 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv460"))
        PartyCliMemberFlagSet(context, PARTY_MSG_MEMBER_FLAG4_CLEARED, msg->f1, msg->f2, PARTY_MEMBER_FLAG_4, false);
    return true;
}
static bool Recv461 (const void * record, void *) {
    const PartyCliRecvMsg461 * msg = (const PartyCliRecvMsg461 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv461"))
        PartyCliMemberFlagSet(context, PARTY_MSG_MEMBER_FLAG4_SET, msg->f1, msg->f2, PARTY_MEMBER_FLAG_4, true);
    return true;
}
static bool Recv462 (const void * record, void *) {
    const PartyCliRecvMsg462 * msg = (const PartyCliRecvMsg462 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv462"))
        PartyCliMemberFlagSet(context, PARTY_MSG_MEMBER_FLAG1_SET, msg->f1, msg->f2, PARTY_MEMBER_FLAG_1, true);
    return true;
}
static bool Recv463 (const void * record, void *) {
    const PartyCliRecvMsg463 * msg = (const PartyCliRecvMsg463 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv463"))
        PartyCliMemberFlagSet(context, PARTY_MSG_MEMBER_FLAG1_CLEARED, msg->f1, msg->f2, PARTY_MEMBER_FLAG_1, false);
    return true;
}
static bool Recv464 (const void * record, void *) {
    const PartyCliRecvMsg464 * msg = (const PartyCliRecvMsg464 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv464"))
        PartyCliMemberRemove(context, msg->f1, msg->f2);
    return true;
}
static bool Recv465 (const void * record, void *) {
    const PartyCliRecvMsg465 * msg = (const PartyCliRecvMsg465 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv465"))
        PartyCliMemberFlagSet(context, PARTY_MSG_MEMBER_READY, msg->f1, msg->f2, PARTY_MEMBER_FLAG_READY, msg->f3 != 0);
    return true;
}
static bool Recv466 (const void * record, void *) {
    const PartyCliRecvMsg466 * msg = (const PartyCliRecvMsg466 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv466"))
        PartyCliBuildBegin(context, msg->f1);
    return true;
}
static bool Recv467 (const void * record, void *) {
    const PartyCliRecvMsg467 * msg = (const PartyCliRecvMsg467 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv467"))
        PartyCliBuildEnd(context, msg->f1);
    return true;
}
// LEAST STAND-IN: accepts the message; the party client's handler comes later.
static bool Recv468 (const void * record, void * userContext) { return true; }
static bool Recv469 (const void *, void *) {
    if (PartyCliContext * context = PartyCliContextFor("Recv469"))
        PartyCliMarkedSet(context);
    return true;
}
static bool Recv470 (const void * record, void *) {
    const PartyCliRecvMsg470 * msg = (const PartyCliRecvMsg470 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv470"))
        PartyCliCancelRefused(context, msg->f1);
    return true;
}
static bool Recv471 (const void * record, void *) {
    PartyCliContext * context = PartyCliContextFor("Recv471");
    if (!context)
        return true;
    const PartyCliRecvMsg471 * msg = (const PartyCliRecvMsg471 *)record;
    // The decoder holds the counts to the arrays; a record from elsewhere may not.
    u32 idCount    = msg->f1 < arrsize(msg->f2) ? msg->f1 : arrsize(msg->f2);
    u32 entryCount = msg->f3 < arrsize(msg->items) ? msg->f3 : arrsize(msg->items);
    if (idCount != msg->f1 || entryCount != msg->f3) {
        LogPrint(LOG_ERROR, "Recv471 (%u ids, %u entries): more than the message holds, dropped", msg->f1, msg->f3);
        return true;
    }
    PartyChoiceEntry entries[arrsize(msg->items)];
    for (u32 i = 0; i < entryCount; ++i)
        entries[i] = { msg->items[i].f4, msg->items[i].f5, msg->items[i].f6 };
    PartyCliChoicesSet(context, idCount, msg->f2, entryCount, entries);
    return true;
}
static bool Recv472 (const void *, void *) {
    if (PartyCliContext * context = PartyCliContextFor("Recv472"))
        PartyCliStartReadySet(context);
    return true;
}
static bool Recv473 (const void * record, void *) {
    const PartyCliRecvMsg473 * msg = (const PartyCliRecvMsg473 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv473"))
        PartyCliStateSet(context, msg->f1, msg->f2, msg->f3, arrsize(msg->f3));
    return true;
}
static bool Recv475 (const void * record, void *) {
    const PartyCliRecvMsg475 * msg = (const PartyCliRecvMsg475 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv475"))
        PartyCliExtraCountSet(context, msg->f1, msg->f2);
    return true;
}
static bool Recv476 (const void * record, void *) {
    const PartyCliRecvMsg476 * msg = (const PartyCliRecvMsg476 *)record;
    PartyCliSearchOnRequest(msg->f1, msg->f2);
    return true;
}

static bool Recv477 (const void * record, void *) {
    const PartyCliRecvMsg477 * msg = (const PartyCliRecvMsg477 *)record;
    PartyCliSearchOnRequestEnded(msg->f1, msg->f2);
    return true;
}

static bool Recv478 (const void * record, void *) {
    PartyCliSearchOnListing(*(const PartyCliRecvMsg478 *)record);
    return true;
}

static bool Recv479 (const void * record, void *) {
    PartyCliSearchOnOwnListing(((const PartyCliRecvMsg479 *)record)->f1);
    return true;
}

static bool Recv480 (const void * record, void *) {
    PartyCliSearchOnListingRemoved(((const PartyCliRecvMsg480 *)record)->f1);
    return true;
}

static bool Recv481 (const void * record, void *) {
    const PartyCliRecvMsg481 * msg = (const PartyCliRecvMsg481 *)record;
    PartyCliSearchOnValuesCD(msg->f1, msg->f2, msg->f3);
    return true;
}

static bool Recv482 (const void * record, void *) {
    const PartyCliRecvMsg482 * msg = (const PartyCliRecvMsg482 *)record;
    PartyCliSearchOnValuesAB(msg->f1, msg->f2, msg->f3);
    return true;
}

static bool Recv483 (const void * record, void *) {
    const PartyCliRecvMsg483 * msg = (const PartyCliRecvMsg483 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv483"))
        PartyCliSelectRefused(context, msg->f1);
    return true;
}
static bool Recv484 (const void * record, void *) {
    const PartyCliRecvMsg484 * msg = (const PartyCliRecvMsg484 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv484"))
        PartyCliSelectRefusedText(context, msg->f1, arrsize(msg->f1));
    return true;
}
static bool Recv485 (const void * record, void *) {
    const PartyCliRecvMsg485 * msg = (const PartyCliRecvMsg485 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv485"))
        PartyCliSelectRefusedIndex(context, msg->f1);
    return true;
}
static bool Recv486 (const void * record, void *) {
    const PartyCliRecvMsg486 * msg = (const PartyCliRecvMsg486 *)record;
    if (PartyCliContext * context = PartyCliContextFor("Recv486"))
        PartyCliSelectNotice(context, msg->f1);
    return true;
}

static const MsgRecvDef s_recvDefs[] = {
    { s_recv434, arrsize(s_recv434), Recv434 },
    { s_recv435, arrsize(s_recv435), Recv435 },
    { s_recv436, arrsize(s_recv436), Recv436 },
    { s_recv437, arrsize(s_recv437), Recv437 },
    { s_recv438, arrsize(s_recv438), Recv438 },
    { s_recv439, arrsize(s_recv439), Recv439 },
    { s_recv440, arrsize(s_recv440), Recv440 },
    { s_recv441, arrsize(s_recv441), Recv441 },
    { s_recv442, arrsize(s_recv442), Recv442 },
    { s_recv443, arrsize(s_recv443), Recv443 },
    { s_recv444, arrsize(s_recv444), Recv444 },
    { s_recv445, arrsize(s_recv445), Recv445 },
    { s_recv446, arrsize(s_recv446), Recv446 },
    { s_recv447, arrsize(s_recv447), Recv447 },
    { s_recv448, arrsize(s_recv448), Recv448 },
    { s_recv449, arrsize(s_recv449), Recv449 },
    { s_recv450, arrsize(s_recv450), Recv450 },
    { s_recv451, arrsize(s_recv451), Recv451 },
    { s_recv452, arrsize(s_recv452), Recv452 },
    { s_recv453, arrsize(s_recv453), Recv453 },
    { s_recv454, arrsize(s_recv454), Recv454 },
    { s_recv455, arrsize(s_recv455), Recv455 },
    { s_recv456, arrsize(s_recv456), Recv456 },
    { s_recv457, arrsize(s_recv457), Recv457 },
    { s_recv458, arrsize(s_recv458), Recv458 },
    { s_recv459, arrsize(s_recv459), Recv459 },
    { s_recv460, arrsize(s_recv460), Recv460 },
    { s_recv461, arrsize(s_recv461), Recv461 },
    { s_recv462, arrsize(s_recv462), Recv462 },
    { s_recv463, arrsize(s_recv463), Recv463 },
    { s_recv464, arrsize(s_recv464), Recv464 },
    { s_recv465, arrsize(s_recv465), Recv465 },
    { s_recv466, arrsize(s_recv466), Recv466 },
    { s_recv467, arrsize(s_recv467), Recv467 },
    { s_recv468, arrsize(s_recv468), Recv468 },
    { s_recv469, arrsize(s_recv469), Recv469 },
    { s_recv470, arrsize(s_recv470), Recv470 },
    { s_recv471, arrsize(s_recv471), Recv471 },
    { s_recv472, arrsize(s_recv472), Recv472 },
    { s_recv473, arrsize(s_recv473), Recv473 },
    { s_recv475, arrsize(s_recv475), Recv475 },
    { s_recv476, arrsize(s_recv476), Recv476 },
    { s_recv477, arrsize(s_recv477), Recv477 },
    { s_recv478, arrsize(s_recv478), Recv478 },
    { s_recv479, arrsize(s_recv479), Recv479 },
    { s_recv480, arrsize(s_recv480), Recv480 },
    { s_recv481, arrsize(s_recv481), Recv481 },
    { s_recv482, arrsize(s_recv482), Recv482 },
    { s_recv483, arrsize(s_recv483), Recv483 },
    { s_recv484, arrsize(s_recv484), Recv484 },
    { s_recv485, arrsize(s_recv485), Recv485 },
    { s_recv486, arrsize(s_recv486), Recv486 },
};

//============================================================================
// Registration
//============================================================================
bool PartyCliMsgHandleForTest (const void * record) {
    return MsgRecvDispatchForTest(s_recvDefs, arrsize(s_recvDefs), record);
}

void PartyCliMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}
