// GuildCliMsg: the game-channel message definitions of the guild client and their handlers.
#include "Game/Guild/GuildCliMsg.h"

#include "Game/Guild/GuildCliForTest.h"
#include "Game/Guild/GuildCliInt.h"

#include "Base/Rtl/Log.h"
#include "Net/Msg/Msg.h"

#include <string.h>

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send179[] = { 179, 0x404, 0x1417 };
static const u32 s_send180[] = { 180, 0x404, 0x1417 };
static const u32 s_send181[] = { 181, 0x404, 0x2017, 0x104 };
static const u32 s_send182[] = { 182, 0x404, 0x1005, 0x104 };
static const u32 s_send183[] = { 183, 0x404, 0x1005, 0x104 };
static const u32 s_send184[] = { 184, 0x404, 0x1417 };
static const u32 s_send185[] = { 185, 0x404, 0x204 };
static const u32 s_send186[] = { 186, 0x404, 0x1417 };
static const u32 s_send187[] = { 187, 0x404 };
static const u32 s_send188[] = { 188, 0x404 };
static const u32 s_send189[] = { 189, 0x404, 0x1417 };
static const u32 s_send190[] = { 190, 0x404, 0x10017 };
static const u32 s_send191[] = { 191, 0x404, 0x104, 0x2017 };

static const MsgSendDef s_sendDefs[] = {
    { s_send179, arrsize(s_send179) },
    { s_send180, arrsize(s_send180) },
    { s_send181, arrsize(s_send181) },
    { s_send182, arrsize(s_send182) },
    { s_send183, arrsize(s_send183) },
    { s_send184, arrsize(s_send184) },
    { s_send185, arrsize(s_send185) },
    { s_send186, arrsize(s_send186) },
    { s_send187, arrsize(s_send187) },
    { s_send188, arrsize(s_send188) },
    { s_send189, arrsize(s_send189) },
    { s_send190, arrsize(s_send190) },
    { s_send191, arrsize(s_send191) },
};

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv278[] = { 278, 0x204, 0x1005, 0x104, 0x404 };
static const u32 s_recv279[] = { 279, 0x1005 };
static const u32 s_recv280[] = { 280, 0x204, 0x1005, 0x104 };
static const u32 s_recv281[] = { 281 };
static const u32 s_recv282[] = {
    282, 0x204, 0x104, 0x104, 0x404, 0x2017, 0x617, 0x104, 0x104, 0x104, 0x104, 0x104, 0x204, 0x104,
};
static const u32 s_recv283[] = { 283, 0x404, 0x104 };
static const u32 s_recv284[] = { 284 };
static const u32 s_recv285[] = { 285, 0x104 };
static const u32 s_recv286[] = { 286, 0x204, 0x404 };
static const u32 s_recv287[] = { 287, 0x404, 0x4017 };
static const u32 s_recv288[] = {
    288, 0x204, 0x1005, 0x2017, 0x617, 0x104, 0x104, 0x104, 0x104, 0x104, 0x104, 0x204, 0x104, 0x104, 0x404, 0x104,
};
static const u32 s_recv289[] = {
    289, 0x204, 0x1005, 0x2017, 0x617, 0x104, 0x104, 0x104, 0x104, 0x104, 0x104, 0x104, 0x204, 0x104, 0x104, 0x404,
    0x404, 0x404, 0x404, 0x104,
};
static const u32 s_recv290[] = { 290, 0x204, 0x104, 0x404 };
static const u32 s_recv291[] = { 291, 0x1005, 0x2017, 0x617, 0x1417, 0x404, 0x404, 0x104 };
static const u32 s_recv292[] = { 292, 0x1005, 0x104 };
static const u32 s_recv293[] = { 293, 0x204, 0x404 };
static const u32 s_recv294[] = { 294, 0x204, 0x104 };
static const u32 s_recv295[] = { 295, 0x1417, 0x1417, 0x1417, 0x4017, 0x404, 0x404, 0x404, 0x404, 0x104 };
static const u32 s_recv296[] = { 296, 0x1417 };
static const u32 s_recv297[] = { 297, 0x1417 };
static const u32 s_recv298[] = { 298, 0x1417 };
static const u32 s_recv299[] = { 299, 0x404, 0x4017 };
static const u32 s_recv300[] = { 300, 0x404, 0x404 };
static const u32 s_recv301[] = { 301, 0x104 };
static const u32 s_recv302[] = { 302, 0x204 };
static const u32 s_recv303[] = { 303, 0x10017, 0x1417 };
static const u32 s_recv304[] = { 304, 0x204, 0x404 };
static const u32 s_recv305[] = { 305 };
static const u32 s_recv306[] = { 306, 0x404, 0x104 };
static const u32 s_recv307[] = { 307, 0x404 };
static const u32 s_recv308[] = { 308 };

//============================================================================
// Handlers
//
// Each takes the record of its message (GuildCliRecvMsg<id>), refuses with
// an Error what the context cannot hold or lacks, and returns true to keep
// the connection reading.
//============================================================================
// The context, or null with an Error naming the handler.
#define GUILD_CONTEXT(op)                                   \
    GuildCliContext * context = GuildCliContextFor(op);     \
    if (!context)                                           \
        return true

static GuildKey KeyOf (const u8 * bytes) {
    GuildKey key;
    memcpy(key.bytes, bytes, sizeof(key.bytes));
    return key;
}

// The record a message changes; null, with an Error, when the server has not described it.
static GuildClient::Guild * RecordFor (GuildCliContext * context, u32 guildIndex, const char * op) {
    GuildClient::Guild * guild = GuildCliGuildAt(context, guildIndex);
    if (!guild)
        LogPrint(LOG_ERROR, "%s: guild %u has no record, the message is dropped", op, guildIndex);
    return guild;
}

static bool RankValid (u32 rank, const char * op) {
    if (rank < GUILD_RANKS)
        return true;
    LogPrint(LOG_ERROR, "%s: rank %u is beyond the ranks, the message is dropped", op, rank);
    return false;
}

static bool Recv278 (const void * record, void * userContext) {
    const GuildCliRecvMsg278 & msg = *(const GuildCliRecvMsg278 *)record;
    GUILD_CONTEXT("GuildCliOnAllianceEntry");
    GuildCliOnAllianceEntry(context, msg.f1, KeyOf(msg.f2), msg.f3, msg.f4);
    return true;
}

static bool Recv279 (const void * record, void * userContext) {
    const GuildCliRecvMsg279 & msg = *(const GuildCliRecvMsg279 *)record;
    GUILD_CONTEXT("GuildCliOnAllianceLeft");
    GuildCliOnAllianceLeft(context, KeyOf(msg.f1));
    return true;
}

static bool Recv280 (const void * record, void * userContext) {
    const GuildCliRecvMsg280 & msg = *(const GuildCliRecvMsg280 *)record;
    GUILD_CONTEXT("GuildCliOnOwnGuild");
    if (!RankValid(msg.f3, "GuildCliOnOwnGuild") || !RecordFor(context, msg.f1, "GuildCliOnOwnGuild"))
        return true;
    GuildCliOnOwnGuild(context, msg.f1, KeyOf(msg.f2), msg.f3);
    return true;
}

static bool Recv281 (const void * record, void * userContext) {
    GUILD_CONTEXT("GuildCliOnOwnGuildLeft");
    GuildCliOnOwnGuildLeft(context, false);
    return true;
}

static bool Recv282 (const void * record, void * userContext) {
    const GuildCliRecvMsg282 & msg = *(const GuildCliRecvMsg282 *)record;
    GUILD_CONTEXT("GuildCliOnDirectoryEntry");
    if (msg.f3 >= GUILD_DIRECTORY_KINDS) {
        LogPrint(LOG_ERROR, "GuildCliOnDirectoryEntry: kind %u is beyond the directory's kinds, the message is dropped",
                 msg.f3);
        return true;
    }
    GuildCliOnDirectoryEntry(context, msg);
    return true;
}

static bool Recv283 (const void * record, void * userContext) {
    const GuildCliRecvMsg283 & msg = *(const GuildCliRecvMsg283 *)record;
    GUILD_CONTEXT("GuildCliOnDirectoryDone");
    GuildCliOnDirectoryDone(context, msg.f1, msg.f2);
    return true;
}

static bool Recv284 (const void * record, void * userContext) {
    GUILD_CONTEXT("GuildCliOnInfo");
    context->m_guildInfoReceived = 1;
    GuildCliBroadcast(GUILD_MSG_INFO, nullptr);
    return true;
}

static bool Recv285 (const void * record, void * userContext) {
    const GuildCliRecvMsg285 & msg = *(const GuildCliRecvMsg285 *)record;
    GUILD_CONTEXT("GuildCliOnRank");
    if (!RankValid(msg.f1, "GuildCliOnRank"))
        return true;
    context->m_ownRank = msg.f1;
    GuildCliBroadcastValue(GUILD_MSG_RANK, msg.f1);
    return true;
}

// 286, 293, 304: one value of a described guild, told to the windows for the own guild.
static void StoreValue (const void * record, u32 GuildClient::Guild::*field, u32 msgId, const char * op) {
    const GuildCliRecvMsg286 & msg = *(const GuildCliRecvMsg286 *)record;
    GuildCliContext * context = GuildCliContextFor(op);
    if (!context)
        return;
    GuildClient::Guild * guild = RecordFor(context, msg.f1, op);
    if (!guild)
        return;
    guild->*field = msg.f2;
    if (msg.f1 == context->m_ownGuild)
        GuildCliBroadcastValue(msgId, msg.f2);
}
static_assert(sizeof(GuildCliRecvMsg286) == sizeof(GuildCliRecvMsg293) && sizeof(GuildCliRecvMsg286) == sizeof(GuildCliRecvMsg304));

static bool Recv286 (const void * record, void * userContext) {
    StoreValue(record, &GuildClient::Guild::valueC, GUILD_MSG_VALUE_C, "GuildCliOnValueC");
    return true;
}

static bool Recv287 (const void * record, void * userContext) {
    const GuildCliRecvMsg287 & msg = *(const GuildCliRecvMsg287 *)record;
    GUILD_CONTEXT("GuildCliOnEvent");
    GuildCliOnEvent(context, msg.f1, msg.f2, arrsize(msg.f2));
    return true;
}

static bool Recv288 (const void * record, void * userContext) {
    GUILD_CONTEXT("GuildCliOnGuild");
    GuildCliOnGuild(context, *(const GuildCliRecvMsg288 *)record);
    return true;
}

static bool Recv289 (const void * record, void * userContext) {
    GUILD_CONTEXT("GuildCliOnGuildFull");
    GuildCliOnGuildFull(context, *(const GuildCliRecvMsg289 *)record);
    return true;
}

static bool Recv290 (const void * record, void * userContext) {
    const GuildCliRecvMsg290 & msg = *(const GuildCliRecvMsg290 *)record;
    GUILD_CONTEXT("GuildCliOnAllegiance");
    GuildClient::Guild * guild = RecordFor(context, msg.f1, "GuildCliOnAllegiance");
    if (!guild)
        return true;
    guild->allegiance       = msg.f2;
    guild->allegiancePoints = msg.f3;
    if (msg.f1 == context->m_ownGuild)
        GuildCliBroadcastPair(GUILD_MSG_ALLEGIANCE, msg.f2, msg.f3);
    return true;
}

static bool Recv291 (const void * record, void * userContext) {
    const GuildCliRecvMsg291 & msg = *(const GuildCliRecvMsg291 *)record;
    GUILD_CONTEXT("GuildCliOnInvitation");
    if (msg.f7 >= GUILD_INVITATION_KINDS) {
        LogPrint(LOG_ERROR, "GuildCliOnInvitation: kind %u is beyond the invitations' kinds, the message is dropped",
                 msg.f7);
        return true;
    }
    GuildCliOnInvitation(context, msg);
    return true;
}

static bool Recv292 (const void * record, void * userContext) {
    const GuildCliRecvMsg292 & msg = *(const GuildCliRecvMsg292 *)record;
    GUILD_CONTEXT("GuildCliOnInvitationGone");
    GuildCliOnInvitationGone(context, KeyOf(msg.f1), msg.f2);
    return true;
}

static bool Recv293 (const void * record, void * userContext) {
    StoreValue(record, &GuildClient::Guild::valueA, GUILD_MSG_VALUE_A, "GuildCliOnValueA");
    return true;
}

static bool Recv294 (const void * record, void * userContext) {
    const GuildCliRecvMsg294 & msg = *(const GuildCliRecvMsg294 *)record;
    GUILD_CONTEXT("GuildCliOnStatus");
    GuildClient::Guild * guild = RecordFor(context, msg.f1, "GuildCliOnStatus");
    if (!guild)
        return true;
    guild->status = msg.f2;
    GuildCliBroadcastPair(GUILD_MSG_STATUS, msg.f1, msg.f2);
    return true;
}

static bool Recv295 (const void * record, void * userContext) {
    const GuildCliRecvMsg295 & msg = *(const GuildCliRecvMsg295 *)record;
    GUILD_CONTEXT("GuildCliOnMember");
    if (!RankValid(msg.f9, "GuildCliOnMember"))
        return true;
    GuildCliOnMember(context, msg);
    return true;
}

static bool Recv296 (const void * record, void * userContext) {
    const GuildCliRecvMsg296 & msg = *(const GuildCliRecvMsg296 *)record;
    GUILD_CONTEXT("GuildCliOnMemberGone");
    GuildCliOnMemberGone(context, msg.f1, arrsize(msg.f1));
    return true;
}

static bool Recv297 (const void * record, void * userContext) {
    const GuildCliRecvMsg297 & msg = *(const GuildCliRecvMsg297 *)record;
    GUILD_CONTEXT("GuildCliStageDisplayName");
    GuildMemberUpdate * update = GuildCliStaged(context);
    GuildCliCopyText(update->displayName, GUILD_PLAYER_CHARS, msg.f1, arrsize(msg.f1));
    update->flags |= GUILD_STAGED_DISPLAY;
    return true;
}

static bool Recv298 (const void * record, void * userContext) {
    const GuildCliRecvMsg298 & msg = *(const GuildCliRecvMsg298 *)record;
    GUILD_CONTEXT("GuildCliOnMemberUpdate");
    GuildCliOnMemberUpdate(context, msg.f1, arrsize(msg.f1));
    return true;
}

static bool Recv299 (const void * record, void * userContext) {
    const GuildCliRecvMsg299 & msg = *(const GuildCliRecvMsg299 *)record;
    GUILD_CONTEXT("GuildCliStageText");
    GuildMemberUpdate * update = GuildCliStaged(context);
    GuildCliCopyText(update->text, GUILD_TEXT_CHARS, msg.f2, arrsize(msg.f2));
    update->flags |= GUILD_STAGED_TEXT;
    return true;
}

static bool Recv300 (const void * record, void * userContext) {
    const GuildCliRecvMsg300 & msg = *(const GuildCliRecvMsg300 *)record;
    GUILD_CONTEXT("GuildCliStageValue");
    GuildMemberUpdate * update = GuildCliStaged(context);
    update->valueA = msg.f1;
    update->online = msg.f2;
    update->flags |= GUILD_STAGED_VALUE;
    return true;
}

static bool Recv301 (const void * record, void * userContext) {
    const GuildCliRecvMsg301 & msg = *(const GuildCliRecvMsg301 *)record;
    GUILD_CONTEXT("GuildCliStageRank");
    if (!RankValid(msg.f1, "GuildCliStageRank"))
        return true;
    GuildMemberUpdate * update = GuildCliStaged(context);
    update->rank   = msg.f1;
    update->flags |= GUILD_STAGED_RANK;
    return true;
}

static bool Recv302 (const void * record, void * userContext) {
    const GuildCliRecvMsg302 & msg = *(const GuildCliRecvMsg302 *)record;
    GUILD_CONTEXT("GuildCliOnHallMap");
    context->m_hallMap = msg.f1;
    GuildCliBroadcastValue(GUILD_MSG_HALL_MAP, msg.f1);
    return true;
}

static bool Recv303 (const void * record, void * userContext) {
    const GuildCliRecvMsg303 & msg = *(const GuildCliRecvMsg303 *)record;
    GUILD_CONTEXT("GuildCliOnAnnouncement");
    GuildCliOnAnnouncement(context, msg.f1, msg.f2);
    return true;
}

static bool Recv304 (const void * record, void * userContext) {
    StoreValue(record, &GuildClient::Guild::valueB, GUILD_MSG_VALUE_B, "GuildCliOnValueB");
    return true;
}

static bool Recv305 (const void * record, void * userContext) {
    GUILD_CONTEXT("GuildCliOnOwnGuildLeft");
    GuildCliOnOwnGuildLeft(context, true);
    return true;
}

static bool Recv306 (const void * record, void * userContext) {
    const GuildCliRecvMsg306 & msg = *(const GuildCliRecvMsg306 *)record;
    GuildCliBroadcastPair(GUILD_MSG_RESULT, msg.f1, msg.f2);
    return true;
}

static bool Recv307 (const void * record, void * userContext) {
    const GuildCliRecvMsg307 & msg = *(const GuildCliRecvMsg307 *)record;
    GUILD_CONTEXT("GuildCliOnJoinValue");
    context->m_joinValue = !msg.f1 ? 0 : msg.f1 > context->m_joinValue ? msg.f1 : context->m_joinValue;
    return true;
}

static bool Recv308 (const void * record, void * userContext) {
    GuildCliBroadcast(GUILD_MSG_308, nullptr);
    return true;
}

static const MsgRecvDef s_recvDefs[] = {
    { s_recv278, arrsize(s_recv278), Recv278 },
    { s_recv279, arrsize(s_recv279), Recv279 },
    { s_recv280, arrsize(s_recv280), Recv280 },
    { s_recv281, arrsize(s_recv281), Recv281 },
    { s_recv282, arrsize(s_recv282), Recv282 },
    { s_recv283, arrsize(s_recv283), Recv283 },
    { s_recv284, arrsize(s_recv284), Recv284 },
    { s_recv285, arrsize(s_recv285), Recv285 },
    { s_recv286, arrsize(s_recv286), Recv286 },
    { s_recv287, arrsize(s_recv287), Recv287 },
    { s_recv288, arrsize(s_recv288), Recv288 },
    { s_recv289, arrsize(s_recv289), Recv289 },
    { s_recv290, arrsize(s_recv290), Recv290 },
    { s_recv291, arrsize(s_recv291), Recv291 },
    { s_recv292, arrsize(s_recv292), Recv292 },
    { s_recv293, arrsize(s_recv293), Recv293 },
    { s_recv294, arrsize(s_recv294), Recv294 },
    { s_recv295, arrsize(s_recv295), Recv295 },
    { s_recv296, arrsize(s_recv296), Recv296 },
    { s_recv297, arrsize(s_recv297), Recv297 },
    { s_recv298, arrsize(s_recv298), Recv298 },
    { s_recv299, arrsize(s_recv299), Recv299 },
    { s_recv300, arrsize(s_recv300), Recv300 },
    { s_recv301, arrsize(s_recv301), Recv301 },
    { s_recv302, arrsize(s_recv302), Recv302 },
    { s_recv303, arrsize(s_recv303), Recv303 },
    { s_recv304, arrsize(s_recv304), Recv304 },
    { s_recv305, arrsize(s_recv305), Recv305 },
    { s_recv306, arrsize(s_recv306), Recv306 },
    { s_recv307, arrsize(s_recv307), Recv307 },
    { s_recv308, arrsize(s_recv308), Recv308 },
};

//============================================================================
// Registration
//============================================================================
void GuildCliMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}

bool GuildCliMsgHandleForTest (const void * record) {
    return MsgRecvDispatchForTest(s_recvDefs, arrsize(s_recvDefs), record);
}
