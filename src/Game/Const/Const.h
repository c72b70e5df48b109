// Const: the game client's built-in constant tables, each reached only through its accessors.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

struct TokenTable;

u32 ConstGetBuildNumber ();

#define CONST_KEY_BINDINGS 117
// CONST_KEY_BINDINGS words.
const u32 * ConstKeyGetDefaultBindings ();

//============================================================================
// Texts, string files and fonts
//============================================================================
// The number of string ids of the coded-text system; as a string id, no text.
#define TEXTSTRS 100298u

// Texts that do not come from the archive, so that start-up and the download
// windows can speak before the archive holds anything.
#define TEXTEMBS            72
#define CONST_TXT_EMB_COUNT TEXTEMBS
// Narrow and zero-terminated, in the ANSI code page of the language the
// system can show (English when it cannot show the user's); fatal at
// TEXTEMBS or above.
const char * ConstTxtEmbGet (unsigned textEmb);

// One bit per string id (bit id % 32 of word id / 32), set for the strings
// the string files store enciphered; (TEXTSTRS + 31) / 32 words.
const u32 * ConstTextGetSecurityBits ();

// An archive path as MakeArchiveFilePath writes it; all zero for no file.
typedef wchar_t ConstArchivePath[3];

#define CONST_TEXT_FILE_SETS      18
#define CONST_TEXT_FILES_PER_SET  99
// The CONST_TEXT_FILES_PER_SET string files of one set; fatal at
// CONST_TEXT_FILE_SETS or above. Sets without files are all null paths.
const ConstArchivePath * ConstTextGetFileIdTable (unsigned index);

#define CONST_FONTS            200
#define CONST_FONT_CHAR_RANGES 13

struct ConstFont {
    u32              fontSet;        // 0, 1, 6, 7 or 8
    u32              sizeLevel;      // 0..4
    u32              fontIndex;      // 0..7
    u32              flags;          // 0 or 1
    u32              extentX;        // pixels
    u32              extentY;        // pixels: the line height
    i32              offset;         // 0 or -1
    ConstArchivePath files[CONST_FONT_CHAR_RANGES];  // file i holds character range i; null: none
};
// Fatal at CONST_FONTS or above.
const ConstFont * ConstFontGet (unsigned index);

// Code points first..end - 1.
struct ConstCharRange {
    u32 first;
    u32 end;
};
// The CONST_FONT_CHAR_RANGES ranges every font's files follow.
const ConstCharRange * ConstFontGetCharRanges ();

#define CONST_TEXT_STYLES 15

struct ConstTextStyle {
    u32             style;          // = its index
    u32             font;
    u32             flags;
    u32             red;            // 0..255
    u32             green;
    u32             blue;
    const wchar_t * name;           // "" when unnamed
};
// Fatal at CONST_TEXT_STYLES or above.
const ConstTextStyle * ConstTxtStyleGet (unsigned index);

//============================================================================
// Characters: professions, attributes, titles, heroes
//============================================================================
#define CHAR_PROFESSIONS  11        // 0 none, 1..10
#define CHAR_ATTRIBS      51        // as an attribute id: none
#define CHAPTERS          6
// The playable chapters are 1..MISSION_CHAPTER_COUNT; 0 is none.
#define MISSION_CHAPTER_COUNT 5

// The profession word of the attributes that belong to no profession.
#define CHAR_ATTRIB_PROFESSION_NONE 11

// Profession < CHAR_PROFESSIONS, else fatal.
u32 ConstCharGetProfessionText (unsigned profession);
u32 ConstCharGetProfessionAbbrevText (unsigned profession);
u32 ConstCharGetProfessionDescText (unsigned profession);
u32 ConstCharGetProfessionChapter (unsigned profession);

// Index < CHAR_ATTRIBS, else fatal.
u32  ConstAttribGetNameText (unsigned index);
u32  ConstAttribGetDescText (unsigned index);
u32  ConstAttribGetProfession (unsigned index);
bool ConstAttribIsPrimary (unsigned index);
// The next attribute of the profession in the order the windows show,
// CHAR_ATTRIBS after the last; *cursor starts at 0. Needs the start-up
// tables (ConstStartupInit).
unsigned ConstAttribEnumByProfession (unsigned profession, unsigned * cursor);

#define CONST_TITLES 48
struct ConstTitleClientData {
    u32 titleId;                    // = its index
    u32 nameText;
};
const ConstTitleClientData * ConstTitleGetClientData (unsigned index);

#define CONST_HEROES 38
struct ConstHeroClientData {
    u32 heroId;                     // = its index
    u32 unlockPrice;
    u32 data;                       // 157942, 0 for hero 0
    u32 nameText;
    u32 descText;
    u32 thirdText;
};
const ConstHeroClientData * ConstHeroGetClientData (unsigned index);

u32 ConstCharGetFactionText (unsigned faction);         // < 4
u32 ConstCharGetConditionText (unsigned condition);     // < 9
u32 ConstCharGetDamagePrefixText (unsigned damage);     // < 14
u32 ConstCharGetDamageText (unsigned damage);           // < 14
u32 ConstCharGetKindText (unsigned kind);               // < 12
u32 ConstCharGetKindSlayingText (unsigned kind);        // < 12
#define CHAR_MISSION_MEDAL_NONE 0
u32 ConstCharGetMissionMedalText (unsigned missionMedal);   // 1..3

// The mercenary hero of slot id, 0..7.
u32  ConstCharGetMercenaryHeroId (unsigned id);
// This week's choices of the two weekly rotations.
u32  ConstCharGetWeeklyChoiceA ();
u32  ConstCharGetWeeklyChoiceB ();
bool ConstCharIsNeutralTeam (u32 token);

//============================================================================
// Appearance choices of character creation
//============================================================================
// The number of values of an appearance kind (a slot of the appearance word:
// 0 face, 1 hair colour, 2 hair style, 7 skin colour) in a chapter (0..2);
// the other kinds have none. Profession 1..10, sex 0..1.
unsigned ConstCharGetAppearanceLimit (unsigned appearance, unsigned chapter, unsigned profession, unsigned sex);

// Lengths of the combined choice lists: hair colours, hair styles (by sex)
// and skin colours.
unsigned ConstCharGetProfessionChoiceCount (unsigned profession);
unsigned ConstCharGetProfessionSexChoiceCount (unsigned profession, unsigned sex);
unsigned ConstCharGetProfessionChoiceCount2 (unsigned profession);

// A choice index turned into its (value, chapter); an index of 32 or more
// reads as 0.
void ConstCharDecodeAppearance1 (unsigned index, unsigned profession, unsigned * value, unsigned * chapter);
void ConstCharDecodeAppearance2 (unsigned index, unsigned profession, unsigned * value, unsigned * chapter,
                                 unsigned sex);
void ConstCharDecodeAppearance7 (unsigned index, unsigned profession, unsigned * value, unsigned * chapter);
// The inverse: a (value, chapter) turned into its choice index.
unsigned ConstCharEncodeAppearance1 (unsigned value, unsigned chapter, unsigned profession);
unsigned ConstCharEncodeAppearance2 (unsigned value, unsigned chapter, unsigned profession, unsigned sex);
unsigned ConstCharEncodeAppearance7 (unsigned value, unsigned chapter, unsigned profession);

//============================================================================
// Missions, chapters, worlds, world maps and manifests
//============================================================================
// A map id indexes the mission table; MISSIONS names no map.
#define MISSIONS 877

// One map's client data. The words without a name belong to the windows and
// the map loading that read them.
struct ConstMissionClientData {
    u32 category;           // 5: the kind the mission client tells apart
    u32 value;              // passed on by the mission client
    u32 data2;
    u32 mapType;
    u32 flags;              // CONST_MISSION_FLAG_*
    u32 pictureFile;        // archive file id of the map's picture, 0 none
    u32 data6;
    u32 partyRange[2];      // a party reason shows their difference
    u32 data9[3];
    u32 partyValues[2];     // shown by party reasons 47 and 48
    u32 data14;
    u32 successor;          // the map that follows this one, MISSIONS none
    u32 position[2];        // pixels on the world map
    u32 rects[2][4];        // world-map pixels
    u32 data26[3];
    u32 nameText;
    u32 descText;
};
static_assert(sizeof(ConstMissionClientData) == 31 * sizeof(u32), "31 words per map");
#define CONST_MISSION_FLAG_SKILLS_OPEN_CHAT 0x40000u

// Fatal at MISSIONS or above.
const ConstMissionClientData * ConstMissionGetClientData (unsigned mapId);

#define CONST_CHAPTER_MAPS   3
#define CONST_CHAPTER_WORLDS 3
struct ConstMissionChapterData {
    u32 maps[CONST_CHAPTER_MAPS];       // MISSIONS where a chapter has none
    u32 worldCount;
    u32 worlds[CONST_CHAPTER_WORLDS];   // world indices, worldCount of them
};
// Chapter < CHAPTERS, else fatal.
const ConstMissionChapterData * ConstMissionGetChapterData (unsigned chapter);
u32 ConstChapterGetTitleText (unsigned chapter);
u32 ConstChapterGetNameText (unsigned chapter);
// The chapter's third text.
u32 ConstChapterGetData (unsigned chapter);

struct ConstIdList {
    u32         count;
    const u32 * ids;
};
#define CONST_WORLD_MISSIONS 6
// The world mission's list of maps, and its own map in *mapId; fatal at
// CONST_WORLD_MISSIONS or above.
const ConstIdList * ConstMissionGetWorldMission (unsigned index, u32 * mapId);

#define WORLDS 9
struct ConstWorldData {
    u32 group;
    u32 chunkCX, chunkCY;           // tiles of the chunk images
    u32 parchmentCX, parchmentCY;   // tiles of the parchment images
    u32 chunkSize;                  // pixels
    u32 satelliteCX, satelliteCY;   // tiles of the satellite images
    u32 originX, originY;
    u32 width, height;
};
// Fatal at WORLDS or above.
const ConstWorldData * ConstWorldGet (unsigned index);

// The archive path of a world's tile, tiles in rows (index y * CX + x); null
// for the worlds without tiles. A world of WORLDS or above, or a tile outside
// the world's images, is fatal.
const wchar_t * ConstWorldMapGetChunkFile (unsigned world, Coord2u chunk);
const wchar_t * ConstWorldMapGetParchmentFile (unsigned world, Coord2u chunk);
const wchar_t * ConstWorldMapGetSatelliteFile (unsigned world, Coord2u chunk);

// Lists of base ids fetched as a group.
enum {
    CONST_MANIFEST_STARTUP  = 0,  // the files the game needs before it starts
    CONST_MANIFEST_PREFETCH = 1,  // fetched ahead by the interface states
    CONST_MANIFEST_EXTRA    = 2,  // fetched ahead at low priority
    CONST_MANIFESTS         = 3,
};
// The manifest's base ids and their count; another number is fatal.
const u32 * ConstManifestGet (unsigned manifest, unsigned * count);

//============================================================================
// Observable games and tournaments
//============================================================================
#define CONST_OBSERVE_CATEGORIES 10
// Fatal at CONST_OBSERVE_CATEGORIES or above.
u32 ConstObserveGetCategoryText (unsigned category);
// The text of stages 1..24 and 100..102; TEXTSTRS for any other.
u32 ConstObserveGetStageText (unsigned stage);

#define CONST_TICKET_TYPES 32
// Fatal at CONST_TICKET_TYPES or above.
u32 ConstTournamentGetTicketName (unsigned ticketType);
// A tournament's state as a temporary coded text with its two numbers
// (parameters 1 and 2); a state beyond the known ones has a text of its own.
const wchar_t * ConstTournamentFormatState (u32 state, u32 num1, u32 num2);

//============================================================================
// Team colours
//============================================================================
// What the graphics layer applies to a texture to tint it: c0 brightness,
// c2 a hue angle in radians (0..2 pi), c1, c3 and c4 scales. {0, 1, 0, 1, 1}
// leaves the texture as it is.
struct ConstColorRecord {
    float c0, c1, c2, c3, c4;
};
static_assert(sizeof(ConstColorRecord) == 20);

// Team colour ids 1..CONST_TEAM_COLOR_LAST; 0 is none, and asking for it is
// fatal; ids above the last count as the last.
#define CONST_TEAM_COLOR_LAST 7
// ARGB: the colour of the team's marks, and the lighter one of its texts.
void ConstColorGetTeamColor (u32 * out, unsigned colorId);
void ConstColorGetTeamColor2 (u32 * out, unsigned colorId);
ConstColorRecord ConstColorGetTeamInfo (unsigned colorId);
// The text naming the team's colour.
u32 ConstColorGetTeamNameText (unsigned colorId);

//============================================================================
// Start-up tables
//============================================================================
// Builds the tables derived from the constant tables; run by the start-up
// table before main, and again harmlessly.
void ConstStartupInit ();

// The markup tokens "{s}" (0) and "{sc}" (1) of the interface's text
// markup; built by ConstStartupInit.
const TokenTable * ConstGetMarkupTokens ();
