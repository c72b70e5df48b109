// PrefTest: tests of every preference by id, the setters' broadcasts and marks, and flush timing.
#include "Game/Pref/PrefTestFixture.h"

#include "Base/Rtl/Str.h"
#include "Game/Const/Const.h"

#include <string.h>

//============================================================================
// Every definition, written out apart from PrefDefs.cpp so that a slip in either shows
//============================================================================
enum ClampKind { CLAMP_NONE, CLAMP_RANGE, CLAMP_LANGUAGE, CLAMP_AUDIO, CLAMP_MOBILE };

#define DEFAULT_FIRST_PAIR 0xFFFFFF01u
#define DEFAULT_DEVICE     0xFFFFFF02u
#define DEFAULT_SYSLANG    0xFFFFFF03u

struct ExpectedFlag {
    unsigned        id;
    const wchar_t * name;
    u32             key;
    unsigned        location;
    int             defaultValue;   // -1: from the machine
};

struct ExpectedValue {
    unsigned        id;
    const wchar_t * name;
    u32             key;
    unsigned        location;
    int             strict;
    ClampKind       clamp;
    u32             low;
    u32             high;
    int             mapped;
    u32             defaultValue;
};

struct ExpectedWindow {
    unsigned id;
    u32      key;
    unsigned location;
    int      visible;
};

static const ExpectedFlag s_expectedFlags[] = {
    {   0, nullptr,                                  72, PREF_LOCATION_ACCT ,  0 },
    {   1, nullptr,                                  73, PREF_LOCATION_ACCT ,  0 },
    {   2, nullptr,                                  17, PREF_LOCATION_ACCT ,  0 },
    {   3, nullptr,                                  16, PREF_LOCATION_ACCT ,  0 },
    {   4, nullptr,                                  31, PREF_LOCATION_ACCT ,  0 },
    {   5, nullptr,                                  35, PREF_LOCATION_ACCT ,  0 },
    {   6, nullptr,                                  18, PREF_LOCATION_ACCT ,  0 },
    {   7, nullptr,                                  19, PREF_LOCATION_ACCT ,  0 },
    {   8, nullptr,                                  20, PREF_LOCATION_ACCT ,  0 },
    {   9, nullptr,                                  21, PREF_LOCATION_ACCT ,  0 },
    {  10, nullptr,                                  22, PREF_LOCATION_ACCT ,  0 },
    {  11, nullptr,                                  36, PREF_LOCATION_CHAR ,  1 },
    {  12, nullptr,                                  58, PREF_LOCATION_CHAR ,  1 },
    {  13, nullptr,                                  10, PREF_LOCATION_CHAR ,  1 },
    {  14, nullptr,                                  11, PREF_LOCATION_CHAR ,  1 },
    {  15, nullptr,                                  12, PREF_LOCATION_CHAR ,  1 },
    {  16, nullptr,                                  13, PREF_LOCATION_CHAR ,  1 },
    {  17, nullptr,                                  48, PREF_LOCATION_ACCT ,  0 },
    {  18, nullptr,                                  76, PREF_LOCATION_ACCT ,  1 },
    {  19, L"LanguageAudioMatchText",                49, PREF_LOCATION_LOCAL,  1 },
    {  20, L"AutoHideUi",                            40, PREF_LOCATION_LOCAL,  0 },
    {  21, nullptr,                                   9, PREF_LOCATION_ACCT ,  1 },
    {  22, nullptr,                                   5, PREF_LOCATION_ACCT ,  0 },
    {  23, nullptr,                                   3, PREF_LOCATION_ACCT ,  1 },
    {  24, nullptr,                                  47, PREF_LOCATION_ACCT ,  1 },
    {  25, nullptr,                                  38, PREF_LOCATION_ACCT ,  0 },
    {  26, nullptr,                                  37, PREF_LOCATION_ACCT ,  0 },
    {  27, nullptr,                                  63, PREF_LOCATION_ACCT ,  0 },
    {  28, nullptr,                                  64, PREF_LOCATION_ACCT ,  0 },
    {  29, nullptr,                                  65, PREF_LOCATION_ACCT ,  0 },
    {  30, nullptr,                                  66, PREF_LOCATION_ACCT ,  0 },
    {  31, nullptr,                                  67, PREF_LOCATION_ACCT ,  0 },
    {  32, nullptr,                                  68, PREF_LOCATION_ACCT ,  0 },
    {  33, nullptr,                                  69, PREF_LOCATION_ACCT ,  0 },
    {  34, nullptr,                                  70, PREF_LOCATION_ACCT ,  0 },
    {  35, nullptr,                                  71, PREF_LOCATION_ACCT ,  0 },
    {  36, nullptr,                                  30, PREF_LOCATION_ACCT ,  0 },
    {  37, nullptr,                                  79, PREF_LOCATION_ACCT ,  0 },
    {  38, nullptr,                                  53, PREF_LOCATION_ACCT ,  0 },
    {  39, nullptr,                                  54, PREF_LOCATION_ACCT ,  0 },
    {  40, nullptr,                                  55, PREF_LOCATION_ACCT ,  0 },
    {  41, nullptr,                                  56, PREF_LOCATION_ACCT ,  0 },
    {  42, nullptr,                                  57, PREF_LOCATION_ACCT ,  0 },
    {  43, nullptr,                                  52, PREF_LOCATION_ACCT ,  0 },
    {  44, L"PostProcess",                            1, PREF_LOCATION_LOCAL, -1 },
    {  45, L"EmailAddress",                          15, PREF_LOCATION_LOCAL,  1 },
    {  46, L"Windowed",                               2, PREF_LOCATION_LOCAL,  1 },
    {  47, nullptr,                                   4, PREF_LOCATION_ACCT ,  1 },
    {  48, nullptr,                                   6, PREF_LOCATION_CHAR ,  1 },
    {  49, nullptr,                                   7, PREF_LOCATION_CHAR ,  0 },
    {  50, nullptr,                                  77, PREF_LOCATION_ACCT ,  1 },
    {  51, nullptr,                                  43, PREF_LOCATION_ACCT ,  0 },
    {  52, nullptr,                                  42, PREF_LOCATION_ACCT ,  0 },
    {  53, nullptr,                                  50, PREF_LOCATION_ACCT ,  0 },
    {  54, L"SoundEax",                              34, PREF_LOCATION_LOCAL,  0 },
    {  55, L"SoundGlobalFocus",                      39, PREF_LOCATION_LOCAL,  0 },
    {  56, L"SoundHardware3d",                       33, PREF_LOCATION_LOCAL,  0 },
    {  57, nullptr,                                  60, PREF_LOCATION_ACCT ,  1 },
    {  58, nullptr,                                  75, PREF_LOCATION_ACCT ,  1 },
    {  59, nullptr,                                  14, PREF_LOCATION_ACCT ,  1 },
    {  60, nullptr,                                  78, PREF_LOCATION_ACCT ,  0 },
    {  61, nullptr,                                  25, PREF_LOCATION_ACCT ,  1 },
    {  62, nullptr,                                  26, PREF_LOCATION_ACCT ,  1 },
    {  63, nullptr,                                  27, PREF_LOCATION_ACCT ,  1 },
    {  64, nullptr,                                  28, PREF_LOCATION_ACCT ,  1 },
    {  65, L"VerticalSync",                          29, PREF_LOCATION_LOCAL,  1 },
    {  66, nullptr,                                   8, PREF_LOCATION_ACCT ,  0 },
    {  67, L"WarnOnUrlLaunchGeneric",                61, PREF_LOCATION_LOCAL,  1 },
    {  68, L"WarnOnUrlLaunchWiki",                   62, PREF_LOCATION_LOCAL,  1 },
    {  69, nullptr,                                  41, PREF_LOCATION_ACCT ,  0 },
    {  70, nullptr,                                  74, PREF_LOCATION_ACCT ,  1 },
    {  71, L"MarketplaceDelistWarning",              80, PREF_LOCATION_LOCAL,  1 },
    {  72, L"MarketplaceOverdraftWarning",           81, PREF_LOCATION_LOCAL,  1 },
    {  73, L"SealedC0",                              82, PREF_LOCATION_LOCAL,  1 },
    {  74, L"SealedC1",                              83, PREF_LOCATION_LOCAL,  1 },
    {  75, L"SealedC2",                              84, PREF_LOCATION_LOCAL,  1 },
    {  76, L"SealedC3",                              85, PREF_LOCATION_LOCAL,  1 },
    {  77, L"SealedC4",                              86, PREF_LOCATION_LOCAL,  1 },
    {  78, L"SoundOptimizeStereo",                   87, PREF_LOCATION_LOCAL,  0 },
    {  79, nullptr,                                  88, PREF_LOCATION_ACCT ,  1 },
    {  80, L"PortalAuth",                            89, PREF_LOCATION_LOCAL,  0 },
    {  81, L"DisablePortal",                         90, PREF_LOCATION_LOCAL,  0 },
    {  82, L"PlayerResolution",                      91, PREF_LOCATION_LOCAL,  0 },
    {  83, L"WindowedFullscreen",                    92, PREF_LOCATION_LOCAL,  0 },
    {  84, L"NoLod",                                 93, PREF_LOCATION_LOCAL,  0 },
    {  85, nullptr,                                  94, PREF_LOCATION_ACCT ,  0 },
    {  86, nullptr,                                  95, PREF_LOCATION_ACCT ,  0 },
    {  87, nullptr,                                  96, PREF_LOCATION_ACCT ,  0 },
    {  88, nullptr,                                  97, PREF_LOCATION_ACCT ,  0 },
    {  89, nullptr,                                  98, PREF_LOCATION_ACCT ,  0 },
    {  90, nullptr,                                  99, PREF_LOCATION_ACCT ,  0 },
    {  91, nullptr,                                 100, PREF_LOCATION_ACCT ,  0 },
    {  92, nullptr,                                 101, PREF_LOCATION_ACCT ,  0 },
    {  93, L"EnableGamepad",                        102, PREF_LOCATION_LOCAL,  0 },
    {  94, L"DpiScaling",                           103, PREF_LOCATION_LOCAL,  1 },
    {  95, L"SavePassword",                         104, PREF_LOCATION_LOCAL,  0 },
    {  96, L"SuppressUnlinkedAccount",              105, PREF_LOCATION_LOCAL,  0 },
    {  97, L"HdUi",                                 106, PREF_LOCATION_LOCAL,  1 },
    {  98, L"PostProcBloomHD",                      109, PREF_LOCATION_LOCAL,  1 },
    {  99, L"PostProcFXAA",                         107, PREF_LOCATION_LOCAL,  0 },
    { 100, L"PostProcSSAO",                         108, PREF_LOCATION_LOCAL,  1 },
    { 101, L"GamepadAdvancedTargeting",             110, PREF_LOCATION_LOCAL,  0 },
    { 102, L"GamepadAdvancedTargetingDynamicMode",  111, PREF_LOCATION_LOCAL,  0 },
    { 103, L"DialogPinning",                        112, PREF_LOCATION_LOCAL,  1 },
    { 104, L"PlatformAutoLogin",                    113, PREF_LOCATION_LOCAL,  0 },
    { 105, L"StartMenuDragging",                    114, PREF_LOCATION_LOCAL,  0 },
    { 106, L"SoundSoftware3d",                      115, PREF_LOCATION_LOCAL,  1 },
    { 107, L"HideAccountName",                      116, PREF_LOCATION_LOCAL,  0 },
};
static const ExpectedValue s_expectedValues[] = {
    {  0, L"AutoTournPartySort",                           27, PREF_LOCATION_ACCT , 0, CLAMP_NONE    , 0x0, 0x0, 1, DEFAULT_FIRST_PAIR },
    {  1, L"ChatState",                                    16, PREF_LOCATION_LOCAL, 0, CLAMP_NONE    , 0x0, 0x0, 0, 0 },
    {  2, L"ChatTab",                                      14, PREF_LOCATION_LOCAL, 0, CLAMP_NONE    , 0x0, 0x0, 0, 0 },
    {  3, L"DistrictLastVisitedLanguage",                  29, PREF_LOCATION_ACCT , 0, CLAMP_NONE    , 0x0, 0x0, 0, 18 },
    {  4, L"DistrictLastVisitedLanguage",                  30, PREF_LOCATION_ACCT , 0, CLAMP_NONE    , 0x0, 0x0, 0, 7 },
    {  5, L"DistrictLastVisitedNonInternationalLanguage",  31, PREF_LOCATION_ACCT , 0, CLAMP_NONE    , 0x0, 0x0, 0, 18 },
    {  6, L"DistrictLastVisitedNonInternationalLanguage",  32, PREF_LOCATION_ACCT , 0, CLAMP_NONE    , 0x0, 0x0, 0, 7 },
    {  7, L"FloaterScale",                                 21, PREF_LOCATION_LOCAL, 1, CLAMP_RANGE   , 0x0, 0x64, 0, 50 },
    {  8, L"FullscreenGamma",                              15, PREF_LOCATION_LOCAL, 0, CLAMP_RANGE   , 0x0, 0x38000, 0, 0 },
    {  9, L"InventoryBag",                                 12, PREF_LOCATION_LOCAL, 1, CLAMP_RANGE   , 0x0, 0x5, 0, 1 },
    { 10, L"Language",                                      0, PREF_LOCATION_LOCAL, 1, CLAMP_LANGUAGE, 0x0, 0x0, 0, DEFAULT_SYSLANG },
    { 11, L"LanguageAudio",                                20, PREF_LOCATION_LOCAL, 1, CLAMP_AUDIO   , 0x0, 0x0, 0, DEFAULT_SYSLANG },
    { 12, L"LastDevice",                                   13, PREF_LOCATION_LOCAL, 0, CLAMP_NONE    , 0x0, 0x0, 0, 0 },
    { 13, L"Refresh",                                       1, PREF_LOCATION_LOCAL, 0, CLAMP_NONE    , 0x0, 0x0, 0, 0 },
    { 14, L"ScreenSizeX",                                   2, PREF_LOCATION_LOCAL, 0, CLAMP_RANGE   , 0x280, 0xFFFFFFFF, 0, 1024 },
    { 15, L"ScreenSizeY",                                   3, PREF_LOCATION_LOCAL, 0, CLAMP_RANGE   , 0x1E0, 0xFFFFFFFF, 0, 768 },
    { 16, L"SkillListFilterRarity",                        24, PREF_LOCATION_ACCT , 0, CLAMP_NONE    , 0x0, 0x0, 1, DEFAULT_FIRST_PAIR },
    { 17, L"SkillListSortMethod",                          25, PREF_LOCATION_ACCT , 0, CLAMP_NONE    , 0x0, 0x0, 1, DEFAULT_FIRST_PAIR },
    { 18, L"SkillListViewMode",                            26, PREF_LOCATION_ACCT , 0, CLAMP_NONE    , 0x0, 0x0, 1, DEFAULT_FIRST_PAIR },
    { 19, L"SoundQuality",                                 17, PREF_LOCATION_LOCAL, 1, CLAMP_RANGE   , 0x0, 0x4, 0, 2 },
    { 20, L"StorageBagPage",                               23, PREF_LOCATION_LOCAL, 0, CLAMP_RANGE   , 0x0, 0xE, 0, 0 },
    { 21, L"Territory",                                    22, PREF_LOCATION_LOCAL, 0, CLAMP_RANGE   , 0x0, 0x6, 0, 0 },
    { 22, L"TextureLod",                                    4, PREF_LOCATION_LOCAL, 0, CLAMP_RANGE   , 0x0, 0x2, 0, DEFAULT_DEVICE },
    { 23, L"TexFilterMode",                                28, PREF_LOCATION_LOCAL, 0, CLAMP_NONE    , 0x0, 0x0, 0, 0 },
    { 24, L"VolBackground",                                 9, PREF_LOCATION_LOCAL, 1, CLAMP_RANGE   , 0x0, 0x64, 0, 75 },
    { 25, L"VolDialog",                                    18, PREF_LOCATION_LOCAL, 1, CLAMP_RANGE   , 0x0, 0x64, 0, 75 },
    { 26, L"VolEffect",                                    10, PREF_LOCATION_LOCAL, 1, CLAMP_RANGE   , 0x0, 0x64, 0, 75 },
    { 27, L"VolMusic",                                     11, PREF_LOCATION_LOCAL, 1, CLAMP_RANGE   , 0x0, 0x64, 0, 75 },
    { 28, L"VolUi",                                        19, PREF_LOCATION_LOCAL, 1, CLAMP_RANGE   , 0x0, 0x64, 0, 75 },
    { 29, L"Vote",                                         33, PREF_LOCATION_ACCT , 0, CLAMP_NONE    , 0x0, 0x0, 0, 0 },
    { 30, L"WindowPosX",                                    5, PREF_LOCATION_LOCAL, 0, CLAMP_RANGE   , 0x0, 0x7FFFFFFF, 0, 0 },
    { 31, L"WindowPosY",                                    6, PREF_LOCATION_LOCAL, 0, CLAMP_RANGE   , 0x0, 0x7FFFFFFF, 0, 0 },
    { 32, L"WindowSizeX",                                   7, PREF_LOCATION_LOCAL, 0, CLAMP_RANGE   , 0x14, 0xFFFFFFFF, 0, 1024 },
    { 33, L"WindowSizeY",                                   8, PREF_LOCATION_LOCAL, 0, CLAMP_RANGE   , 0x14, 0xFFFFFFFF, 0, 768 },
    { 34, L"SealedSeed",                                   34, PREF_LOCATION_LOCAL, 0, CLAMP_NONE    , 0x0, 0x0, 0, 0 },
    { 35, L"SealedCount",                                  35, PREF_LOCATION_LOCAL, 0, CLAMP_NONE    , 0x0, 0x0, 0, 0 },
    { 36, L"CameraFov",                                    36, PREF_LOCATION_LOCAL, 0, CLAMP_RANGE   , 0x32, 0x64, 0, 75 },
    { 37, L"CameraRotationSpeed",                          37, PREF_LOCATION_LOCAL, 0, CLAMP_RANGE   , 0x19, 0xAF, 0, 100 },
    { 38, L"ScreenBorderless",                             38, PREF_LOCATION_LOCAL, 0, CLAMP_NONE    , 0x0, 0x0, 0, 2 },
    { 39, L"VolMaster",                                    39, PREF_LOCATION_LOCAL, 1, CLAMP_NONE    , 0x0, 0x0, 0, 100 },
    { 40, L"ClockMode",                                    40, PREF_LOCATION_ACCT , 1, CLAMP_RANGE   , 0x0, 0x2, 0, 0 },
    { 41, L"MobileUiScale",                                41, PREF_LOCATION_LOCAL, 1, CLAMP_MOBILE  , 0x0, 0x0, 0, 2 },
    { 42, L"GamepadCursorSpeed",                           42, PREF_LOCATION_LOCAL, 1, CLAMP_NONE    , 0x0, 0x0, 0, 0 },
    { 43, L"LastLoginMethod",                              43, PREF_LOCATION_LOCAL, 0, CLAMP_NONE    , 0x0, 0x0, 1, 0 },
    { 44, L"PregameScene",                                 44, PREF_LOCATION_LOCAL, 0, CLAMP_NONE    , 0x0, 0x0, 1, 3 },
};
static const ExpectedWindow s_expectedWindows[] = {
    {   0,  49, PREF_LOCATION_ACCT , 1 },
    {   1,  50, PREF_LOCATION_ACCT , 1 },
    {   2,  55, PREF_LOCATION_ACCT , 1 },
    {   3,  44, PREF_LOCATION_ACCT , 1 },
    {   4,   3, PREF_LOCATION_ACCT , 1 },
    {   5,  58, PREF_LOCATION_ACCT , 1 },
    {   6, 103, PREF_LOCATION_ACCT , 1 },
    {   7,   0, PREF_LOCATION_ACCT , 1 },
    {   8,  77, PREF_LOCATION_ACCT , 1 },
    {   9,  78, PREF_LOCATION_ACCT , 1 },
    {  10,   7, PREF_LOCATION_ACCT , 1 },
    {  11,  82, PREF_LOCATION_ACCT , 1 },
    {  12,   5, PREF_LOCATION_ACCT , 1 },
    {  13,  48, PREF_LOCATION_ACCT , 1 },
    {  14, 104, PREF_LOCATION_ACCT , 1 },
    {  15,  56, PREF_LOCATION_ACCT , 1 },
    {  16,  76, PREF_LOCATION_ACCT , 1 },
    {  17,  54, PREF_LOCATION_ACCT , 1 },
    {  18,  53, PREF_LOCATION_ACCT , 1 },
    {  19, 105, PREF_LOCATION_ACCT , 1 },
    {  20,  57, PREF_LOCATION_ACCT , 1 },
    {  21,  59, PREF_LOCATION_ACCT , 1 },
    {  22,  10, PREF_LOCATION_ACCT , 1 },
    {  23,   6, PREF_LOCATION_ACCT , 1 },
    {  24,  60, PREF_LOCATION_ACCT , 1 },
    {  25,   4, PREF_LOCATION_ACCT , 1 },
    {  26,  45, PREF_LOCATION_ACCT , 1 },
    {  27,  61, PREF_LOCATION_ACCT , 1 },
    {  28,  29, PREF_LOCATION_ACCT , 1 },
    {  29,  62, PREF_LOCATION_ACCT , 1 },
    {  30,  11, PREF_LOCATION_ACCT , 1 },
    {  31,  13, PREF_LOCATION_ACCT , 1 },
    {  32,  12, PREF_LOCATION_ACCT , 1 },
    {  33,   8, PREF_LOCATION_ACCT , 1 },
    {  34,  63, PREF_LOCATION_ACCT , 1 },
    {  35, 106, PREF_LOCATION_ACCT , 1 },
    {  36,   9, PREF_LOCATION_ACCT , 1 },
    {  37,   1, PREF_LOCATION_ACCT , 1 },
    {  38,  14, PREF_LOCATION_ACCT , 1 },
    {  39,  15, PREF_LOCATION_ACCT , 1 },
    {  40,  28, PREF_LOCATION_ACCT , 1 },
    {  41,  18, PREF_LOCATION_ACCT , 1 },
    {  42,  19, PREF_LOCATION_ACCT , 1 },
    {  43,  20, PREF_LOCATION_ACCT , 1 },
    {  44,  90, PREF_LOCATION_ACCT , 1 },
    {  45,  21, PREF_LOCATION_ACCT , 1 },
    {  46,  22, PREF_LOCATION_ACCT , 1 },
    {  47,  23, PREF_LOCATION_ACCT , 1 },
    {  48,  47, PREF_LOCATION_ACCT , 1 },
    {  49,  24, PREF_LOCATION_ACCT , 1 },
    {  50,  25, PREF_LOCATION_ACCT , 1 },
    {  51,  80, PREF_LOCATION_ACCT , 1 },
    {  52,  26, PREF_LOCATION_ACCT , 1 },
    {  53,  27, PREF_LOCATION_ACCT , 1 },
    {  54,  68, PREF_LOCATION_ACCT , 0 },
    {  55,  69, PREF_LOCATION_ACCT , 0 },
    {  56,  70, PREF_LOCATION_ACCT , 0 },
    {  57,  31, PREF_LOCATION_ACCT , 0 },
    {  58,  17, PREF_LOCATION_ACCT , 0 },
    {  59,  39, PREF_LOCATION_ACCT , 0 },
    {  60,  81, PREF_LOCATION_ACCT , 0 },
    {  61,  32, PREF_LOCATION_ACCT , 0 },
    {  62,  33, PREF_LOCATION_ACCT , 0 },
    {  63,  93, PREF_LOCATION_ACCT , 0 },
    {  64,  89, PREF_LOCATION_ACCT , 0 },
    {  65,  34, PREF_LOCATION_ACCT , 0 },
    {  66,  42, PREF_LOCATION_ACCT , 0 },
    {  67,  35, PREF_LOCATION_ACCT , 0 },
    {  68,  46, PREF_LOCATION_ACCT , 0 },
    {  69,  36, PREF_LOCATION_ACCT , 0 },
    {  70,  91, PREF_LOCATION_ACCT , 0 },
    {  71,  51, PREF_LOCATION_ACCT , 0 },
    {  72,  65, PREF_LOCATION_ACCT , 0 },
    {  73,  66, PREF_LOCATION_LOCAL, 0 },
    {  74,  85, PREF_LOCATION_ACCT , 0 },
    {  75,  30, PREF_LOCATION_ACCT , 0 },
    {  76,  16, PREF_LOCATION_ACCT , 0 },
    {  77,  84, PREF_LOCATION_ACCT , 0 },
    {  78,  86, PREF_LOCATION_ACCT , 0 },
    {  79,  87, PREF_LOCATION_ACCT , 0 },
    {  80,  88, PREF_LOCATION_ACCT , 0 },
    {  81,  79, PREF_LOCATION_ACCT , 0 },
    {  82,  37, PREF_LOCATION_ACCT , 0 },
    {  83,  64, PREF_LOCATION_ACCT , 0 },
    {  84,  38, PREF_LOCATION_ACCT , 0 },
    {  85,  92, PREF_LOCATION_ACCT , 0 },
    {  86,  52, PREF_LOCATION_ACCT , 0 },
    {  87,  83, PREF_LOCATION_ACCT , 0 },
    {  88,  71, PREF_LOCATION_ACCT , 0 },
    {  89,  72, PREF_LOCATION_ACCT , 0 },
    {  90,  73, PREF_LOCATION_ACCT , 0 },
    {  91,  74, PREF_LOCATION_ACCT , 0 },
    {  92,  75, PREF_LOCATION_ACCT , 0 },
    {  93,  40, PREF_LOCATION_ACCT , 0 },
    {  94,  67, PREF_LOCATION_ACCT , 0 },
    {  95,  43, PREF_LOCATION_ACCT , 0 },
    {  96,  94, PREF_LOCATION_CHAR , 0 },
    {  97,  95, PREF_LOCATION_ACCT , 0 },
    {  98,  96, PREF_LOCATION_ACCT , 0 },
    {  99,  97, PREF_LOCATION_ACCT , 0 },
    { 100,  98, PREF_LOCATION_ACCT , 0 },
    { 101,  99, PREF_LOCATION_ACCT , 0 },
    { 102, 100, PREF_LOCATION_ACCT , 0 },
    { 103, 101, PREF_LOCATION_ACCT , 0 },
    { 104, 102, PREF_LOCATION_ACCT , 0 },
};

struct ExpectedEnum {
    unsigned              id;
    const wchar_t *       name;
    std::vector<u32>      values;
    u32                   key;
    u32                   defaultValue;
};

static const ExpectedEnum s_expectedEnums[] = {
    { PREF_ENUM_CHAR_SORT_ORDER, L"CharSortOrder",  { 0, 1, 2 },                   7, 0 },
    { PREF_ENUM_MULTI_SAMPLE,    L"MultiSample",    { 0, 1, 2, 3, 4 },             3, 0 },
    { PREF_ENUM_REFLECTIONS,     L"Reflections",    { 0, 1, 2, 3 },                0, DEFAULT_DEVICE },
    { PREF_ENUM_SHADER_QUALITY,  L"ShaderQuality",  { 0, 1, 2, 3 },                6, 3 },
    { PREF_ENUM_SHADOW_QUALITY,  L"ShadowQuality",  { 0, 1, 2, 3, 4 },             2, DEFAULT_DEVICE },
    { PREF_ENUM_TERRAIN_QUALITY, L"TerrainQuality", { 0, 1, 2, 3, 4 },             1, DEFAULT_DEVICE },
    { PREF_ENUM_UI_SCALE,        L"UiScale",        { (u32)-1, 0, 1, 2, 3, 4 },    5, 0 },
    { PREF_ENUM_FPS_LIMIT,       L"FpsLimit",       { 0, 1, 2, 3 },                8, 0 },
};

//============================================================================
// A machine whose adapter gives known graphics defaults at start
//============================================================================
// 256 MB with every capability: reflections 2 and shadows 2 (level S of 1 at
// start), terrain 3, post-processing on, full texture detail.
static void GiveStrongAdapter () {
    PrefWorld().adapterCaps   = 0x2448100;
    PrefWorld().adapterMemory = 256ull * 1048576;
}

//============================================================================
// Definitions and defaults
//============================================================================
TEST_F(PrefTest, EveryFlagHasItsKeyLocationNameAndDefault) {
    GiveStrongAdapter();
    Start();
    ASSERT_EQ(arrsize(s_expectedFlags), (size_t)PREF_FLAGS);
    for (const ExpectedFlag & row : s_expectedFlags) {
        SCOPED_TRACE(row.id);
        const PrefFlagInfo * info = PrefDefGetFlag(row.id);
        EXPECT_EQ(info->key, row.key);
        EXPECT_EQ(info->location, row.location);
        if (row.name) {
            EXPECT_STREQ(info->name, row.name);
        }
        else {
            EXPECT_EQ(info->name, nullptr);
        }
        EXPECT_EQ(PrefGetFlag(row.id), row.defaultValue < 0 ? 1u : (u32)row.defaultValue);
        EXPECT_EQ(PrefDefFindFlagByKey(row.key), (int)row.id);
    }
    // The named ids callers use.
    EXPECT_STREQ(PrefDefGetFlag(PREF_FLAG_SOUND_EAX)->name, L"SoundEax");
    EXPECT_STREQ(PrefDefGetFlag(PREF_FLAG_SOUND_SOFTWARE_3D)->name, L"SoundSoftware3d");
    EXPECT_STREQ(PrefDefGetFlag(PREF_FLAG_POST_PROC_BLOOM_HD)->name, L"PostProcBloomHD");
    EXPECT_STREQ(PrefDefGetFlag(PREF_FLAG_HIDE_ACCOUNT_NAME)->name, L"HideAccountName");
    EXPECT_EQ(PrefDefFindFlagByKey(0), -1);
    EXPECT_EQ(PrefDefFindFlagByKey(500), -1);
}

TEST_F(PrefTest, EveryValueHasItsKeyLocationDefaultAndClamp) {
    GiveStrongAdapter();
    PrefWorld().systemLanguage = 3;
    Start();
    ASSERT_EQ(arrsize(s_expectedValues), (size_t)PREF_VALUES);
    for (const ExpectedValue & row : s_expectedValues) {
        SCOPED_TRACE(row.id);
        const PrefValueInfo * info = PrefDefGetValue(row.id);
        EXPECT_STREQ(info->name, row.name);
        EXPECT_EQ(info->key, row.key);
        EXPECT_EQ(info->location, row.location);
        EXPECT_EQ((info->flags & PREF_VALUE_FLAG_STRICT) != 0, row.strict != 0);
        EXPECT_EQ(info->getMappingProc != nullptr, row.mapped != 0);
        EXPECT_EQ(PrefDefFindValueByKey(row.key), (int)row.id);

        u32 expected = row.defaultValue;
        if (expected == DEFAULT_DEVICE)
            expected = 0;                   // texture detail of a 256 MB card
        else if (expected == DEFAULT_SYSLANG)
            expected = 3;
        else if (expected == DEFAULT_FIRST_PAIR) {
            const PrefMapping * table;
            unsigned            count;
            PrefDefGetMapping(row.id, &table, &count);
            expected = table[0].client;
        }
        EXPECT_EQ(PrefGetValue(row.id), expected);

        // The range rule: inside kept, outside on either side the lower bound.
        if (row.clamp == CLAMP_RANGE) {
            EXPECT_TRUE(PrefIntSetValue(row.id, row.low, false));
            EXPECT_EQ(PrefGetValue(row.id), row.low);
            EXPECT_TRUE(PrefIntSetValue(row.id, row.high, false));
            EXPECT_EQ(PrefGetValue(row.id), row.high);
            if (row.high != 0xFFFFFFFF) {
                EXPECT_FALSE(PrefIntSetValue(row.id, row.high + 1, false));
                EXPECT_EQ(PrefGetValue(row.id), row.low);
            }
            if (row.low) {
                EXPECT_TRUE(PrefIntSetValue(row.id, row.high, false));
                EXPECT_FALSE(PrefIntSetValue(row.id, row.low - 1, false));
                EXPECT_EQ(PrefGetValue(row.id), row.low);
            }
        }
        else if (row.clamp == CLAMP_NONE && !row.mapped) {
            EXPECT_TRUE(PrefIntSetValue(row.id, 0xFFFFFFFF, false));
            EXPECT_EQ(PrefGetValue(row.id), 0xFFFFFFFFu);
        }
    }
    EXPECT_EQ(PrefIntGetDirtyFlags(), 0u) << "internal sets without marking";
}

TEST_F(PrefTest, LanguageAndScaleRules) {
    PrefWorld().systemLanguage = 4;
    Start();
    struct Row {
        unsigned pref;
        u32      in;
        u32      out;
    };
    const Row rows[] = {
        { PREF_VALUE_LANGUAGE,         17,          17 },
        { PREF_VALUE_LANGUAGE,         10,          10 },
        { PREF_VALUE_LANGUAGE,         7,           0 },
        { PREF_VALUE_LANGUAGE,         12,          4 },      // the system language
        { PREF_VALUE_LANGUAGE,         0xFFFFFFFF,  4 },
        { PREF_VALUE_LANGUAGE_AUDIO,   7,           7 },
        { PREF_VALUE_LANGUAGE_AUDIO,   5,           5 },
        { PREF_VALUE_LANGUAGE_AUDIO,   6,           4 },
        { PREF_VALUE_LANGUAGE_AUDIO,   17,          4 },
        { PREF_VALUE_MOBILE_UI_SCALE,  (u32)-1,     (u32)-1 },
        { PREF_VALUE_MOBILE_UI_SCALE,  0,           0 },
        { PREF_VALUE_MOBILE_UI_SCALE,  3,           2 },
        { PREF_VALUE_MOBILE_UI_SCALE,  (u32)-2,     2 },
        { PREF_VALUE_SCREEN_SIZE_X,    500,         640 },
        { PREF_VALUE_CAMERA_FOV,       120,         50 },
        { PREF_VALUE_CAMERA_FOV,       49,          50 },
        { PREF_VALUE_WINDOW_POS_X,     0x80000000,  0 },
    };
    for (const Row & row : rows) {
        SCOPED_TRACE(testing::Message() << row.pref << " " << row.in);
        PrefIntSetValue(row.pref, row.in, false);
        EXPECT_EQ(PrefGetValue(row.pref), row.out);
    }

    // A system language without texts of its own falls back as well.
    PrefReset();
    PrefWorld().systemLanguage = 7;
    Start();
    EXPECT_EQ(PrefGetValue(PREF_VALUE_LANGUAGE), 0u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_LANGUAGE_AUDIO), 7u);
}

// The frame system and the game's data are reached through the services too:
// a replacement takes over the broadcasts, the key map and the language rule.
TEST_F(PrefTest, EngineServicesCanBeReplaced) {
    static std::vector<u32> s_broadcasts;
    static const u32 *      s_remapped;
    s_broadcasts.clear();
    s_remapped = nullptr;
    PrefServices services = PrefGetServices();
    services.broadcast   = [] (u32 msgId, const PrefChangeMsg * record) { s_broadcasts.push_back(msgId); };
    services.setKeyRemap = [] (const u32 * map) { s_remapped = map; };
    services.getDefaultKeys = [] () -> const u32 * {
        static u32 s_keys[PREF_KEYS];
        for (unsigned key = 0; key < PREF_KEYS; ++key)
            s_keys[key] = 1000 + key;
        return s_keys;
    };
    services.isChatLanguageVisible = [] (u32 language) { return language != 3; };
    PrefSetServices(&services);
    Start();

    EXPECT_EQ(PrefGetKeyMap()[5], 1005u);
    EXPECT_EQ(s_remapped, PrefGetKeyMap());
    PrefIntSetValue(PREF_VALUE_LANGUAGE, 3, false);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_LANGUAGE), 0u);
    PrefIntSetValue(PREF_VALUE_LANGUAGE, 7, false);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_LANGUAGE), 7u);

    s_broadcasts.clear();
    PrefSetFlag(PREF_FLAG_ACCT_2, 1);
    EXPECT_EQ(s_broadcasts, std::vector<u32>{ PREF_MSG_FLAG_CHANGED });
    EXPECT_TRUE(TakeHeard().empty()) << "the frame system no longer hears them";
}

TEST_F(PrefTest, EveryEnumerationHasItsTableAndDefault) {
    GiveStrongAdapter();
    Start();
    for (const ExpectedEnum & row : s_expectedEnums) {
        SCOPED_TRACE(row.id);
        const PrefEnumInfo * info = PrefDefGetEnum(row.id);
        EXPECT_STREQ(info->name, row.name);
        EXPECT_EQ(info->key, row.key);
        EXPECT_EQ(info->location, (u32)PREF_LOCATION_LOCAL);
        ASSERT_EQ(info->valueCount, row.values.size());
        EXPECT_EQ(0, memcmp(info->values, row.values.data(), row.values.size() * sizeof(u32)));
        if (row.defaultValue != DEFAULT_DEVICE) {
            EXPECT_EQ(PrefGetEnum(row.id), row.defaultValue);
        }
    }
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_REFLECTIONS), 2u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_SHADOW_QUALITY), 2u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_TERRAIN_QUALITY), 3u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_POST_PROCESS), 1u);
    EXPECT_EQ(PrefIntGetEnumIndex(PREF_ENUM_UI_SCALE), 1u) << "value 0 sits at index 1";
}

TEST_F(PrefTest, StringsAndWindowsHaveTheirDefinitions) {
    Start();
    struct StringRow {
        unsigned        id;
        const wchar_t * name;
        bool            keepsCase;
        u32             key;
        unsigned        location;
    };
    const StringRow strings[] = {
        { PREF_STRING_EMAIL,                   L"Email",                 false, 0, PREF_LOCATION_LOCAL },
        { PREF_STRING_SLOT_ORDER,              L"SlotOrder",             true,  1, PREF_LOCATION_ACCT },
        { PREF_STRING_SECURITY_CHARACTER_NAME, L"SecurityCharacterName", true,  2, PREF_LOCATION_LOCAL },
    };
    for (const StringRow & row : strings) {
        const PrefStringInfo * info = PrefDefGetString(row.id);
        EXPECT_STREQ(info->name, row.name);
        EXPECT_EQ((info->flags & PREF_STRING_FLAG_CASE) != 0, row.keepsCase);
        EXPECT_EQ(info->key, row.key);
        EXPECT_EQ(info->location, row.location);
        EXPECT_EQ(info->normalizeProc, nullptr);
        EXPECT_STREQ(PrefGetString(row.id), L"");
    }

    ASSERT_EQ(arrsize(s_expectedWindows), (size_t)PREF_WINDOWS);
    for (const ExpectedWindow & row : s_expectedWindows) {
        SCOPED_TRACE(row.id);
        const PrefWindowInfo * info = PrefDefGetWindow(row.id);
        EXPECT_EQ(info->name, nullptr);
        EXPECT_EQ(info->key, row.key);
        EXPECT_EQ(info->location, row.location);
        EXPECT_EQ(PrefDefFindWindowByKey(row.key), (int)row.id);
        PrefWindow window;
        PrefGetWindow(row.id, &window);
        EXPECT_EQ(window.flags, row.visible ? 3u : 2u);
        EXPECT_EQ(window.left, 0.0f);
        EXPECT_EQ(window.bottom, 0.0f);
        EXPECT_EQ(PrefIsWindowVisible(row.id), row.visible != 0);
        EXPECT_TRUE(PrefIsWindowDefault(row.id));
        EXPECT_FALSE(PrefIsWindowMarked(row.id));
    }

    EXPECT_EQ(0, memcmp(PrefGetKeyMap(), ConstKeyGetDefaultBindings(), PREF_KEYS * sizeof(u32)));
    u32 remap[PREF_KEYS];
    FrameGetKeyRemap(PREF_KEYS, remap);
    EXPECT_EQ(0, memcmp(remap, ConstKeyGetDefaultBindings(), PREF_KEYS * sizeof(u32)));
}

TEST_F(PrefTest, IteratorsVisitOneLocationInIndexOrder) {
    std::vector<unsigned> character;
    for (unsigned pref = PrefDefNextFlag(PREF_LOCATION_CHAR, 0); pref < PREF_FLAGS;
         pref = PrefDefNextFlag(PREF_LOCATION_CHAR, pref + 1))
        character.push_back(pref);
    EXPECT_EQ(character, (std::vector<unsigned>{ 11, 12, 13, 14, 15, 16, 48, 49 }));
    EXPECT_EQ(PrefDefNextValue(PREF_LOCATION_CHAR, 0), (unsigned)PREF_VALUES);
    EXPECT_EQ(PrefDefNextWindow(PREF_LOCATION_CHAR, 0), 96u);
    EXPECT_EQ(PrefDefNextWindow(PREF_LOCATION_LOCAL, 0), 73u);
    EXPECT_EQ(PrefDefNextString(PREF_LOCATION_ACCT, 0), 1u);
    EXPECT_EQ(PrefDefNextString(PREF_LOCATION_ACCT, 2), (unsigned)PREF_STRINGS);
}

//============================================================================
// Graphics defaults
//============================================================================
TEST_F(PrefTest, GraphicsDefaultsFollowTheDeviceMetrics) {
    struct Row {
        u32 caps;
        u32 megabytes;
        u32 levelP;
        u32 levelS;
        PrefGraphicsDefaults expected;     // a, post, b, reflections, shadow, terrain, texture
    };
    const Row rows[] = {
        // Nothing at all.
        { 0,         0,   0, 0, { 0, 0, 0, 0, 1, 1, 2 } },
        // 16 MB: terrain 2 only with shaders and levels not both 0.
        { 0x100,     16,  1, 0, { 0, 0, 0, 0, 1, 2, 1 } },
        { 0x100,     16,  0, 0, { 0, 0, 0, 0, 1, 1, 1 } },
        { 0,         16,  1, 1, { 0, 0, 0, 0, 1, 1, 1 } },
        { 0x100,     15,  1, 1, { 0, 0, 0, 0, 1, 1, 1 } },
        // Reflections need 32 MB; their level follows S.
        { 0x100,     32,  1, 0, { 0, 0, 0, 1, 1, 2, 0 } },
        { 0x100,     32,  1, 1, { 0, 0, 0, 2, 1, 2, 0 } },
        { 0x100,     32,  1, 2, { 0, 0, 0, 3, 1, 2, 0 } },
        // Above 32 MB: terrain 3 with 0x8000, shadows 2 with S.
        { 0x8100,    33,  1, 1, { 0, 0, 0, 2, 2, 3, 0 } },
        { 0x100,     33,  1, 0, { 0, 0, 0, 1, 1, 2, 0 } },
        // Post-processing: 0x8000 and 0x2000000, 64 MB, P >= 1.
        { 0x2008100, 64,  1, 1, { 0, 1, 0, 2, 2, 3, 0 } },
        { 0x2008100, 63,  1, 1, { 0, 0, 0, 2, 2, 3, 0 } },
        { 0x2008100, 64,  0, 1, { 0, 0, 0, 2, 2, 3, 0 } },
        // b: post-processing, 128 MB, both bits of 0x440000 and P > 1; a: 0x2008000 and P > 1.
        { 0x2448100, 128, 2, 1, { 1, 1, 1, 2, 2, 3, 0 } },
        { 0x2408100, 128, 2, 1, { 1, 1, 0, 2, 2, 3, 0 } },
        { 0x2448100, 127, 2, 1, { 1, 1, 0, 2, 2, 3, 0 } },
        { 0x2448100, 128, 1, 1, { 0, 1, 0, 2, 2, 3, 0 } },
        // Texture detail by memory alone.
        { 0,         8,   0, 0, { 0, 0, 0, 0, 1, 1, 2 } },
        { 0,         9,   0, 0, { 0, 0, 0, 0, 1, 1, 1 } },
        { 0,         17,  0, 0, { 0, 0, 0, 0, 1, 1, 0 } },
    };
    for (const Row & row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.caps << std::dec << " " << row.megabytes << " MB P "
                                        << row.levelP << " S " << row.levelS);
        PrefWorld().metrics[19] = row.caps;
        PrefWorld().metrics[25] = row.megabytes * 1048576;
        PrefWorld().metrics[20] = row.levelP;
        PrefWorld().metrics[21] = row.levelS;
        PrefGraphicsDefaults got;
        memset(&got, 0xCC, sizeof(got));
        PrefChooseGraphicsDefaults(true, &got);
        EXPECT_EQ(got.a, row.expected.a);
        EXPECT_EQ(got.postProcess, row.expected.postProcess);
        EXPECT_EQ(got.b, row.expected.b);
        EXPECT_EQ(got.reflections, row.expected.reflections);
        EXPECT_EQ(got.shadowQuality, row.expected.shadowQuality);
        EXPECT_EQ(got.terrainQuality, row.expected.terrainQuality);
        EXPECT_EQ(got.textureDetail, row.expected.textureDetail);
    }
}

TEST_F(PrefTest, StartUpDefaultsComeFromTheAdapterWithLevelsOfOne) {
    // 12 MB of an old card: everything low, texture detail 1.
    PrefWorld().adapterCaps   = 0x100;
    PrefWorld().adapterMemory = 12ull * 1048576;
    // The device metrics must not be consulted before a device exists.
    PrefWorld().metrics[19] = 0xFFFFFFFF;
    PrefWorld().metrics[25] = 0xFFFFFFFF;
    Start();
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_REFLECTIONS), 0u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_SHADOW_QUALITY), 1u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_TERRAIN_QUALITY), 1u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_POST_PROCESS), 0u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_TEXTURE_LOD), 1u);
}

//============================================================================
// Setters: what changes, what is announced, what is marked
//============================================================================
TEST_F(PrefTest, FlagChangesAreAnnouncedAndComparedAsBooleans) {
    Start();
    PrefSetFlag(PREF_FLAG_SOUND_EAX, 1);
    std::vector<PrefHeard> heard = TakeHeard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].msgId, (u32)PREF_MSG_FLAG_CHANGED);
    EXPECT_EQ(heard[0].pref, (u32)PREF_FLAG_SOUND_EAX);
    EXPECT_EQ(heard[0].value, 1u);
    EXPECT_TRUE(IsDirty(PREF_LOCATION_LOCAL));

    // 1 -> 2 is no change: neither stored, nor marked, nor announced.
    AdvanceBy(60000);
    PrefSetFlag(PREF_FLAG_SOUND_EAX, 2);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_SOUND_EAX), 1u);
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_FALSE(HasTimer(PREF_LOCATION_LOCAL));

    // A flag is stored as given.
    PrefSetFlag(PREF_FLAG_ACCT_0, 5);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_0), 5u);
    EXPECT_TRUE(IsDirty(PREF_LOCATION_ACCT));
}

TEST_F(PrefTest, EnumerationsAreSetByValueAndAnnouncedByIndex) {
    Start();
    PrefSetEnum(PREF_ENUM_UI_SCALE, 3);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), 3u);
    std::vector<PrefHeard> heard = TakeHeard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].msgId, (u32)PREF_MSG_ENUM_CHANGED);
    EXPECT_EQ(heard[0].value, 4u) << "the index, not the value";

    PrefSetEnum(PREF_ENUM_UI_SCALE, 3);
    EXPECT_TRUE(TakeHeard().empty());

    // A value outside the table stores index 0.
    PrefGetEnumCount(PREF_ENUM_UI_SCALE, 99);
    EXPECT_EQ(PrefIntGetEnumIndex(PREF_ENUM_UI_SCALE), 0u);
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), (u32)-1);
    heard = TakeHeard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].value, 0u);
}

TEST_F(PrefTest, SetValueAnnouncesTheStoredValueEvenWithoutChange) {
    Start();
    PrefSetValue(PREF_VALUE_CAMERA_FOV, 75);       // the default already
    PrefSetValue(PREF_VALUE_CAMERA_FOV, 120);      // clamped to 50
    std::vector<PrefHeard> heard = TakeHeard();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].msgId, (u32)PREF_MSG_VALUE_SET);
    EXPECT_EQ(heard[0].value, 75u);
    EXPECT_EQ(heard[1].value, 50u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_CAMERA_FOV), 50u);
}

TEST_F(PrefTest, MappedValuesKeepTheirStoredForm) {
    Start();
    // Client 3 is stored as 7 on the servers.
    PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, 3);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD), 3u);
    EXPECT_EQ(PrefIntGetStoredValue(PREF_VALUE_SKILL_LIST_SORT_METHOD), 7u);
    PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, 1);
    EXPECT_EQ(PrefIntGetStoredValue(PREF_VALUE_SKILL_LIST_SORT_METHOD), 1u);
    // The way back; an unknown stored form gives the first pair's client value.
    EXPECT_EQ(PrefIntStoredToClient(PREF_VALUE_SKILL_LIST_SORT_METHOD, 7), 3u);
    EXPECT_EQ(PrefIntStoredToClient(PREF_VALUE_SKILL_LIST_SORT_METHOD, 99), 0u);
    EXPECT_EQ(PrefIntStoredToClient(PREF_VALUE_VOTE, 99), 99u);
    // The party sort swaps 0 and 1; its default is the first pair's 1.
    EXPECT_EQ(PrefGetValue(PREF_VALUE_AUTO_TOURN_PARTY_SORT), 1u);
    EXPECT_EQ(PrefIntGetStoredValue(PREF_VALUE_AUTO_TOURN_PARTY_SORT), 0u);
}

TEST_F(PrefTest, AnInstalledMappingProcedureIsAskedFirst) {
    static const PrefMapping s_table[] = { { 3, 3 }, { 5, 50 }, { 6, 60 } };
    PrefSetMappingProc([] (unsigned pref, const PrefMapping ** table, unsigned * count) {
        if (pref == PREF_VALUE_PREGAME_SCENE) {
            *table = s_table;
            *count = 3;
        }
    });
    Start();
    PrefSetValue(PREF_VALUE_PREGAME_SCENE, 6);
    EXPECT_EQ(PrefIntGetStoredValue(PREF_VALUE_PREGAME_SCENE), 60u);
    // Others still answered by the built-in tables.
    PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, 4);
    EXPECT_EQ(PrefIntGetStoredValue(PREF_VALUE_SKILL_LIST_SORT_METHOD), 3u);
}

TEST_F(PrefTest, StringsCompareByTheirCaseRuleAndAreCut) {
    Start();
    PrefSetString(PREF_STRING_EMAIL, L"Someone@Example.com");
    unsigned timers = PrefWorld().timersSet;

    // The e-mail ignores case: nothing stored, nothing marked.
    PrefSetString(PREF_STRING_EMAIL, L"someone@example.COM");
    EXPECT_STREQ(PrefGetString(PREF_STRING_EMAIL), L"Someone@Example.com");
    EXPECT_EQ(PrefWorld().timersSet, timers);

    // The slot order keeps case.
    PrefSetString(PREF_STRING_SLOT_ORDER, L"abc");
    PrefSetString(PREF_STRING_SLOT_ORDER, L"ABC");
    EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"ABC");
    EXPECT_TRUE(TakeHeard().empty()) << "strings are not announced";

    // A text of 255 characters or more is cut to 254, so that the blob can count it.
    std::wstring longText(300, L'x');
    PrefSetString(PREF_STRING_SLOT_ORDER, longText.c_str());
    EXPECT_EQ(StrLen(PrefGetString(PREF_STRING_SLOT_ORDER)), 254u);
    timers = PrefWorld().timersSet;
    PrefSetString(PREF_STRING_SLOT_ORDER, std::wstring(255, L'x').c_str());
    EXPECT_EQ(PrefWorld().timersSet, timers) << "the same text once cut";
}

TEST_F(PrefTest, WindowsCompareRoundedAndAnnounceTheirRecord) {
    Start();
    PrefWindow window = { 0x07, 10.2f, 20.0f, 110.0f, 220.0f };
    PrefSetWindow(PREF_WINDOW_5, window);
    std::vector<PrefHeard> heard = TakeHeard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].msgId, (u32)PREF_MSG_WINDOW_CHANGED);
    EXPECT_EQ(heard[0].pref, 5u);
    EXPECT_EQ(heard[0].window.flags, 0x07u);
    EXPECT_EQ(heard[0].window.left, 10.2f);
    EXPECT_FALSE(PrefIsWindowDefault(PREF_WINDOW_5));

    window.left = 10.4f;    // the same after rounding
    PrefSetWindow(PREF_WINDOW_5, window);
    EXPECT_TRUE(TakeHeard().empty());

    PrefSetWindowDefault(PREF_WINDOW_5, true);     // bit 0 already set
    EXPECT_TRUE(TakeHeard().empty());
    PrefSetWindowDefault(PREF_WINDOW_5, false);
    EXPECT_FALSE(PrefIsWindowVisible(PREF_WINDOW_5));
    EXPECT_EQ(TakeHeard().size(), 1u);

    PrefClearWindowRect(PREF_WINDOW_5);
    EXPECT_TRUE(PrefIsWindowDefault(PREF_WINDOW_5));
    EXPECT_TRUE(PrefIsWindowVisible(PREF_WINDOW_5));
    EXPECT_EQ(TakeHeard().size(), 1u);

    PrefWindow a = { 1, 0.5f, 0, 0, 0 };
    PrefWindow b = { 1, 1.4f, 0, 0, 0 };
    EXPECT_TRUE(PrefWindowEqual(a, b));
    b.flags = 3;
    EXPECT_FALSE(PrefWindowEqual(a, b));
}

TEST_F(PrefTest, PlacementsConvertBitByBit) {
    Start();
    // Placement bit n lands on window flag bit: 0->1, 1->2, 2->5, 3->4, 4->3, 5->6.
    const u32 expectedBit[] = { 0x02, 0x04, 0x20, 0x10, 0x08, 0x40 };
    for (unsigned bit = 0; bit < 6; ++bit) {
        PrefPlacement placement = { 1u << bit, 1, 2, 3, 4 };
        PrefWindow    window;
        PrefSetWindowRect(PREF_WINDOW_0, &placement, &window);
        // Bit 0 (visible) comes from the stored record; the placement bits are replaced.
        EXPECT_EQ(window.flags, 0x01u | expectedBit[bit]) << bit;
        PrefPlacement back;
        PrefWindowToPlacement(&window, &back);
        EXPECT_EQ(back.flags, 1u << bit);
    }
    PrefPlacement placement = { 0xFFFFFFC0, 1, 2, 3, 4 };
    PrefWindow    window;
    PrefSetWindowRect(PREF_WINDOW_0, &placement, &window);
    EXPECT_EQ(window.flags, 0x01u) << "only six placement bits exist";
    EXPECT_EQ(window.left, 1.0f);
    EXPECT_EQ(window.bottom, 2.0f);
    EXPECT_EQ(window.right, 3.0f);
    EXPECT_EQ(window.top, 4.0f);
    PrefPlacement back;
    PrefWindowToPlacement(&window, &back);
    EXPECT_EQ(back.flags, 0u);
    EXPECT_EQ(back.a, 1.0f);
    EXPECT_EQ(back.b, 2.0f);
    EXPECT_EQ(back.c, 3.0f);
    EXPECT_EQ(back.d, 4.0f);
    EXPECT_TRUE(TakeHeard().empty()) << "conversions store nothing";
}

TEST_F(PrefTest, KeysGoToTheFrameSystemWhenTheyChange) {
    Start();
    std::vector<u32> keys(ConstKeyGetDefaultBindings(), ConstKeyGetDefaultBindings() + PREF_KEYS);
    keys[10] = 0x1234;
    keys[11] = 12;
    PrefSetKeys(PREF_KEYS, keys.data());
    u32 remap[PREF_KEYS];
    FrameGetKeyRemap(PREF_KEYS, remap);
    EXPECT_EQ(remap[11], 12u);
    // The frame system routes a key whose entry names no key code as itself; the preferences keep the entry.
    EXPECT_EQ(remap[10], 10u);
    EXPECT_EQ(PrefGetKeyMap()[10], 0x1234u);
    EXPECT_TRUE(IsDirty(PREF_LOCATION_ACCT));
}

TEST_F(PrefTest, RegionModeAndOptionBits) {
    Start();
    struct Row {
        unsigned mode;
        unsigned homeRegion;
        unsigned expected;
    };
    const Row rows[] = {
        { 0, 0, 0 }, { 1, 0, 1 }, { 2, 0, 2 }, { 0, 5, 3 }, { 1, 6, 3 }, { 2, 4, 2 },
    };
    for (const Row & row : rows) {
        PrefSetFlags2And3(row.mode);
        EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_2), row.mode == 2 ? 1u : 0u);
        EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_3), row.mode == 0 ? 1u : 0u);
        PrefWorld().homeRegion = row.homeRegion;
        EXPECT_EQ(PrefGetRegionMode(), row.expected) << row.mode << " " << row.homeRegion;
    }

    PrefSetFlag(PREF_FLAG_POST_PROC_BLOOM_HD, 0);
    PrefSetFlag(PREF_FLAG_POST_PROC_FXAA, 0);
    PrefSetFlag(PREF_FLAG_POST_PROC_SSAO, 0);
    EXPECT_EQ(PrefGetOptionBits(), 29u);
    PrefSetFlag(PREF_FLAG_POST_PROC_BLOOM_HD, 1);
    EXPECT_EQ(PrefGetOptionBits(), 31u);
    PrefSetFlag(PREF_FLAG_POST_PROC_FXAA, 1);
    PrefSetFlag(PREF_FLAG_POST_PROC_SSAO, 1);
    EXPECT_EQ(PrefGetOptionBits(), 29u + 2 + 32 + 64);
}

TEST_F(PrefTest, SecondInitializeDoesNothing) {
    Start();
    PrefSetValue(PREF_VALUE_VOL_MUSIC, 10);
    PrefInitialize();
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), 10u);
}

TEST_F(PrefTest, UiSizeNormalOptionResetsTheScales) {
    ParamParse(L"-uisizenormal");
    Start();
    EXPECT_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), 0u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_MOBILE_UI_SCALE), 2u);
    EXPECT_EQ(PrefIntGetDirtyFlags(), 0u);
}

//============================================================================
// Flushing
//============================================================================
TEST_F(PrefTest, ChangesTwoSecondsApartFlushOnceThreeSecondsAfterTheFirst) {
    Start();
    u32 start = PrefWorld().nowMs;
    PrefSetFlag(PREF_FLAG_ACCT_0, 1);
    AdvanceBy(2000);
    PrefSetValue(PREF_VALUE_VOTE, 4);
    AdvanceTo(start + 2999);
    EXPECT_TRUE(PrefWorld().accountBlobs.empty());
    AdvanceTo(start + 3000);
    EXPECT_EQ(PrefWorld().accountBlobs.size(), 1u);
    EXPECT_FALSE(IsDirty(PREF_LOCATION_ACCT));
    AdvanceBy(60000);
    EXPECT_EQ(PrefWorld().accountBlobs.size(), 1u);
}

TEST_F(PrefTest, AWindowChangeDoesNotPostponeAPendingFlush) {
    Start();
    u32 start = PrefWorld().nowMs;
    PrefSetValue(PREF_VALUE_VOTE, 4);
    AdvanceBy(2000);
    PrefWindow window = { 3, 5, 5, 50, 50 };
    PrefSetWindow(PREF_WINDOW_0, window);
    AdvanceTo(start + 3000);
    EXPECT_EQ(PrefWorld().accountBlobs.size(), 1u);

    // A window alone waits 30 s.
    start = PrefWorld().nowMs;
    window.left = 6;
    PrefSetWindow(PREF_WINDOW_0, window);
    AdvanceTo(start + 29999);
    EXPECT_EQ(PrefWorld().accountBlobs.size(), 1u);
    AdvanceTo(start + 30000);
    EXPECT_EQ(PrefWorld().accountBlobs.size(), 2u);

    // A quicker change after it: 3 s after the first change, not after itself.
    start = PrefWorld().nowMs;
    window.left = 7;
    PrefSetWindow(PREF_WINDOW_0, window);
    AdvanceTo(start + 1000);
    PrefSetValue(PREF_VALUE_VOTE, 5);
    AdvanceTo(start + 2999);
    EXPECT_EQ(PrefWorld().accountBlobs.size(), 2u);
    AdvanceTo(start + 3000);
    EXPECT_EQ(PrefWorld().accountBlobs.size(), 3u);
}

TEST_F(PrefTest, AnUnsentBlobStaysPendingAndGoesWithTheNextChange) {
    Start();
    PrefWorld().charSendResult = false;
    PrefSetFlag(PREF_FLAG_CHAR_11, 0);
    AdvanceBy(3000);
    EXPECT_TRUE(PrefWorld().charBlobs.empty());
    EXPECT_TRUE(IsDirty(PREF_LOCATION_CHAR));
    EXPECT_FALSE(HasTimer(PREF_LOCATION_CHAR));

    PrefWorld().charSendResult = true;
    AdvanceBy(10000);
    EXPECT_TRUE(PrefWorld().charBlobs.empty()) << "nothing retries by itself";

    // The delay already used up counts: the next change flushes at once.
    PrefSetFlag(PREF_FLAG_CHAR_12, 0);
    EXPECT_EQ(PrefWorld().timerDueMs[PREF_LOCATION_CHAR], PrefWorld().nowMs);
    AdvanceBy(0);
    ASSERT_EQ(PrefWorld().charBlobs.size(), 1u);
    EXPECT_EQ(PrefWorld().charBlobs[0][0], 5u) << "a character blob";
    EXPECT_FALSE(IsDirty(PREF_LOCATION_CHAR));
}

TEST_F(PrefTest, ResetSessionRestoresAccountAndCharacterOnly) {
    Start();
    PrefSetFlag(PREF_FLAG_ACCT_0, 1);
    PrefSetFlag(PREF_FLAG_CHAR_11, 0);
    PrefSetValue(PREF_VALUE_VOTE, 9);
    PrefSetString(PREF_STRING_SLOT_ORDER, L"slots");
    PrefSetValue(PREF_VALUE_VOL_MUSIC, 10);
    PrefWindow window = { 1, 1, 2, 3, 4 };
    PrefSetWindow(PREF_WINDOW_73, window);
    std::vector<u32> keys(PrefGetKeyMap(), PrefGetKeyMap() + PREF_KEYS);
    keys[0] ^= 1;
    PrefSetKeys(PREF_KEYS, keys.data());

    PrefResetSession();
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_ACCT_0), 0u);
    EXPECT_EQ(PrefGetFlag(PREF_FLAG_CHAR_11), 1u);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOTE), 0u);
    EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"");
    EXPECT_EQ(0, memcmp(PrefGetKeyMap(), ConstKeyGetDefaultBindings(), PREF_KEYS * sizeof(u32)));
    EXPECT_TRUE(PrefIsWindowDefault(PREF_WINDOW_73));
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), 10u) << "local preferences stay";
    EXPECT_FALSE(HasTimer(PREF_LOCATION_ACCT));
    EXPECT_FALSE(HasTimer(PREF_LOCATION_CHAR));
    EXPECT_FALSE(IsDirty(PREF_LOCATION_ACCT));
    EXPECT_TRUE(HasTimer(PREF_LOCATION_LOCAL));
    AdvanceBy(60000);
    EXPECT_TRUE(PrefWorld().accountBlobs.empty());
    EXPECT_TRUE(PrefWorld().charBlobs.empty());
}

//============================================================================
// Assertions
//============================================================================
TEST_F(PrefTest, AccessorsAssertTheirPreconditions) {
    EXPECT_ASSERTION(PrefGetFlag(0), "s_initialized");
    EXPECT_ASSERTION(PrefGetEnum(0), "s_initialized");
    Start();
    EXPECT_ASSERTION(PrefGetFlag(PREF_FLAGS), "pref < PREF_FLAGS");
    EXPECT_ASSERTION(PrefGetEnum(PREF_ENUMS), "pref < PREF_ENUMS");
    EXPECT_ASSERTION(PrefGetString(PREF_STRINGS), "pref < PREF_STRINGS");
    EXPECT_ASSERTION(PrefSetValue(PREF_VALUES, 0), "pref < PREF_VALUES");
    EXPECT_ASSERTION(PrefSetWindowDefault(PREF_WINDOWS, true), "pref < arrsize(s_windows)");
    EXPECT_ASSERTION(PrefSetString(PREF_STRING_EMAIL, nullptr), "string");
    EXPECT_ASSERTION(PrefSetKeys(PREF_KEYS - 1, PrefGetKeyMap()), "count == KEYS");
    EXPECT_ASSERTION(PrefSetKeyMap(0, "x"), "bytes || !data");
}

TEST_F(PrefTest, StrictValuesMustBeInRange) {
    Start();
    PrefSetValue(PREF_VALUE_VOL_MUSIC, 100);
    EXPECT_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), 100u);
    EXPECT_ASSERTION(PrefSetValue(PREF_VALUE_VOL_MUSIC, 101), "clampedValue == clientValue");
    EXPECT_ASSERTION(PrefSetValue(PREF_VALUE_LANGUAGE, 7), "clampedValue == clientValue");
    // A value that its mapping table does not know.
    EXPECT_ASSERTION(PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, 8), "mappingPtr != mappingTerm");
}
