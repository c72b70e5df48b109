// GuCliMember: the own guild's member table (indexes reused most recently freed first, counts per rank, the name hash) and the staged member update.
#include "Game/Guild/GuildCliInt.h"
#include "Game/Guild/GuildCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"

#include <string.h>
#include <new>

GuildMember * GuildCliMemberByName (const GuildCliContext * context, const wchar_t * keyName) {
    return (GuildMember *)context->m_members.byName.FindIf(StrHash(keyName), [keyName](void * node) {
        return !StrCmp(((const GuildMember *)node)->keyName, keyName);
    });
}

// Frees the member's index and record; the caller tells the windows.
static u32 MemberDelete (GuildCliContext * context, GuildMember * member) {
    GuildMembers & members = context->m_members;
    const u32      index   = member->memberIndex;
    ASSERT(index && index < members.slots.Count() && members.slots[index] == member && member->rank < GUILD_RANKS);
    members.slots[index] = nullptr;
    members.freed.Add(index);
    --members.count;
    --members.rankCounts[member->rank];
    member->~GuildMember();
    MemFree(member);
    return index;
}

void GuildCliMembersClear (GuildCliContext * context) {
    GuildMembers & members = context->m_members;
    for (unsigned i = 1; i < members.slots.Count(); ++i) {
        if (members.slots[i])
            MemberDelete(context, members.slots[i]);
    }
    members.slots.SetCount(1);
    members.freed.Clear();
    ASSERT(!members.count);
}

void GuildCliMembersDestroy (GuildCliContext * context) {
    GuildCliMembersClear(context);
    context->m_members.slots.Free();
    context->m_members.freed.Free();
    context->m_members.byName.HashClear();
}

void GuildCliOnMember (GuildCliContext * context, const GuildCliRecvMsg295 & msg) {
    GuildMembers & members = context->m_members;
    ASSERT(msg.f9 < GUILD_RANKS);
    wchar_t keyName[GUILD_PLAYER_CHARS];
    GuildCliCopyText(keyName, GUILD_PLAYER_CHARS, msg.f1, GUILD_PLAYER_CHARS);
    if (GuildMember * old = GuildCliMemberByName(context, keyName))
        GuildCliBroadcastValue(GUILD_MSG_MEMBER_REMOVED, MemberDelete(context, old));
    GuildMember * member = new (MemAlloc(sizeof(GuildMember), MEM_ZERO, __FILE__, __LINE__)) GuildMember;
    StrCopy(member->keyName, keyName, GUILD_PLAYER_CHARS);
    GuildCliCopyText(member->displayName, GUILD_PLAYER_CHARS, msg.f2, GUILD_PLAYER_CHARS);
    if (!member->displayName[0])
        StrCopy(member->displayName, member->keyName, GUILD_PLAYER_CHARS);
    GuildCliCopyText(member->thirdName, GUILD_PLAYER_CHARS, msg.f3, GUILD_PLAYER_CHARS);
    GuildCliCopyText(member->text, GUILD_TEXT_CHARS, msg.f4, GUILD_TEXT_CHARS);
    member->valueA = msg.f6;
    member->valueB = msg.f7;
    member->online = msg.f8;
    member->rank   = msg.f9;
    member->timeMs = TimeGetMs();
    if (members.freed.Count()) {
        member->memberIndex = members.freed.Pop();
        members.slots[member->memberIndex] = member;
    }
    else {
        member->memberIndex = members.slots.Add(member);
    }
    ++members.count;
    ++members.rankCounts[member->rank];
    members.byName.HashAdd(member, StrHash(member->keyName));
    const GuildMemberRecord record = { member->keyName };
    GuildCliBroadcast(GUILD_MSG_MEMBER_ADDED, &record);
}

void GuildCliOnMemberGone (GuildCliContext * context, const wchar_t * keyName, unsigned nameChars) {
    wchar_t name[GUILD_PLAYER_CHARS];
    GuildCliCopyText(name, GUILD_PLAYER_CHARS, keyName, nameChars);
    if (GuildMember * member = GuildCliMemberByName(context, name))
        GuildCliBroadcastValue(GUILD_MSG_MEMBER_REMOVED, MemberDelete(context, member));
}

//============================================================================
// Staged update
//============================================================================
GuildMemberUpdate * GuildCliStaged (GuildCliContext * context) {
    if (!context->memberUpdate)
        context->memberUpdate = (GuildMemberUpdate *)MemAlloc(sizeof(GuildMemberUpdate), MEM_ZERO, __FILE__, __LINE__);
    return context->memberUpdate;
}

void GuildCliStagedDrop (GuildCliContext * context) {
    MemFree(context->memberUpdate);
    context->memberUpdate = nullptr;
}

void GuildCliOnMemberUpdate (GuildCliContext * context, const wchar_t * keyName, unsigned nameChars) {
    wchar_t name[GUILD_PLAYER_CHARS];
    GuildCliCopyText(name, GUILD_PLAYER_CHARS, keyName, nameChars);
    GuildMember * member = GuildCliMemberByName(context, name);
    if (!member)
        return;
    const GuildMemberUpdate * update = context->memberUpdate;
    if (!update) {
        LogPrint(LOG_ERROR, "GuildCliOnMemberUpdate: an update of %S with no parts staged, the message is dropped", name);
        return;
    }
    const u32 oldTime   = member->timeMs;
    const u32 oldOnline = member->online;
    if (update->flags & GUILD_STAGED_DISPLAY)
        StrCopy(member->displayName, update->displayName, GUILD_PLAYER_CHARS);
    if (update->flags & GUILD_STAGED_TEXT)
        StrCopy(member->text, update->text, GUILD_TEXT_CHARS);
    if (update->flags & GUILD_STAGED_VALUE) {
        member->valueA = update->valueA;
        member->online = update->online;
        member->timeMs = TimeGetMs();
    }
    if (update->flags & GUILD_STAGED_RANK) {
        ASSERT(update->rank < GUILD_RANKS);
        --context->m_members.rankCounts[member->rank];
        ++context->m_members.rankCounts[update->rank];
        member->rank = update->rank;
    }
    const GuildMemberUpdateRecord record = { member->keyName, oldTime, oldOnline };
    GuildCliBroadcast(GUILD_MSG_MEMBER_UPDATED, &record);
    GuildCliStagedDrop(context);
}
