// Pref: the user's preferences in memory.
// Kinds, accessors, change broadcasts and the delayed flushing of the three storage locations.
#pragma once

#include "Base/Rtl/Types.h"

//============================================================================
// Storage locations
//============================================================================
// Account and character preferences are kept by the servers as versioned
// blobs; local ones in a profile file inside the data archive.
enum PrefLocation : unsigned {
    PREF_LOCATION_ACCT  = 0,
    PREF_LOCATION_CHAR  = 1,
    PREF_LOCATION_LOCAL = 2,
    PREF_LOCATION_COUNT = 3,
};

// Words of the key map (the frame system's key bindings).
#define PREF_KEYS 117

// Longest text a string preference keeps. One unit less than the buffer would
// allow, because a 255-character text cannot be counted in the blob's byte.
#define PREF_STRING_CHARS     256
#define PREF_STRING_MAX_CHARS 254

//============================================================================
// Preference ids, one enumeration per kind
//============================================================================
enum PrefEnum : unsigned {
    PREF_ENUM_CHAR_SORT_ORDER   = 0,    // 0, 1, 2
    PREF_ENUM_MULTI_SAMPLE      = 1,    // 0..4
    PREF_ENUM_REFLECTIONS       = 2,    // 0..3
    PREF_ENUM_SHADER_QUALITY    = 3,    // 0..3
    PREF_ENUM_SHADOW_QUALITY    = 4,    // 0..4
    PREF_ENUM_TERRAIN_QUALITY   = 5,    // 0..4
    PREF_ENUM_UI_SCALE          = 6,    // -1 (as u32), 0..4
    PREF_ENUM_FPS_LIMIT         = 7,    // 0 none, 1 30/s, 2 60/s, 3 the display's refresh rate
    PREF_ENUMS                  = 8,
};

// Flags without a local name belong to the account (ACCT) or the character
// (CHAR) and are known by their index.
enum PrefFlag : unsigned {
    PREF_FLAG_ACCT_0 = 0,
    PREF_FLAG_ACCT_1 = 1,
    PREF_FLAG_ACCT_2 = 2,
    PREF_FLAG_ACCT_3 = 3,
    PREF_FLAG_ACCT_4 = 4,
    PREF_FLAG_ACCT_5 = 5,
    PREF_FLAG_ACCT_6 = 6,
    PREF_FLAG_ACCT_7 = 7,
    PREF_FLAG_ACCT_8 = 8,
    PREF_FLAG_ACCT_9 = 9,
    PREF_FLAG_ACCT_10 = 10,
    PREF_FLAG_CHAR_11 = 11,
    PREF_FLAG_CHAR_12 = 12,
    PREF_FLAG_CHAR_13 = 13,
    PREF_FLAG_CHAR_14 = 14,
    PREF_FLAG_CHAR_15 = 15,
    PREF_FLAG_CHAR_16 = 16,
    PREF_FLAG_ACCT_17 = 17,
    PREF_FLAG_ACCT_18 = 18,
    PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT = 19,
    PREF_FLAG_AUTO_HIDE_UI = 20,
    PREF_FLAG_ACCT_21 = 21,
    PREF_FLAG_ACCT_22 = 22,
    PREF_FLAG_ACCT_23 = 23,
    PREF_FLAG_ACCT_24 = 24,
    PREF_FLAG_ACCT_25 = 25,
    PREF_FLAG_ACCT_26 = 26,
    PREF_FLAG_ACCT_27 = 27,
    PREF_FLAG_ACCT_28 = 28,
    PREF_FLAG_ACCT_29 = 29,
    PREF_FLAG_ACCT_30 = 30,
    PREF_FLAG_ACCT_31 = 31,
    PREF_FLAG_ACCT_32 = 32,
    PREF_FLAG_ACCT_33 = 33,
    PREF_FLAG_ACCT_34 = 34,
    PREF_FLAG_ACCT_35 = 35,
    PREF_FLAG_ACCT_36 = 36,
    PREF_FLAG_ACCT_37 = 37,
    PREF_FLAG_ACCT_38 = 38,
    PREF_FLAG_ACCT_39 = 39,
    PREF_FLAG_ACCT_40 = 40,
    PREF_FLAG_ACCT_41 = 41,
    PREF_FLAG_ACCT_42 = 42,
    PREF_FLAG_ACCT_43 = 43,
    PREF_FLAG_POST_PROCESS = 44,
    PREF_FLAG_EMAIL_ADDRESS = 45,
    PREF_FLAG_WINDOWED = 46,
    PREF_FLAG_ACCT_47 = 47,
    PREF_FLAG_CHAR_48 = 48,
    PREF_FLAG_CHAR_49 = 49,
    PREF_FLAG_ACCT_50 = 50,
    PREF_FLAG_ACCT_51 = 51,
    PREF_FLAG_ACCT_52 = 52,
    PREF_FLAG_ACCT_53 = 53,
    PREF_FLAG_SOUND_EAX = 54,
    PREF_FLAG_SOUND_GLOBAL_FOCUS = 55,
    PREF_FLAG_SOUND_HARDWARE_3D = 56,
    PREF_FLAG_ACCT_57 = 57,
    PREF_FLAG_ACCT_58 = 58,
    PREF_FLAG_ACCT_59 = 59,
    PREF_FLAG_ACCT_60 = 60,
    PREF_FLAG_ACCT_61 = 61,
    PREF_FLAG_ACCT_62 = 62,
    PREF_FLAG_ACCT_63 = 63,
    PREF_FLAG_ACCT_64 = 64,
    PREF_FLAG_VERTICAL_SYNC = 65,
    PREF_FLAG_ACCT_66 = 66,
    PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC = 67,
    PREF_FLAG_WARN_ON_URL_LAUNCH_WIKI = 68,
    PREF_FLAG_ACCT_69 = 69,
    PREF_FLAG_ACCT_70 = 70,
    PREF_FLAG_MARKETPLACE_DELIST_WARNING = 71,
    PREF_FLAG_MARKETPLACE_OVERDRAFT_WARNING = 72,
    PREF_FLAG_SEALED_C0 = 73,
    PREF_FLAG_SEALED_C1 = 74,
    PREF_FLAG_SEALED_C2 = 75,
    PREF_FLAG_SEALED_C3 = 76,
    PREF_FLAG_SEALED_C4 = 77,
    PREF_FLAG_SOUND_OPTIMIZE_STEREO = 78,
    PREF_FLAG_ACCT_79 = 79,
    PREF_FLAG_PORTAL_AUTH = 80,
    PREF_FLAG_DISABLE_PORTAL = 81,
    PREF_FLAG_PLAYER_RESOLUTION = 82,
    PREF_FLAG_WINDOWED_FULLSCREEN = 83,
    PREF_FLAG_NO_LOD = 84,
    PREF_FLAG_ACCT_85 = 85,
    PREF_FLAG_ACCT_86 = 86,
    PREF_FLAG_ACCT_87 = 87,
    PREF_FLAG_ACCT_88 = 88,
    PREF_FLAG_ACCT_89 = 89,
    PREF_FLAG_ACCT_90 = 90,
    PREF_FLAG_ACCT_91 = 91,
    PREF_FLAG_ACCT_92 = 92,
    PREF_FLAG_ENABLE_GAMEPAD = 93,
    PREF_FLAG_DPI_SCALING = 94,
    PREF_FLAG_SAVE_PASSWORD = 95,
    PREF_FLAG_SUPPRESS_UNLINKED_ACCOUNT = 96,
    PREF_FLAG_HD_UI = 97,
    PREF_FLAG_POST_PROC_BLOOM_HD = 98,
    PREF_FLAG_POST_PROC_FXAA = 99,
    PREF_FLAG_POST_PROC_SSAO = 100,
    PREF_FLAG_GAMEPAD_ADVANCED_TARGETING = 101,
    PREF_FLAG_GAMEPAD_ADVANCED_TARGETING_DYNAMIC_MODE = 102,
    PREF_FLAG_DIALOG_PINNING = 103,
    PREF_FLAG_PLATFORM_AUTO_LOGIN = 104,
    PREF_FLAG_START_MENU_DRAGGING = 105,
    PREF_FLAG_SOUND_SOFTWARE_3D = 106,
    PREF_FLAG_HIDE_ACCOUNT_NAME = 107,
    PREF_FLAGS = 108,
};

enum PrefString : unsigned {
    PREF_STRING_EMAIL                   = 0,
    PREF_STRING_SLOT_ORDER              = 1,
    PREF_STRING_SECURITY_CHARACTER_NAME = 2,
    PREF_STRINGS                        = 3,
};

enum PrefValue : unsigned {
    PREF_VALUE_AUTO_TOURN_PARTY_SORT = 0,
    PREF_VALUE_CHAT_STATE = 1,
    PREF_VALUE_CHAT_TAB = 2,
    PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE = 3,
    PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE_2 = 4,
    PREF_VALUE_DISTRICT_LAST_VISITED_NON_INTERNATIONAL_LANGUAGE = 5,
    PREF_VALUE_DISTRICT_LAST_VISITED_NON_INTERNATIONAL_LANGUAGE_2 = 6,
    PREF_VALUE_FLOATER_SCALE = 7,
    PREF_VALUE_FULLSCREEN_GAMMA = 8,
    PREF_VALUE_INVENTORY_BAG = 9,
    PREF_VALUE_LANGUAGE = 10,
    PREF_VALUE_LANGUAGE_AUDIO = 11,
    PREF_VALUE_LAST_DEVICE = 12,
    PREF_VALUE_REFRESH = 13,
    PREF_VALUE_SCREEN_SIZE_X = 14,
    PREF_VALUE_SCREEN_SIZE_Y = 15,
    PREF_VALUE_SKILL_LIST_FILTER_RARITY = 16,
    PREF_VALUE_SKILL_LIST_SORT_METHOD = 17,
    PREF_VALUE_SKILL_LIST_VIEW_MODE = 18,
    PREF_VALUE_SOUND_QUALITY = 19,
    PREF_VALUE_STORAGE_BAG_PAGE = 20,
    PREF_VALUE_TERRITORY = 21,
    PREF_VALUE_TEXTURE_LOD = 22,
    PREF_VALUE_TEX_FILTER_MODE = 23,
    PREF_VALUE_VOL_BACKGROUND = 24,
    PREF_VALUE_VOL_DIALOG = 25,
    PREF_VALUE_VOL_EFFECT = 26,
    PREF_VALUE_VOL_MUSIC = 27,
    PREF_VALUE_VOL_UI = 28,
    PREF_VALUE_VOTE = 29,
    PREF_VALUE_WINDOW_POS_X = 30,
    PREF_VALUE_WINDOW_POS_Y = 31,
    PREF_VALUE_WINDOW_SIZE_X = 32,
    PREF_VALUE_WINDOW_SIZE_Y = 33,
    PREF_VALUE_SEALED_SEED = 34,
    PREF_VALUE_SEALED_COUNT = 35,
    PREF_VALUE_CAMERA_FOV = 36,
    PREF_VALUE_CAMERA_ROTATION_SPEED = 37,
    PREF_VALUE_SCREEN_BORDERLESS = 38,
    PREF_VALUE_VOL_MASTER = 39,
    PREF_VALUE_CLOCK_MODE = 40,
    PREF_VALUE_MOBILE_UI_SCALE = 41,
    PREF_VALUE_GAMEPAD_CURSOR_SPEED = 42,
    PREF_VALUE_LAST_LOGIN_METHOD = 43,
    PREF_VALUE_PREGAME_SCENE = 44,
    PREF_VALUES = 45,
};

// Window placements carry no names; the UI knows them by index.
enum PrefWindowId : unsigned {
    PREF_WINDOW_0 = 0, PREF_WINDOW_1, PREF_WINDOW_2, PREF_WINDOW_3, PREF_WINDOW_4, PREF_WINDOW_5, PREF_WINDOW_6,
    PREF_WINDOW_7, PREF_WINDOW_8, PREF_WINDOW_9, PREF_WINDOW_10, PREF_WINDOW_11, PREF_WINDOW_12, PREF_WINDOW_13,
    PREF_WINDOW_14, PREF_WINDOW_15, PREF_WINDOW_16, PREF_WINDOW_17, PREF_WINDOW_18, PREF_WINDOW_19, PREF_WINDOW_20,
    PREF_WINDOW_21, PREF_WINDOW_22, PREF_WINDOW_23, PREF_WINDOW_24, PREF_WINDOW_25, PREF_WINDOW_26, PREF_WINDOW_27,
    PREF_WINDOW_28, PREF_WINDOW_29, PREF_WINDOW_30, PREF_WINDOW_31, PREF_WINDOW_32, PREF_WINDOW_33, PREF_WINDOW_34,
    PREF_WINDOW_35, PREF_WINDOW_36, PREF_WINDOW_37, PREF_WINDOW_38, PREF_WINDOW_39, PREF_WINDOW_40, PREF_WINDOW_41,
    PREF_WINDOW_42, PREF_WINDOW_43, PREF_WINDOW_44, PREF_WINDOW_45, PREF_WINDOW_46, PREF_WINDOW_47, PREF_WINDOW_48,
    PREF_WINDOW_49, PREF_WINDOW_50, PREF_WINDOW_51, PREF_WINDOW_52, PREF_WINDOW_53, PREF_WINDOW_54, PREF_WINDOW_55,
    PREF_WINDOW_56, PREF_WINDOW_57, PREF_WINDOW_58, PREF_WINDOW_59, PREF_WINDOW_60, PREF_WINDOW_61, PREF_WINDOW_62,
    PREF_WINDOW_63, PREF_WINDOW_64, PREF_WINDOW_65, PREF_WINDOW_66, PREF_WINDOW_67, PREF_WINDOW_68, PREF_WINDOW_69,
    PREF_WINDOW_70, PREF_WINDOW_71, PREF_WINDOW_72, PREF_WINDOW_73, PREF_WINDOW_74, PREF_WINDOW_75, PREF_WINDOW_76,
    PREF_WINDOW_77, PREF_WINDOW_78, PREF_WINDOW_79, PREF_WINDOW_80, PREF_WINDOW_81, PREF_WINDOW_82, PREF_WINDOW_83,
    PREF_WINDOW_84, PREF_WINDOW_85, PREF_WINDOW_86, PREF_WINDOW_87, PREF_WINDOW_88, PREF_WINDOW_89, PREF_WINDOW_90,
    PREF_WINDOW_91, PREF_WINDOW_92, PREF_WINDOW_93, PREF_WINDOW_94, PREF_WINDOW_95, PREF_WINDOW_96, PREF_WINDOW_97,
    PREF_WINDOW_98, PREF_WINDOW_99, PREF_WINDOW_100, PREF_WINDOW_101, PREF_WINDOW_102, PREF_WINDOW_103, PREF_WINDOW_104,
    PREF_WINDOWS = 105,
};

//============================================================================
// Window records
//============================================================================
// Flag bits. The placement bits mirror a frame placement's bits 0..5 in a
// shuffled order that the stored form depends on.
enum {
    PREF_WINDOW_FLAG_VISIBLE = 0x01,
    PREF_WINDOW_FLAG_PLACE_0 = 0x02,
    PREF_WINDOW_FLAG_PLACE_1 = 0x04,
    PREF_WINDOW_FLAG_PLACE_4 = 0x08,
    PREF_WINDOW_FLAG_PLACE_3 = 0x10,
    PREF_WINDOW_FLAG_PLACE_2 = 0x20,
    PREF_WINDOW_FLAG_MARKED  = 0x40,    // set and tested by the UI only
};

struct PrefWindow {
    u32   flags;
    float left;
    float top;
    float right;
    float bottom;
};

// A frame's placement {flags bits 0..5, four coordinates}.
struct PrefPlacement {
    u32   flags;
    float a;
    float b;
    float c;
    float d;
};

//============================================================================
// Change broadcasts to the UI (FrameBroadcast)
//============================================================================
enum {
    PREF_MSG_ENUM_CHANGED   = 0x10000140,   // value: the new index
    PREF_MSG_FLAG_CHANGED   = 0x10000141,   // value: the new flag word
    PREF_MSG_VALUE_SET      = 0x10000142,   // value: the stored value (sent even when unchanged)
    PREF_MSG_WINDOW_CHANGED = 0x10000143,   // window: the stored record
};

// The record of every broadcast. A window's record is passed by address,
// which does not fit the 32-bit value word on a 64-bit build, so it has a
// field of its own (null for the other messages; value is 0 then).
struct PrefChangeMsg {
    u32                pref;
    u32                value;
    const PrefWindow * window;
};

//============================================================================
// Life cycle
//============================================================================
// Once; later calls do nothing. Defaults first, then the local file (unless
// the option prefresetlocal is given).
void PrefInitialize ();
// On log-out: the account and character preferences return to their
// defaults and forget their pending flushes.
void PrefResetSession ();
// Writes the local preferences now when they changed (the quit handler).
void PrefFlush ();

//============================================================================
// Getters
//============================================================================
u32             PrefGetFlag (unsigned pref);
// The client form of the value.
u32             PrefGetValue (unsigned pref);
const wchar_t * PrefGetString (unsigned pref);
// The value at the stored index of the enumeration's table.
u32             PrefGetEnum (unsigned pref);
// PREF_KEYS words.
const u32 *     PrefGetKeyMap ();
void            PrefGetWindow (unsigned pref, PrefWindow * window);

bool PrefIsWindowVisible (unsigned pref);
bool PrefIsWindowMarked (unsigned pref);
bool PrefIsWindowDefault (unsigned pref);
// Same flags and the same rectangle after rounding to whole numbers.
bool PrefWindowEqual (const PrefWindow & a, const PrefWindow & b);

// 0..3: 3 for an account whose home region is 5 or 6, otherwise the mode
// kept in flags 2 and 3 (see PrefSetFlags2And3).
unsigned PrefGetRegionMode ();
// The post-processing features handed to the graphics layer.
u32      PrefGetOptionBits ();

//============================================================================
// Setters
//============================================================================
// Compared as booleans: 1 -> 2 is no change.
void PrefSetFlag (unsigned pref, u32 value);
// mode 0..2: flag 2 := (mode == 2), flag 3 := (mode == 0).
void PrefSetFlags2And3 (unsigned mode);
// By value: a value missing from the enumeration's table stores index 0.
void PrefSetEnum (unsigned pref, u32 value);
// The same call under the name other modules were written against.
inline void PrefGetEnumCount (unsigned pref, u32 value) { PrefSetEnum(pref, value); }
// Longer texts are cut to PREF_STRING_MAX_CHARS. No broadcast.
void PrefSetString (unsigned pref, const wchar_t * string);
// A strict value must already be in range (fatal otherwise); other values
// are clamped. Broadcasts even when nothing changed.
void PrefSetValue (unsigned pref, u32 value);
// count must be PREF_KEYS; a change is handed to the frame system.
void PrefSetKeys (unsigned count, const u32 * table);
void PrefSetWindow (unsigned pref, const PrefWindow & window);
void PrefSetWindowDefault (unsigned pref, bool visible);
void PrefClearWindowRect (unsigned pref);

// Conversions between a frame placement and a window record; nothing is
// stored. The record starts from the stored one.
void PrefSetWindowRect (unsigned pref, const PrefPlacement * placement, PrefWindow * window);
void PrefWindowToPlacement (const PrefWindow * window, PrefPlacement * placement);

// Received blobs: the account's (which carries the key map) and the
// character's. Bad data is logged and dropped, never fatal.
void PrefSetKeyMap (unsigned bytes, const void * data);
void PrefSetServerData (unsigned bytes, const void * data);

//============================================================================
// Mapped values
//============================================================================
// A few values are kept on the servers in a form of their own: a mapping
// table of {client value, stored value} pairs translates. The preferences
// carry the tables the UI uses; the UI may install its own procedure, which
// answers a table for a value index (null and 0 for an index it does not
// know, which then falls back to the built-in table).
struct PrefMapping {
    u32 client;
    u32 stored;
};
typedef void (*PrefMappingProc)(unsigned pref, const PrefMapping ** table, unsigned * count);
// Null: the built-in tables only.
void PrefSetMappingProc (PrefMappingProc proc);

//============================================================================
// Graphics defaults
//============================================================================
struct PrefGraphicsDefaults {
    u32 a;                  // used only by the options dialog
    u32 postProcess;
    u32 b;                  // used only by the options dialog
    u32 reflections;
    u32 shadowQuality;
    u32 terrainQuality;
    u32 textureDetail;
};

// From the current graphics device's metrics, or (fromDevice false, before a
// device exists) from the adapter's capabilities.
void PrefChooseGraphicsDefaults (bool fromDevice, PrefGraphicsDefaults * settings);
