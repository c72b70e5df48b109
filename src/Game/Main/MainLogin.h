// MainLogin: the log-in parameter block that start-up fills for the UI start.
#pragma once

#include "Base/Rtl/Types.h"

#define LOGIN_TEXT_CHARS            256     // e-mail and password fields, terminator included
#define LOGIN_CHARACTER_NAME_CHARS  20      // character name field, terminator included

// Handed byte for byte as the main context's start data, so the layout is
// fixed: little-endian u32 words and UTF-16 texts, each terminated within
// its field.
#pragma pack(push, 1)
struct LoginParams {
    u32     flags;                  // always 0
    u32     soundEax;
    u32     soundOptimizeStereo;
    wchar_t email[LOGIN_TEXT_CHARS];
    u32     startChord;             // Alt, Control and Shift were held while the block was built
    u32     postProcess;
    u32     soundGlobalFocus;
    u32     soundHardware3d;
    u32     soundSoftware3d;
    wchar_t password[LOGIN_TEXT_CHARS];
    wchar_t characterName[LOGIN_CHARACTER_NAME_CHARS];
    u32     reflections;            // enumeration values, not indexes
    u32     shadowQuality;
    u32     terrainQuality;
    u32     textureLod;
    u32     noLod;
    u32     volMaster;
    u32     volMusic;
    u32     volBackground;
    u32     volDialog;
    u32     volEffect;
    u32     volUi;
    u32     soundQuality;
};
#pragma pack(pop)

static_assert(sizeof(LoginParams) == 1144, "LoginParams is 1,144 bytes");
static_assert(offsetof(LoginParams, flags) == 0);
static_assert(offsetof(LoginParams, soundEax) == 4);
static_assert(offsetof(LoginParams, soundOptimizeStereo) == 8);
static_assert(offsetof(LoginParams, email) == 12);
static_assert(offsetof(LoginParams, startChord) == 524);
static_assert(offsetof(LoginParams, postProcess) == 528);
static_assert(offsetof(LoginParams, soundGlobalFocus) == 532);
static_assert(offsetof(LoginParams, soundHardware3d) == 536);
static_assert(offsetof(LoginParams, soundSoftware3d) == 540);
static_assert(offsetof(LoginParams, password) == 544);
static_assert(offsetof(LoginParams, characterName) == 1056);
static_assert(offsetof(LoginParams, reflections) == 1096);
static_assert(offsetof(LoginParams, shadowQuality) == 1100);
static_assert(offsetof(LoginParams, terrainQuality) == 1104);
static_assert(offsetof(LoginParams, textureLod) == 1108);
static_assert(offsetof(LoginParams, noLod) == 1112);
static_assert(offsetof(LoginParams, volMaster) == 1116);
static_assert(offsetof(LoginParams, volMusic) == 1120);
static_assert(offsetof(LoginParams, volBackground) == 1124);
static_assert(offsetof(LoginParams, volDialog) == 1128);
static_assert(offsetof(LoginParams, volEffect) == 1132);
static_assert(offsetof(LoginParams, volUi) == 1136);
static_assert(offsetof(LoginParams, soundQuality) == 1140);

// Fills every field. The preferences must be initialised and the command
// line parsed. The block holds the account password: it must never be logged,
// and its holder wipes it once the block has been handed on.
void MainCliBuildLoginParams (LoginParams * params);

// Clears the password field in a way the compiler cannot drop.
void MainCliWipeLoginParams (LoginParams * params);
