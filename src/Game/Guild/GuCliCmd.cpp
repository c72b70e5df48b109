// GuCliCmd: the player's guild requests, checked against the player's rank and sent to the game server; a local refusal answers as the server would, with the request's tag.
#include "Game/Guild/GuildCliInt.h"
#include "Game/Guild/GuildCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"

#include <string.h>

static GuildCliContext * Context () {
    GuildCliContext * context = GuildCliGetContext();
    ASSERT_TEXT(context, "GuildCliGetContext()");
    return context;
}

// True when the player's rank reaches the request's; else the refusal is
// reported with the tag and nothing is sent.
static bool RankAtLeast (int rank, u32 tag) {
    if ((int)Context()->m_ownRank >= rank)
        return true;
    GuildCliBroadcastPair(GUILD_MSG_RESULT, tag, GUILD_RESULT_RANK);
    return false;
}

// The requests of one text of 20 units: {tag, text}.
template <class T>
static void SendText (u32 msgId, const wchar_t * text, u32 tag) {
    T msg = {};
    msg.id = msgId;
    msg.f1 = tag;
    StrCopy(msg.f2, text ? text : L"", arrsize(msg.f2));
    GuildCliSendRecord(msg);
}

void GuildCliInviteByName (const wchar_t * name, u32 tag) {
    if (RankAtLeast(GUILD_RANK_LEADER, tag))
        SendText<GuildCliSendMsg179>(179, name, tag);
}

void GuildCliLeaderCommand180 (const wchar_t * text, u32 tag) {
    if (RankAtLeast(GUILD_RANK_LEADER, tag))
        SendText<GuildCliSendMsg180>(180, text, tag);
}

static void SendMemberCommand (const wchar_t * memberName, u32 tag, u32 mode) {
    GuildCliSendMsg181 msg = {};
    msg.id = 181;
    msg.f1 = tag;
    StrCopy(msg.f2, memberName ? memberName : L"", arrsize(msg.f2));
    msg.f3 = mode;
    GuildCliSendRecord(msg);
}

void GuildCliMemberCommandSet (const wchar_t * memberName, u32 tag) {
    if (RankAtLeast(GUILD_RANK_OFFICER, tag))
        SendMemberCommand(memberName, tag, 1);
}

void GuildCliMemberCommandClear (const wchar_t * memberName, u32 tag) {
    if (RankAtLeast(GUILD_RANK_LEADER, tag))
        SendMemberCommand(memberName, tag, 0);
}

void GuildCliMemberCommandMode2 (const wchar_t * memberName, u32 tag) {
    if (RankAtLeast(GUILD_RANK_OFFICER, tag))
        SendMemberCommand(memberName, tag, 2);
}

// 182 and 183 answer an invitation: its guild key and kind go out.
template <class T>
static void SendInvitationCommand (u32 msgId, u32 invitationIndex, u32 tag) {
    const GuildInvitation * invitation = GuildCliGetInvitation(invitationIndex);
    if (!invitation) {
        GuildCliBroadcastPair(GUILD_MSG_RESULT, tag, GUILD_RESULT_NO_INVITATION);
        return;
    }
    T msg = {};
    msg.id = msgId;
    msg.f1 = tag;
    memcpy(msg.f2, invitation->key.bytes, sizeof(msg.f2));
    msg.f3 = invitation->kind;
    GuildCliSendRecord(msg);
}

void GuildCliInvitationCommand182 (u32 invitationIndex, u32 tag) {
    SendInvitationCommand<GuildCliSendMsg182>(182, invitationIndex, tag);
}

void GuildCliInvitationCommand183 (u32 invitationIndex, u32 tag) {
    SendInvitationCommand<GuildCliSendMsg183>(183, invitationIndex, tag);
}

void GuildCliCommand184 (const wchar_t * text, u32 tag) {
    if (RankAtLeast(GUILD_RANK_OFFICER, tag))
        SendText<GuildCliSendMsg184>(184, text, tag);
}

void GuildCliCommand185 (u32 value, u32 tag) {
    if (!RankAtLeast(GUILD_RANK_LEADER, tag))
        return;
    // The value travels as 16 bits.
    const GuildCliSendMsg185 msg = { 185, tag, value & 0xFFFFu };
    GuildCliSendRecord(msg);
}

void GuildCliCommand186 (const wchar_t * text, u32 tag) {
    if (RankAtLeast(GUILD_RANK_OFFICER, tag))
        SendText<GuildCliSendMsg186>(186, text, tag);
}

void GuildCliCommand187 (u32 tag) {
    const GuildCliSendMsg187 msg = { 187, tag };
    GuildCliSendRecord(msg);
}

void GuildCliCommand188 (u32 tag) {
    // A guild heading its alliance has nothing to ask here: no request, no answer.
    if (GuildCliGetListedGuild() == Context()->m_ownGuild)
        return;
    const GuildCliSendMsg188 msg = { 188, tag };
    GuildCliSendRecord(msg);
}

void GuildCliCommand189 (const wchar_t * text, u32 tag) {
    if (RankAtLeast(GUILD_RANK_OFFICER, tag))
        SendText<GuildCliSendMsg189>(189, text, tag);
}

void GuildCliSetAnnouncement (const wchar_t * text, u32 tag) {
    if (RankAtLeast(GUILD_RANK_OFFICER, tag))
        SendText<GuildCliSendMsg190>(190, text, tag);
}

static void SendCommand191 (const wchar_t * text, u32 tag, u32 mode) {
    if (!RankAtLeast(GUILD_RANK_OFFICER, tag))
        return;
    GuildCliSendMsg191 msg = {};
    msg.id = 191;
    msg.f1 = tag;
    msg.f2 = mode;
    StrCopy(msg.f3, text ? text : L"", arrsize(msg.f3));
    GuildCliSendRecord(msg);
}

void GuildCliCommand191Mode2 (const wchar_t * text, u32 tag) {
    SendCommand191(text, tag, 2);
}

void GuildCliCommand191Mode0 (const wchar_t * text, u32 tag) {
    SendCommand191(text, tag, 0);
}
