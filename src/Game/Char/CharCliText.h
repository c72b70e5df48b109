// CharCliText: the account name record, the server's coded texts assembled from fragments, and its notices to the windows.
#pragma once

#include "Game/Char/CharCli.h"

//============================================================================
// Broadcasts (data as below, valid during the broadcast only)
//============================================================================
#define CHAR_MSG_ACCOUNT_TEXT        0x10000028u  // the text itself
#define CHAR_MSG_PROMPT              0x10000029u  // CharCliMsgPrompt
#define CHAR_MSG_ACCOUNT_NAME_DATA   0x1000002Au  // CharCliAcctNameData
#define CHAR_MSG_ACCOUNT_NAME        0x1000002Bu  // CharCliAcctNameData
#define CHAR_MSG_ACCOUNT_NAME_VALUES 0x1000002Cu  // CharCliAcctNameData
#define CHAR_MSG_PROGRESS_VALUE      0x10000034u  // CharCliMsgProgress
#define CHAR_MSG_PARTY_SIZE          0x10000035u  // u32 value
#define CHAR_MSG_GAME_EVENT_0        0x10000040u  // u32 {agent, value & 1, value & 2}
#define CHAR_MSG_GAME_EVENT_1        0x10000041u  // u32 {agent}
#define CHAR_MSG_GAME_EVENT_2        0x10000042u  // u32 {agent, value}
#define CHAR_MSG_GAME_EVENT_3        0x10000043u  // 3..5: no record
#define CHAR_MSG_CINEMATIC_POINT     0x10000071u  // float {x, y}
#define CHAR_MSG_AGENT_POINT         0x10000073u  // CharCliMsgAgentPoint
#define CHAR_MSG_POSITION_POINT      0x10000074u  // CharCliMsgPositionPoint
#define CHAR_MSG_AGENT_LINE          0x10000080u  // CharCliMsgAgentLine
#define CHAR_MSG_NAMED_LINE          0x10000081u  // CharCliMsgNamedLine
#define CHAR_MSG_PLAYER_LINE         0x10000082u  // CharCliMsgPlayerLine
#define CHAR_MSG_AGENT_EMOTE         0x1000000Cu  // CharCliMsgAgentEmote
#define CHAR_MSG_AGENT_SPEECH        0x10000017u  // CharCliMsgAgentSpeech
#define CHAR_MSG_NAMED_NOTICE        0x1000006Eu  // CharCliMsgNamedNotice
#define CHAR_MSG_NPC_DIALOG_DATA     0x100000A3u  // CharCliMsgNpcDialog
#define CHAR_MSG_SKILL_UNLOCK_QUERY  0x100000A5u  // u32 {agent, skill, 1 when unlocked else 0}
#define CHAR_MSG_INTERACT            0x100000A6u  // CharCliMsgInteract
#define CHAR_MSG_HERO_UNLOCK         0x100000B7u  // CharCliMsgHeroUnlock
#define CHAR_MSG_HINT                0x100000E1u  // UiMsgHint
#define CHAR_MSG_HINT_CLOSE          0x100000E2u  // u32 hint id

// The account name record: at most one, from message 48 until the context is reset.
#define CHAR_ACCOUNT_NAME_VALUES 6
struct CharCliAcctNameData {
    wchar_t * name;                                 // owned
    u32       value[CHAR_ACCOUNT_NAME_VALUES];
    u32       word;                                 // 0
};

struct CharCliMsgPrompt {
    const wchar_t * title;                          // null when empty
    const wchar_t * text;                           // null when empty
    u32             value1;
    float           value;                          // -1.0
    u32             value2;
};

struct CharCliMsgProgress {
    u32   value2;
    float value;                                    // the message's first field / 5
};

struct CharCliMsgAgentPoint {
    float   x, y;
    AgentId agent;
};

struct CharCliMsgPositionPoint {
    u32          value;
    float        amount;
    CharCliPoint position;
};

struct CharCliMsgAgentLine {
    u32             value;
    const wchar_t * line;
    const wchar_t * name;
    AgentId         agent;
    u32             zero;
};

struct CharCliMsgNamedLine {
    u32             value;
    const wchar_t * line;
    const wchar_t * senderName;
    const wchar_t * tag;
};

struct CharCliMsgPlayerLine {
    u32             value;
    const wchar_t * line;
    PlayerId        player;
};

struct CharCliMsgAgentEmote {
    AgentId         agent;
    const wchar_t * name;
    const wchar_t * text;
    u32             zero;
    u32             value;
};

struct CharCliMsgAgentSpeech {
    AgentId         agent;
    const wchar_t * text;
    u32             zero[2];
};

struct CharCliMsgNamedNotice {
    u32             value;
    const wchar_t * name;
};

struct CharCliMsgNpcDialog {
    u32             kind;
    const wchar_t * text;
    u32             value1;
    u32             value2;
};

struct CharCliMsgInteract {
    u32             one;                            // 1
    AgentId         agent;
    const wchar_t * text;                           // the second pending text; null when none
};

// At most this many heroes in one message 120.
#define CHAR_HERO_UNLOCK_MAX 32
struct CharCliMsgHeroUnlock {
    u32          kind;
    u32          count;
    const void * heroes;                            // count hero data records, as the message's handler built them
};

// A hint for the hint window. Hint ids with HINT_ID_BIT_CLIENT set are the
// client's own hints; the server's never have it.
struct UiMsgHint {
    static constexpr u32 HINT_ID_BIT_CLIENT = 0x10000000u;

    u32             hintId;
    const wchar_t * text1;
    const wchar_t * text2;
    const wchar_t * text3;
    u32             value6;
    u32             value7;
    u32             value8;
    u32             durationMs;                     // the message's seconds × 1000 + 500
    u32             value9;
};

//============================================================================
// Operations of the server's messages
//
// Each works on the current context; texts come with the characters of
// their fields. A text without its end, a field beyond its bound or a
// message out of its order is logged at Error with the operation's name and
// the message is dropped.
//============================================================================
// A pending coded text holds at most this many bytes; a fragment that would
// take it further drops the text, and the next fragment starts a new one.
#define CHAR_TEXT_PENDING_MAX_BYTES (1u << 20)

// 48: once between two resets of the context; a second one is refused.
void CharCliOnAccountNameData (const wchar_t * name, unsigned nameChars, const u32 values[CHAR_ACCOUNT_NAME_VALUES]);
// 49, 50: only after 48.
void CharCliOnAccountName (const wchar_t * name, unsigned nameChars);
void CharCliOnAccountNameValues (const u32 values[CHAR_ACCOUNT_NAME_VALUES]);
// 51
void CharCliOnAccountText (const wchar_t * text, unsigned textChars);

// 93, 128: a fragment of the first or the second pending text.
void CharCliOnCodedTextFragment (const wchar_t * text, unsigned textChars);
void CharCliOnCodedText2Fragment (const wchar_t * text, unsigned textChars);
// 94 to 97: the first pending text delivered as a line, then emptied. An
// invalid coded text, and a line of an ignored player, go nowhere. Message
// 94's line goes to the chat window as the communication client's lines do
// (COMM_CLI_MSG_TEXT).
void CharCliOnChatMessage (u32 playerId, u32 channel);
void CharCliOnAgentMessage (AgentId agent, const wchar_t * name, unsigned nameChars, u32 value);
void CharCliOnNamedMessage (u32 value, const wchar_t * name, unsigned nameChars, const wchar_t * tag,
                            unsigned tagChars);
void CharCliOnPlayerMessage (u32 playerId, u32 value);
// 129: the second pending text goes with the interaction, then is emptied.
void CharCliOnInteract (AgentId agent);

// 112, 124, 125, 91: words kept about the controlled character and the client.
void CharCliOnPartySize (u32 value);
void CharCliOnControlledAux2 (u32 value);
void CharCliOnControlledAux3 (u32 value);
void CharCliOnClientFlags (u32 flags);

// Notices: passed on to the windows, nothing kept.
// 61
void CharCliOnPrompt (const wchar_t * title, unsigned titleChars, const wchar_t * text, unsigned textChars, u32 value1,
                      u32 value2);
// 69, 70, 71
void CharCliOnCinematicPoint (float x, float y);
void CharCliOnAgentPoint (float x, float y, AgentId agent);
void CharCliOnPositionPoint (u32 value, float amount, const CharCliPoint & position);
// 107
void CharCliOnProgressValue (u32 value, u32 value2);
// 120
void CharCliOnHeroUnlock (u32 kind, u32 count, const void * heroes);
// 122: fields in the message's order (seconds is its fifth).
void CharCliOnHint (u32 hintId, const wchar_t * text1, unsigned text1Chars, const wchar_t * text2, unsigned text2Chars,
                    const wchar_t * text3, unsigned text3Chars, u32 seconds, u32 value6, u32 value7, u32 value8,
                    u32 value9);
// 123
void CharCliOnHintClose (u32 hintId);
// 126
void CharCliOnNpcDialogData (u32 kind, const wchar_t * text, unsigned textChars, u32 value1, u32 value2);
// 130: whether the skill's bit is set in the skill bit array of message 211.
void CharCliOnSkillUnlockQuery (AgentId agent, u32 skill);
// 131: kinds 0..5; others are passed over.
void CharCliOnGameEvent (AgentId agent, u32 kind, u32 value);
// 158
void CharCliOnAgentEmote (AgentId agent, const wchar_t * name, unsigned nameChars, u32 value, const wchar_t * text,
                          unsigned textChars);
// 165
void CharCliOnAgentSpeech (AgentId agent, const wchar_t * text, unsigned textChars);
// 253
void CharCliOnNamedNotice (const wchar_t * name, unsigned nameChars, u32 value);
