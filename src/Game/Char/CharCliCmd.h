// CharCliCmd: the character client's commands: what the windows and the game view ask the server for, checked against what the client knows, and the readings they make of its feature areas.
#pragma once

#include "Game/Char/CharCli.h"
#include "Game/Char/CharCliHero.h"

//============================================================================
// Commands
//
// A command checks the client's state and sends one message, or nothing; it
// never changes the state, which follows the server's answer. Unless said
// otherwise a command sends whatever the client's state. The checks:
//   game map      MissionCliGetMap() is MISSION_MAP_GAME
//   outpost       MissionCliGetMap() is MISSION_MAP_OUTPOST
//   controlled    a controlled character exists
//   alive         the controlled character is not dead
//   stops         the controlled character stops moving before the send
// Arguments that fail the assertions named are the calling window's fault.
//============================================================================
// Items of one side of a merchant transaction or quote.
#define CHAR_MAX_TRANSACT_ITEM_COUNT 16
// Items a guild service may name: the room of its message.
#define CHAR_MAX_GUILD_SERVICE_ITEMS 4
// Knots of a line drawn on the map.
#define CHAR_MAX_MAP_LINE_KNOTS 16
// Choices of a vote.
#define CHAR_VOTES 6
// Bytes of the server-kept character preference data.
#define CHAR_PREF_DATA_BYTES 256
// Words of a guild's tabard design.
#define CHAR_TABARD_DESIGN_WORDS 7
// The guild name and tag as the server takes them, terminators included:
// a longer text is cut.
#define CHAR_GUILD_NAME_CHARS 32
#define CHAR_GUILD_TAG_CHARS  6

// A knot of a map line; each coordinate travels in 16 bits.
struct CharCliKnot {
    i32 x;
    i32 y;
};

// Heroes (the hero id 1 .. CONST_HEROES - 1; removal also takes CONST_HEROES).
void CharCliHeroSetAiMode (AgentId agent, u32 mode);                // mode < CHAR_AI_MODES
void CharCliHeroSetTarget (AgentId agent, AgentId target);          // 0 clears
void CharCliHeroSendCommand23 (AgentId agent);
void CharCliHeroAddToParty (u32 hero);                              // outpost
void CharCliHeroRemoveFromParty (u32 hero);                         // outpost
// The hero's custom look cleared, or taken from the controlled player's
// composite; told to the server (the party too, in an outpost).
void CharCliMercenaryReset (u32 hero);
void CharCliMercenaryAssign (u32 hero, u32 value);

void CharCliSkillSendHotKeyAlt (AgentId agent, unsigned hotKey);   // hotKey < CHAR_SKILL_HOTKEYS
// Game map, controlled, alive; the slot must hold a usable skill that the
// map allows; most skills stop the controlled character.
void CharCliSkillUseHotKey (AgentId agent, unsigned hotKey, AgentId target, u32 value);

// Game map.
void CharCliCompassSendStroke (AgentId stroke, const CharCliPoint & point);
void CharCliCompassSendPoint (const CharCliPoint & point);
void CharCliDropItem (u32 item);
void CharCliDropItemCount (u32 item, u32 count);

void CharCliSendViewOption (u32 value);
void CharCliSendCommand33 (AgentId agent, u32 value);
void CharCliSendCommand34 (AgentId agent, u32 value);
void CharCliSendCoreAction (u32 kind, AgentId target);
void CharCliSendCommand36 (AgentId agent, u32 value);
void CharCliSendEquipSet (AgentId agent, u32 item, u32 value);
void CharCliSendCommand43 (u32 value, unsigned count, const CharCliKnot * knots);   // count <= 16
void CharCliSendCommand47 (u32 value);
void CharCliUseItemOnSelf (u32 item);
void CharCliUseItemOnHero (AgentId agent, u32 item);
void CharCliSwitchEquipSet (u32 set);
void CharCliSetSecondaryProfession (AgentId agent, u32 profession);
void CharCliSendCommand66 (AgentId agent);
void CharCliSendCommand67 (u32 value);
void CharCliSendCommand68 (u32 value);
void CharCliEquipItem (u32 item, u32 bag, u32 value);
void CharCliHeroEquipItem (AgentId agent, u32 item, u32 bag, u32 value);
void CharCliSendAppearanceChange (u32 packed);
void CharCliSendCommand87 (u32 value1, u32 value2);
void CharCliSetDisplayedTitle (u32 title);
void CharCliClearDisplayedTitle ();
void CharCliSkillCaptureCancel ();
void CharCliSkillCapture (u32 skill);
void CharCliSendCreateCommand96 (u32 a, u32 b);
void CharCliSendVote (const wchar_t * name, u32 vote);              // vote < CHAR_VOTES
void CharCliSendTarget (AgentId agent, AgentId target);

// Game map, controlled, stops; sent even while dead.
void CharCliWorldAction0 (AgentId target, u32 flag);
// Controlled.
void CharCliSendCommand41 (u32 value);
void CharCliSendCommand46 ();                                       // only while it holds a bundle
// Controlled, alive.
void CharCliSendCommand40 ();
void CharCliBuyGuildService (u32 selection, u32 gold, unsigned count, const u32 * items);  // count <= 4
void CharCliSendGuildFactionAdjust (u32 a, u32 b, u32 c);
void CharCliRegisterGuild (u32 value, const wchar_t * name, const wchar_t * tag);
void CharCliSetGuildTabard (u32 value, const u32 design[CHAR_TABARD_DESIGN_WORDS]);
void CharCliSendIfAllowed (u32 value);
void CharCliSendSkillPlace (u32 value);                             // -1 cancels
void CharCliSendCommand75 (u32 value);
void CharCliSendNameChange (u32 value, const wchar_t * name);
void CharCliSendCommand83 (u32 value);
// Only for a point inside the map's rectangle (its right and bottom edges outside).
void CharCliMapPointSend (const CharCliPoint & point);
// Sells and buys: the give side's expected quantities are left out when
// every item still holds them; quantities of either side make the form
// with quantities (1 for a side without them).
void CharCliTransact (u32 kind, u32 gold, unsigned giveCount, const u32 * giveItems, const u32 * expected,
                      u32 value, unsigned receiveCount, const u32 * receiveItems, const u32 * receiveQuantities);
void CharCliRequestQuote (u32 kind, u32 flag, u32 value, unsigned giveCount, const u32 * giveItems, u32 value2,
                          unsigned receiveCount, const u32 * receiveItems);
// Controlled, alive, stops.
void CharCliWorldAction1 (AgentId target);
void CharCliWorldAction2 (AgentId target, u32 flag);
void CharCliWorldAction3 (AgentId target, u32 flag);
void CharCliWorldAction5 (AgentId target, u32 flag);
void CharCliRequestTrade (AgentId agent);
void CharCliSendCommand82 (AgentId agent, u32 value);

// Movement of the controlled character (controlled, alive). The walk along
// direction scaled by scale, the movement code chosen by the signs of forward
// and side; told to the server only when send is non-zero.
void CharCliMoveToPoint (const float direction[2], float scale, float forward, float side, bool send);
// A walk to a point inside the map's rectangle.
void CharCliMoveToPosition (const CharCliPoint & point);
// Tells the server where the character stands, unless that is where it
// stood when last told.
void CharCliCancelAction ();
// Turning input in [-1, 1].
void CharCliSetSteerInput (float rotation);

//============================================================================
// Readings
//============================================================================
// The activated hero at *cursor and the hero pool's record at *cursor;
// the cursor moves on; null at the end.
const CharCliHeroActive * CharCliHeroPoolGet (u32 * cursor);
const CharCliHeroData *   CharCliHeroEnum (u32 * cursor);
// Heroes active in the world.
unsigned                  CharCliHeroGetCount ();
const CharCliHeroData *   CharCliHeroGetData (u32 hero);
const CharCliHeroActive * CharCliHeroGetByAgent (AgentId agent);
bool                      CharCliHeroIsDisabled (u32 hero);
// The agent of the last agent event 64.
AgentId                   CharCliGetRequestToken ();
// The next skill after *index of the campaign and profession that a search
// may show; false (and *index beyond the last skill) when none is left.
bool                      CharCliSkillFindNext (u32 campaign, u32 profession, u32 * index, u32 * out);
