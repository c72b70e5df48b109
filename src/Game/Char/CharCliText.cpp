// CharCliText: the account name record, the server's coded texts assembled from fragments, and its notices to the windows.
#include "Game/Char/CharCliText.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliTextForTest.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharData.h"
#include "Game/Comm/CommCli.h"
#include "Game/Friend/Friend.h"

#include <new>
#include <string.h>

// Player-name references of the server's texts (parameter kinds 13..15).
#define CHAR_TEXT_NAME_KIND_FIRST 13
#define CHAR_TEXT_NAME_KIND_LAST  15
// What a player's chat line ends with, by the sex slot of the player's appearance.
#define CHAR_TEXT_LINE_SEX_SET    10
#define CHAR_TEXT_LINE_SEX_CLEAR  11
// Game event kinds that are told to the windows.
#define CHAR_GAME_EVENT_KINDS     6

struct CharCliTextState {
    CharCliAcctNameData * acctNameData;     // null until message 48
    // The pending coded texts; the count includes the terminator, 0: none pending.
    TArray<wchar_t>       pending1;
    TArray<wchar_t>       pending2;
};

//============================================================================
// Life
//============================================================================
static void FreeAcctName (CharCliTextState * texts) {
    if (!texts->acctNameData)
        return;
    MemFree(texts->acctNameData->name);
    MemFree(texts->acctNameData);
    texts->acctNameData = nullptr;
}

void CharCliTextInit (CharCliContext * context) {
    CharCliAreaNew(context->texts);
}

void CharCliTextFree (CharCliContext * context) {
    if (!context->texts)
        return;
    FreeAcctName(context->texts);
    CharCliAreaDelete(context->texts);
}

void CharCliTextReset (CharCliContext * context) {
    FreeAcctName(context->texts);
    context->texts->pending1.Free();
    context->texts->pending2.Free();
}

//============================================================================
// Checks of the server's fields
//============================================================================
// The text ends within its field (its length in *length when asked);
// logged, and false, when it does not.
static bool TextEnds (const char * op, const wchar_t * text, unsigned chars, unsigned * length = nullptr) {
    for (unsigned i = 0; text && i < chars; ++i) {
        if (!text[i]) {
            if (length)
                *length = i;
            return true;
        }
    }
    LogPrint(LOG_ERROR, "%s: a text without its end, the message is dropped", op);
    return false;
}

// The context's text state; null (logged) without a character client.
static CharCliTextState * TextsFor (const char * op) {
    CharCliContext * context = CharCliContextFor(op);
    return context ? context->texts : nullptr;
}

static const wchar_t * NullWhenEmpty (const wchar_t * text) {
    return *text ? text : nullptr;
}

//============================================================================
// The account name record (48 to 51)
//============================================================================
void CharCliOnAccountNameData (const wchar_t * name, unsigned nameChars, const u32 values[CHAR_ACCOUNT_NAME_VALUES]) {
    static const char kOp[] = "CharCliOnAccountNameData";
    CharCliTextState * texts = TextsFor(kOp);
    if (!texts || !TextEnds(kOp, name, nameChars))
        return;
    // The server sends it once between two resets: a second one would
    // replace what the windows were told.
    if (texts->acctNameData) {
        LogPrint(LOG_ERROR, "%s: the account name record exists already, the message is dropped", kOp);
        return;
    }
    CharCliAcctNameData * data = (CharCliAcctNameData *)MEM_ALLOCZ(sizeof(CharCliAcctNameData));
    data->name                 = StrDup(name);
    memcpy(data->value, values, sizeof(data->value));
    texts->acctNameData = data;
    CharCliBroadcast(CHAR_MSG_ACCOUNT_NAME_DATA, data);
}

// The record messages 49 and 50 change; null (logged) before message 48.
static CharCliAcctNameData * AcctNameFor (const char * op, CharCliTextState * texts) {
    if (!texts->acctNameData)
        LogPrint(LOG_ERROR, "%s: no account name record yet, the message is dropped", op);
    return texts->acctNameData;
}

void CharCliOnAccountName (const wchar_t * name, unsigned nameChars) {
    static const char kOp[] = "CharCliOnAccountName";
    CharCliTextState * texts = TextsFor(kOp);
    if (!texts || !TextEnds(kOp, name, nameChars))
        return;
    CharCliAcctNameData * data = AcctNameFor(kOp, texts);
    if (!data)
        return;
    MemFree(data->name);
    data->name = StrDup(name);
    CharCliBroadcast(CHAR_MSG_ACCOUNT_NAME, data);
}

void CharCliOnAccountNameValues (const u32 values[CHAR_ACCOUNT_NAME_VALUES]) {
    static const char kOp[] = "CharCliOnAccountNameValues";
    CharCliTextState * texts = TextsFor(kOp);
    if (!texts)
        return;
    CharCliAcctNameData * data = AcctNameFor(kOp, texts);
    if (!data)
        return;
    memcpy(data->value, values, sizeof(data->value));
    CharCliBroadcast(CHAR_MSG_ACCOUNT_NAME_VALUES, data);
}

void CharCliOnAccountText (const wchar_t * text, unsigned textChars) {
    static const char kOp[] = "CharCliOnAccountText";
    if (!CharCliContextFor(kOp) || !TextEnds(kOp, text, textChars))
        return;
    CharCliBroadcast(CHAR_MSG_ACCOUNT_TEXT, (void *)text);
}

//============================================================================
// Pending coded texts (93, 128)
//============================================================================
// Each fragment overwrites the terminator of the text so far.
static void AppendFragment (const char * op, TArray<wchar_t> * pending, const wchar_t * text, unsigned textChars) {
    unsigned length;
    if (!TextEnds(op, text, textChars, &length))
        return;
    unsigned count = pending->Count();
    unsigned base   = count ? count - 1 : 0;
    if ((size_t)(base + length + 1) * sizeof(wchar_t) > CHAR_TEXT_PENDING_MAX_BYTES) {
        LogPrint(LOG_ERROR, "%s: the text grows past %u bytes, it is dropped and the next fragment starts anew", op,
                 CHAR_TEXT_PENDING_MAX_BYTES);
        pending->Free();
        return;
    }
    pending->SetCount(base + length + 1);
    memcpy(pending->Data() + base, text, (length + 1) * sizeof(wchar_t));
}

void CharCliOnCodedTextFragment (const wchar_t * text, unsigned textChars) {
    static const char kOp[] = "CharCliOnCodedTextFragment";
    if (CharCliTextState * texts = TextsFor(kOp))
        AppendFragment(kOp, &texts->pending1, text, textChars);
}

void CharCliOnCodedText2Fragment (const wchar_t * text, unsigned textChars) {
    static const char kOp[] = "CharCliOnCodedText2Fragment";
    if (CharCliTextState * texts = TextsFor(kOp))
        AppendFragment(kOp, &texts->pending2, text, textChars);
}

//============================================================================
// Delivering the first pending text (94 to 97)
//============================================================================
// The line of the first pending text with its player names resolved; null
// (the text dropped) when the text is no valid coded text. Without a text
// the line is empty.
static const wchar_t * BuildLine (CharCliTextState * texts) {
    if (!texts->pending1.Count())
        return L"";
    const wchar_t * text = texts->pending1.Data();
    if (!TextValidateCoded(text)) {
        LogPrint(LOG_ERROR, "Invalid coded string received from server");
        return nullptr;
    }
    // Only a player-name parameter word can make the built line differ from
    // the text: without one the text is the line, and long texts skip a
    // second and third pass over them. (A literal character of the same
    // value only sends the text through the builder.)
    for (const wchar_t * unit = text; *unit; ++unit) {
        if (*unit >= WORD_VALUE_BASE + CHAR_TEXT_NAME_KIND_FIRST && *unit <= WORD_VALUE_BASE + CHAR_TEXT_NAME_KIND_LAST)
            return TextBuildFromMarkup(text, CHAR_TEXT_NAME_KIND_FIRST, CHAR_TEXT_NAME_KIND_LAST, CharCliPlayerGetName);
    }
    return text;
}

// The player's record when the id is inside the table, else null.
static const CharCliPlayer * PlayerInTable (CharCliContext * context, PlayerId playerId) {
    return playerId && playerId < context->players.Count() ? &context->players[playerId] : nullptr;
}

// The player id of a line: a class-range id is no player (logged).
static bool LinePlayerFits (const char * op, u32 playerId) {
    if (playerId & CHAR_CLASS_BASE_MASK) {
        LogPrint(LOG_ERROR, "%s (player 0x%08x): not a player id, the line is dropped", op, playerId);
        return false;
    }
    return true;
}

static bool PlayerIsIgnored (CharCliContext * context, PlayerId playerId) {
    const CharCliPlayer * player = PlayerInTable(context, playerId);
    return player && player->name && FriendIsIgnored(player->name);
}

// Builds the line of the first pending text and hands it to send, which may
// still refuse it; the pending text is emptied in every case.
template <class Send>
static void DeliverLine (const char * op, Send send) {
    CharCliContext * context = CharCliContextFor(op);
    if (!context)
        return;
    if (const wchar_t * line = BuildLine(context->texts))
        send(context, line);
    context->texts->pending1.Clear();
}

void CharCliOnChatMessage (u32 playerId, u32 channel) {
    static const char kOp[] = "CharCliOnChatMessage";
    DeliverLine(kOp, [&](CharCliContext * context, const wchar_t * line) {
        if (!LinePlayerFits(kOp, playerId) || PlayerIsIgnored(context, playerId))
            return;
        PlayerId sender = playerId ? playerId : context->controlledPlayerId;
        if (const CharCliPlayer * player = PlayerInTable(context, sender)) {
            u32 sex = CharDataAppearanceGet(CHAR_APPEARANCE_SEX, player->words[CHAR_CLASS_WORD_PACKED]);
            line    = TextConcat(line, sex ? CHAR_TEXT_LINE_SEX_SET : CHAR_TEXT_LINE_SEX_CLEAR);
        }
        CommCliTextMsg msg = { channel, line };
        CharCliBroadcast(COMM_CLI_MSG_TEXT, &msg);
    });
}

void CharCliOnAgentMessage (AgentId agent, const wchar_t * name, unsigned nameChars, u32 value) {
    static const char kOp[] = "CharCliOnAgentMessage";
    DeliverLine(kOp, [&](CharCliContext *, const wchar_t * line) {
        if (!TextEnds(kOp, name, nameChars))
            return;
        CharCliMsgAgentLine msg = { value, line, name, agent, 0 };
        CharCliBroadcast(CHAR_MSG_AGENT_LINE, &msg);
    });
}

void CharCliOnNamedMessage (u32 value, const wchar_t * name, unsigned nameChars, const wchar_t * tag,
                            unsigned tagChars) {
    static const char kOp[] = "CharCliOnNamedMessage";
    DeliverLine(kOp, [&](CharCliContext *, const wchar_t * line) {
        if (!TextEnds(kOp, name, nameChars) || !TextEnds(kOp, tag, tagChars) || FriendIsIgnored(name))
            return;
        CharCliMsgNamedLine msg = { value, line, name, tag };
        CharCliBroadcast(CHAR_MSG_NAMED_LINE, &msg);
    });
}

void CharCliOnPlayerMessage (u32 playerId, u32 value) {
    static const char kOp[] = "CharCliOnPlayerMessage";
    DeliverLine(kOp, [&](CharCliContext * context, const wchar_t * line) {
        if (!LinePlayerFits(kOp, playerId) || PlayerIsIgnored(context, playerId))
            return;
        CharCliMsgPlayerLine msg = { value, line, playerId };
        CharCliBroadcast(CHAR_MSG_PLAYER_LINE, &msg);
    });
}

void CharCliOnInteract (AgentId agent) {
    static const char kOp[] = "CharCliOnInteract";
    CharCliContext * context = CharCliContextFor(kOp);
    if (!context)
        return;
    if (context->playerControlledChar)
        CharCliAgentFaceAgent((CCharCliBase *)context->playerControlledChar, agent);
    // The dialog window shows the text as a coded text: one that is not
    // goes as none.
    TArray<wchar_t> & pending = context->texts->pending2;
    const wchar_t *   text    = pending.Count() && pending[0] ? pending.Data() : nullptr;
    if (text && !TextValidateCoded(text)) {
        LogPrint(LOG_ERROR, "%s (agent %u): the dialog text is no valid coded text, it goes as none", kOp, agent);
        text = nullptr;
    }
    CharCliMsgInteract msg = { 1, agent, text };
    CharCliBroadcast(CHAR_MSG_INTERACT, &msg);
    pending.Clear();
}

//============================================================================
// Words kept (112, 124, 125, 91)
//============================================================================
void CharCliOnPartySize (u32 value) {
    CharCliContext * context = CharCliContextFor("CharCliOnPartySize");
    if (!context)
        return;
    context->controlledAux = value;
    u32 data[1]            = { value };
    CharCliBroadcast(CHAR_MSG_PARTY_SIZE, data);
}

void CharCliOnControlledAux2 (u32 value) {
    if (CharCliContext * context = CharCliContextFor("CharCliOnControlledAux2"))
        context->controlledAux2 = value;
}

void CharCliOnControlledAux3 (u32 value) {
    // Nothing of the client reads this word.
    (void)value;
}

void CharCliOnClientFlags (u32 flags) {
    if (CharCliContext * context = CharCliContextFor("CharCliOnClientFlags"))
        context->clientFlags = flags;
}

//============================================================================
// Notices
//============================================================================
void CharCliOnPrompt (const wchar_t * title, unsigned titleChars, const wchar_t * text, unsigned textChars, u32 value1,
                      u32 value2) {
    static const char kOp[] = "CharCliOnPrompt";
    if (!CharCliContextFor(kOp) || !TextEnds(kOp, title, titleChars) || !TextEnds(kOp, text, textChars))
        return;
    CharCliMsgPrompt msg = { NullWhenEmpty(title), NullWhenEmpty(text), value1, -1.0f, value2 };
    CharCliBroadcast(CHAR_MSG_PROMPT, &msg);
}

void CharCliOnCinematicPoint (float x, float y) {
    float data[2] = { x, y };
    CharCliBroadcast(CHAR_MSG_CINEMATIC_POINT, data);
}

void CharCliOnAgentPoint (float x, float y, AgentId agent) {
    CharCliMsgAgentPoint msg = { x, y, agent };
    CharCliBroadcast(CHAR_MSG_AGENT_POINT, &msg);
}

void CharCliOnPositionPoint (u32 value, float amount, const CharCliPoint & position) {
    CharCliMsgPositionPoint msg = { value, amount, position };
    CharCliBroadcast(CHAR_MSG_POSITION_POINT, &msg);
}

void CharCliOnProgressValue (u32 value, u32 value2) {
    CharCliMsgProgress msg = { value2, (float)value / 5.0f };
    CharCliBroadcast(CHAR_MSG_PROGRESS_VALUE, &msg);
}

void CharCliOnHeroUnlock (u32 kind, u32 count, const void * heroes) {
    static const char kOp[] = "CharCliOnHeroUnlock";
    if (count > CHAR_HERO_UNLOCK_MAX || (count && !heroes)) {
        LogPrint(LOG_ERROR, "%s (kind %u): %u heroes, at most %u, the message is dropped", kOp, kind, count,
                 CHAR_HERO_UNLOCK_MAX);
        return;
    }
    CharCliMsgHeroUnlock msg = { kind, count, count ? heroes : nullptr };
    CharCliBroadcast(CHAR_MSG_HERO_UNLOCK, &msg);
}

// A hint lasts its seconds and half a second more; a longer time than the
// millisecond word holds lasts as long as it can.
static u32 HintDurationMs (u32 seconds) {
    const u32 maxSeconds = (0xFFFFFFFFu - 500u) / 1000u;
    return seconds > maxSeconds ? 0xFFFFFFFFu : seconds * 1000u + 500u;
}

void CharCliOnHint (u32 hintId, const wchar_t * text1, unsigned text1Chars, const wchar_t * text2, unsigned text2Chars,
                    const wchar_t * text3, unsigned text3Chars, u32 seconds, u32 value6, u32 value7, u32 value8,
                    u32 value9) {
    static const char kOp[] = "CharCliOnHint";
    // The client's own hints are told apart by this bit: a server's hint
    // with it would be taken for one of them.
    if (hintId & UiMsgHint::HINT_ID_BIT_CLIENT) {
        LogPrint(LOG_ERROR, "%s (hint 0x%08x): the id has the client's own bit, the message is dropped", kOp, hintId);
        return;
    }
    if (!TextEnds(kOp, text1, text1Chars) || !TextEnds(kOp, text2, text2Chars) || !TextEnds(kOp, text3, text3Chars))
        return;
    UiMsgHint msg = { hintId, text1, text2, text3, value6, value7, value8, HintDurationMs(seconds), value9 };
    CharCliBroadcast(CHAR_MSG_HINT, &msg);
}

void CharCliOnHintClose (u32 hintId) {
    u32 data[1] = { hintId };
    CharCliBroadcast(CHAR_MSG_HINT_CLOSE, data);
}

void CharCliOnNpcDialogData (u32 kind, const wchar_t * text, unsigned textChars, u32 value1, u32 value2) {
    static const char kOp[] = "CharCliOnNpcDialogData";
    if (!TextEnds(kOp, text, textChars))
        return;
    CharCliMsgNpcDialog msg = { kind, text, value1, value2 };
    CharCliBroadcast(CHAR_MSG_NPC_DIALOG_DATA, &msg);
}

void CharCliOnSkillUnlockQuery (AgentId agent, u32 skill) {
    CharCliContext * context = CharCliContextFor("CharCliOnSkillUnlockQuery");
    if (!context)
        return;
    // A skill beyond the bit set is simply not unlocked.
    u32 data[3] = { agent, skill, context->skillBits2.Test(skill) ? 1u : 0u };
    CharCliBroadcast(CHAR_MSG_SKILL_UNLOCK_QUERY, data);
}

void CharCliOnGameEvent (AgentId agent, u32 kind, u32 value) {
    if (kind >= CHAR_GAME_EVENT_KINDS)
        return;
    u32 data[3] = { agent, 0, 0 };
    switch (kind) {
        case 0:
            data[1] = value & 1;
            data[2] = value & 2;
            break;
        case 2:
            data[1] = value;
            break;
        default:
            break;
    }
    CharCliBroadcast(CHAR_MSG_GAME_EVENT_0 + kind, kind < 3 ? data : nullptr);
}

void CharCliOnAgentEmote (AgentId agent, const wchar_t * name, unsigned nameChars, u32 value, const wchar_t * text,
                          unsigned textChars) {
    static const char kOp[] = "CharCliOnAgentEmote";
    if (!TextEnds(kOp, name, nameChars) || !TextEnds(kOp, text, textChars))
        return;
    CharCliMsgAgentEmote msg = { agent, name, text, 0, value };
    CharCliBroadcast(CHAR_MSG_AGENT_EMOTE, &msg);
}

void CharCliOnAgentSpeech (AgentId agent, const wchar_t * text, unsigned textChars) {
    static const char kOp[] = "CharCliOnAgentSpeech";
    if (!TextEnds(kOp, text, textChars))
        return;
    CharCliMsgAgentSpeech msg = { agent, text, { 0, 0 } };
    CharCliBroadcast(CHAR_MSG_AGENT_SPEECH, &msg);
}

void CharCliOnNamedNotice (const wchar_t * name, unsigned nameChars, u32 value) {
    static const char kOp[] = "CharCliOnNamedNotice";
    if (!TextEnds(kOp, name, nameChars))
        return;
    CharCliMsgNamedNotice msg = { value, name };
    CharCliBroadcast(CHAR_MSG_NAMED_NOTICE, &msg);
}

//============================================================================
// Test seams
//============================================================================
unsigned CharCliTextGetPendingForTest (unsigned text) {
    CharCliTextState * texts = CharCliGetContext()->texts;
    return text == 1 ? texts->pending1.Count() : texts->pending2.Count();
}
