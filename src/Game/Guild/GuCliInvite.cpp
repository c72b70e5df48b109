// GuCliInvite: the guild invitations addressed to the player (indexes reused most recently freed first, counts per kind).
#include "Game/Guild/GuildCliInt.h"
#include "Game/Guild/GuildCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Time.h"

#include <string.h>

// Frees the invitation's index and record; returns the index for the caller's broadcast.
static u32 InvitationDelete (GuildCliContext * context, GuildInvitation * invitation) {
    GuildInvitations & invitations = context->m_invitations;
    const u32          index       = invitation->invitationIndex;
    ASSERT(index && index < invitations.slots.Count() && invitations.slots[index] == invitation);
    ASSERT(invitation->kind < GUILD_INVITATION_KINDS);
    invitations.slots[index] = nullptr;
    invitations.freed.Add(index);
    --invitations.kindCounts[invitation->kind];
    MemFree(invitation);
    return index;
}

void GuildCliInvitationsDropKind (GuildCliContext * context, u32 kind, bool broadcast) {
    GuildInvitations & invitations = context->m_invitations;
    for (unsigned i = 1; i < invitations.slots.Count(); ++i) {
        GuildInvitation * invitation = invitations.slots[i];
        if (!invitation || invitation->kind != kind)
            continue;
        const u32 index = InvitationDelete(context, invitation);
        if (broadcast)
            GuildCliBroadcastValue(GUILD_MSG_INVITATION_GONE, index);
    }
}

void GuildCliInvitationsClear (GuildCliContext * context) {
    GuildInvitations & invitations = context->m_invitations;
    for (unsigned i = 1; i < invitations.slots.Count(); ++i) {
        if (invitations.slots[i])
            InvitationDelete(context, invitations.slots[i]);
    }
    invitations.slots.SetCount(1);
    invitations.freed.Clear();
}

void GuildCliInvitationsDestroy (GuildCliContext * context) {
    GuildCliInvitationsClear(context);
    context->m_invitations.slots.Free();
    context->m_invitations.freed.Free();
}

void GuildCliOnInvitation (GuildCliContext * context, const GuildCliRecvMsg291 & msg) {
    GuildInvitations & invitations = context->m_invitations;
    ASSERT(msg.f7 < GUILD_INVITATION_KINDS);
    GuildInvitation * invitation = (GuildInvitation *)MemAlloc(sizeof(GuildInvitation), MEM_ZERO, __FILE__, __LINE__);
    memcpy(invitation->key.bytes, msg.f1, sizeof(invitation->key.bytes));
    GuildCliCopyText(invitation->guildName, GUILD_NAME_CHARS, msg.f2, GUILD_NAME_CHARS);
    GuildCliCopyText(invitation->tag, GUILD_TAG_CHARS, msg.f3, GUILD_TAG_CHARS);
    GuildCliCopyText(invitation->inviter, GUILD_NAME_CHARS, msg.f4, GUILD_PLAYER_CHARS);
    invitation->value1    = msg.f5;
    invitation->value2    = msg.f6;
    invitation->kind      = msg.f7;
    invitation->arrivalMs = TimeGetMs();
    if (invitations.freed.Count()) {
        invitation->invitationIndex = invitations.freed.Pop();
        invitations.slots[invitation->invitationIndex] = invitation;
    }
    else {
        invitation->invitationIndex = invitations.slots.Add(invitation);
    }
    ++invitations.kindCounts[invitation->kind];
    const GuildInvitationRecord record = { invitation };
    GuildCliBroadcast(GUILD_MSG_INVITATION, &record);
}

void GuildCliOnInvitationGone (GuildCliContext * context, const GuildKey & key, u32 kind) {
    GuildInvitations & invitations = context->m_invitations;
    for (unsigned i = 1; i < invitations.slots.Count(); ++i) {
        GuildInvitation * invitation = invitations.slots[i];
        if (invitation && invitation->kind == kind && GuildCliKeyEqual(invitation->key, key)) {
            GuildCliBroadcastValue(GUILD_MSG_INVITATION_GONE, InvitationDelete(context, invitation));
            return;
        }
    }
}
