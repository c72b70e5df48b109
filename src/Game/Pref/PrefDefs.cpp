// PrefDefs: the definition of every preference, the defaults and the graphics defaults.
// Names, blob keys, locations, value tables, clamps and mappings.
#include "Game/Pref/PrefInt.h"

#include "Base/Rtl/Assert.h"

// Short location names keep the tables readable.
#define ACC PREF_LOCATION_ACCT
#define CHR PREF_LOCATION_CHAR
#define LOC PREF_LOCATION_LOCAL

//============================================================================
// Clamp procedures
//============================================================================
// Out of range becomes the lower bound, also above the upper bound: a value
// that is wrong in either direction is reset, not pinned to the nearest end.
static u32 ClampRange (unsigned pref, u32 value) {
    const PrefValueInfo * info = PrefDefGetValue(pref);
    if (value < info->rangeMin || value > info->rangeMax)
        return info->rangeMin;
    return value;
}

static u32 ClampLanguage (unsigned pref, u32 value) {
    if (value != 17 && value > 10)
        value = (u32)PrefGetServices().getSystemLanguage();
    // A text language must have a chat channel that is shown; the one that
    // has none falls back to the first language.
    if (!PrefGetServices().isChatLanguageVisible(value))
        value = 0;
    return value;
}

static u32 ClampLanguageAudio (unsigned pref, u32 value) {
    const PrefServices & services = PrefGetServices();
    if (services.isLanguageSupported((int)value))
        return value;
    return (u32)services.resolveLanguage(services.getSystemLanguage());
}

static u32 ClampMobileUiScale (unsigned pref, u32 value) {
    i32 scale = (i32)value;
    return (scale >= -1 && scale <= 2) ? value : 2;
}

//============================================================================
// Mapping tables of the mapped values
//============================================================================
static const PrefMapping s_mapTournPartySort[]  = { { 1, 0 }, { 0, 1 } };
static const PrefMapping s_mapRarity[]          = { { 2, 2 }, { 0, 0 }, { 1, 1 } };
static const PrefMapping s_mapSortMethod[]      = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 7 },
                                                    { 4, 3 }, { 5, 4 }, { 6, 5 }, { 7, 6 } };
static const PrefMapping s_mapViewMode[]        = { { 2, 2 }, { 0, 0 }, { 1, 1 } };
static const PrefMapping s_mapLoginMethod[]     = { { 0, 0 }, { 1, 1 }, { 2, 2 } };
static const PrefMapping s_mapPregameScene[]    = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 } };

static PrefMappingProc s_uiMappingProc;

void PrefSetMappingProc (PrefMappingProc proc) {
    s_uiMappingProc = proc;
}

static void GetMapping (unsigned pref, const PrefMapping ** table, unsigned * count) {
    *table = nullptr;
    *count = 0;
    if (s_uiMappingProc) {
        s_uiMappingProc(pref, table, count);
        if (*table && *count)
            return;
    }
    switch (pref) {
        case PREF_VALUE_AUTO_TOURN_PARTY_SORT:
            *table = s_mapTournPartySort;
            *count = arrsize(s_mapTournPartySort);
            break;
        case PREF_VALUE_SKILL_LIST_FILTER_RARITY:
            *table = s_mapRarity;
            *count = arrsize(s_mapRarity);
            break;
        case PREF_VALUE_SKILL_LIST_SORT_METHOD:
            *table = s_mapSortMethod;
            *count = arrsize(s_mapSortMethod);
            break;
        case PREF_VALUE_SKILL_LIST_VIEW_MODE:
            *table = s_mapViewMode;
            *count = arrsize(s_mapViewMode);
            break;
        case PREF_VALUE_LAST_LOGIN_METHOD:
            *table = s_mapLoginMethod;
            *count = arrsize(s_mapLoginMethod);
            break;
        case PREF_VALUE_PREGAME_SCENE:
            *table = s_mapPregameScene;
            *count = arrsize(s_mapPregameScene);
            break;
        default:
            *table = nullptr;
            *count = 0;
            break;
    }
}

//============================================================================
// Definition tables
//============================================================================
static const u32 s_enumValues3[]  = { 0, 1, 2 };
static const u32 s_enumValues4[]  = { 0, 1, 2, 3 };
static const u32 s_enumValues5[]  = { 0, 1, 2, 3, 4 };
static const u32 s_enumUiScale[]  = { (u32)-1, 0, 1, 2, 3, 4 };

static const PrefEnumInfo s_enumInfo[] = {
    { L"CharSortOrder",  arrsize(s_enumValues3), s_enumValues3, 7, LOC, PREF_DEFAULT_CONST,  0 },
    { L"MultiSample",    arrsize(s_enumValues5), s_enumValues5, 3, LOC, PREF_DEFAULT_CONST,  0 },
    { L"Reflections",    arrsize(s_enumValues4), s_enumValues4, 0, LOC, PREF_DEFAULT_DEVICE, 0 },
    { L"ShaderQuality",  arrsize(s_enumValues4), s_enumValues4, 6, LOC, PREF_DEFAULT_CONST,  3 },
    { L"ShadowQuality",  arrsize(s_enumValues5), s_enumValues5, 2, LOC, PREF_DEFAULT_DEVICE, 0 },
    { L"TerrainQuality", arrsize(s_enumValues5), s_enumValues5, 1, LOC, PREF_DEFAULT_DEVICE, 0 },
    { L"UiScale",        arrsize(s_enumUiScale), s_enumUiScale, 5, LOC, PREF_DEFAULT_CONST,  0 },
    { L"FpsLimit",       arrsize(s_enumValues4), s_enumValues4, 8, LOC, PREF_DEFAULT_CONST,  0 },
};
static_assert(arrsize(s_enumInfo) == PREF_ENUMS);

static const PrefFlagInfo s_flagInfo[] = {
    { nullptr,                                  72, ACC, PREF_DEFAULT_CONST, 0 }, // 0
    { nullptr,                                  73, ACC, PREF_DEFAULT_CONST, 0 }, // 1
    { nullptr,                                  17, ACC, PREF_DEFAULT_CONST, 0 }, // 2
    { nullptr,                                  16, ACC, PREF_DEFAULT_CONST, 0 }, // 3
    { nullptr,                                  31, ACC, PREF_DEFAULT_CONST, 0 }, // 4
    { nullptr,                                  35, ACC, PREF_DEFAULT_CONST, 0 }, // 5
    { nullptr,                                  18, ACC, PREF_DEFAULT_CONST, 0 }, // 6
    { nullptr,                                  19, ACC, PREF_DEFAULT_CONST, 0 }, // 7
    { nullptr,                                  20, ACC, PREF_DEFAULT_CONST, 0 }, // 8
    { nullptr,                                  21, ACC, PREF_DEFAULT_CONST, 0 }, // 9
    { nullptr,                                  22, ACC, PREF_DEFAULT_CONST, 0 }, // 10
    { nullptr,                                  36, CHR, PREF_DEFAULT_CONST, 1 }, // 11
    { nullptr,                                  58, CHR, PREF_DEFAULT_CONST, 1 }, // 12
    { nullptr,                                  10, CHR, PREF_DEFAULT_CONST, 1 }, // 13
    { nullptr,                                  11, CHR, PREF_DEFAULT_CONST, 1 }, // 14
    { nullptr,                                  12, CHR, PREF_DEFAULT_CONST, 1 }, // 15
    { nullptr,                                  13, CHR, PREF_DEFAULT_CONST, 1 }, // 16
    { nullptr,                                  48, ACC, PREF_DEFAULT_CONST, 0 }, // 17
    { nullptr,                                  76, ACC, PREF_DEFAULT_CONST, 1 }, // 18
    { L"LanguageAudioMatchText",                49, LOC, PREF_DEFAULT_CONST, 1 }, // 19
    { L"AutoHideUi",                            40, LOC, PREF_DEFAULT_CONST, 0 }, // 20
    { nullptr,                                   9, ACC, PREF_DEFAULT_CONST, 1 }, // 21
    { nullptr,                                   5, ACC, PREF_DEFAULT_CONST, 0 }, // 22
    { nullptr,                                   3, ACC, PREF_DEFAULT_CONST, 1 }, // 23
    { nullptr,                                  47, ACC, PREF_DEFAULT_CONST, 1 }, // 24
    { nullptr,                                  38, ACC, PREF_DEFAULT_CONST, 0 }, // 25
    { nullptr,                                  37, ACC, PREF_DEFAULT_CONST, 0 }, // 26
    { nullptr,                                  63, ACC, PREF_DEFAULT_CONST, 0 }, // 27
    { nullptr,                                  64, ACC, PREF_DEFAULT_CONST, 0 }, // 28
    { nullptr,                                  65, ACC, PREF_DEFAULT_CONST, 0 }, // 29
    { nullptr,                                  66, ACC, PREF_DEFAULT_CONST, 0 }, // 30
    { nullptr,                                  67, ACC, PREF_DEFAULT_CONST, 0 }, // 31
    { nullptr,                                  68, ACC, PREF_DEFAULT_CONST, 0 }, // 32
    { nullptr,                                  69, ACC, PREF_DEFAULT_CONST, 0 }, // 33
    { nullptr,                                  70, ACC, PREF_DEFAULT_CONST, 0 }, // 34
    { nullptr,                                  71, ACC, PREF_DEFAULT_CONST, 0 }, // 35
    { nullptr,                                  30, ACC, PREF_DEFAULT_CONST, 0 }, // 36
    { nullptr,                                  79, ACC, PREF_DEFAULT_CONST, 0 }, // 37
    { nullptr,                                  53, ACC, PREF_DEFAULT_CONST, 0 }, // 38
    { nullptr,                                  54, ACC, PREF_DEFAULT_CONST, 0 }, // 39
    { nullptr,                                  55, ACC, PREF_DEFAULT_CONST, 0 }, // 40
    { nullptr,                                  56, ACC, PREF_DEFAULT_CONST, 0 }, // 41
    { nullptr,                                  57, ACC, PREF_DEFAULT_CONST, 0 }, // 42
    { nullptr,                                  52, ACC, PREF_DEFAULT_CONST, 0 }, // 43
    { L"PostProcess",                            1, LOC, PREF_DEFAULT_DEVICE, 0 }, // 44
    { L"EmailAddress",                          15, LOC, PREF_DEFAULT_CONST, 1 }, // 45
    { L"Windowed",                               2, LOC, PREF_DEFAULT_CONST, 1 }, // 46
    { nullptr,                                   4, ACC, PREF_DEFAULT_CONST, 1 }, // 47
    { nullptr,                                   6, CHR, PREF_DEFAULT_CONST, 1 }, // 48
    { nullptr,                                   7, CHR, PREF_DEFAULT_CONST, 0 }, // 49
    { nullptr,                                  77, ACC, PREF_DEFAULT_CONST, 1 }, // 50
    { nullptr,                                  43, ACC, PREF_DEFAULT_CONST, 0 }, // 51
    { nullptr,                                  42, ACC, PREF_DEFAULT_CONST, 0 }, // 52
    { nullptr,                                  50, ACC, PREF_DEFAULT_CONST, 0 }, // 53
    { L"SoundEax",                              34, LOC, PREF_DEFAULT_CONST, 0 }, // 54
    { L"SoundGlobalFocus",                      39, LOC, PREF_DEFAULT_CONST, 0 }, // 55
    { L"SoundHardware3d",                       33, LOC, PREF_DEFAULT_CONST, 0 }, // 56
    { nullptr,                                  60, ACC, PREF_DEFAULT_CONST, 1 }, // 57
    { nullptr,                                  75, ACC, PREF_DEFAULT_CONST, 1 }, // 58
    { nullptr,                                  14, ACC, PREF_DEFAULT_CONST, 1 }, // 59
    { nullptr,                                  78, ACC, PREF_DEFAULT_CONST, 0 }, // 60
    { nullptr,                                  25, ACC, PREF_DEFAULT_CONST, 1 }, // 61
    { nullptr,                                  26, ACC, PREF_DEFAULT_CONST, 1 }, // 62
    { nullptr,                                  27, ACC, PREF_DEFAULT_CONST, 1 }, // 63
    { nullptr,                                  28, ACC, PREF_DEFAULT_CONST, 1 }, // 64
    { L"VerticalSync",                          29, LOC, PREF_DEFAULT_CONST, 1 }, // 65
    { nullptr,                                   8, ACC, PREF_DEFAULT_CONST, 0 }, // 66
    { L"WarnOnUrlLaunchGeneric",                61, LOC, PREF_DEFAULT_CONST, 1 }, // 67
    { L"WarnOnUrlLaunchWiki",                   62, LOC, PREF_DEFAULT_CONST, 1 }, // 68
    { nullptr,                                  41, ACC, PREF_DEFAULT_CONST, 0 }, // 69
    { nullptr,                                  74, ACC, PREF_DEFAULT_CONST, 1 }, // 70
    { L"MarketplaceDelistWarning",              80, LOC, PREF_DEFAULT_CONST, 1 }, // 71
    { L"MarketplaceOverdraftWarning",           81, LOC, PREF_DEFAULT_CONST, 1 }, // 72
    { L"SealedC0",                              82, LOC, PREF_DEFAULT_CONST, 1 }, // 73
    { L"SealedC1",                              83, LOC, PREF_DEFAULT_CONST, 1 }, // 74
    { L"SealedC2",                              84, LOC, PREF_DEFAULT_CONST, 1 }, // 75
    { L"SealedC3",                              85, LOC, PREF_DEFAULT_CONST, 1 }, // 76
    { L"SealedC4",                              86, LOC, PREF_DEFAULT_CONST, 1 }, // 77
    { L"SoundOptimizeStereo",                   87, LOC, PREF_DEFAULT_CONST, 0 }, // 78
    { nullptr,                                  88, ACC, PREF_DEFAULT_CONST, 1 }, // 79
    { L"PortalAuth",                            89, LOC, PREF_DEFAULT_CONST, 0 }, // 80
    { L"DisablePortal",                         90, LOC, PREF_DEFAULT_CONST, 0 }, // 81
    { L"PlayerResolution",                      91, LOC, PREF_DEFAULT_CONST, 0 }, // 82
    { L"WindowedFullscreen",                    92, LOC, PREF_DEFAULT_CONST, 0 }, // 83
    { L"NoLod",                                 93, LOC, PREF_DEFAULT_CONST, 0 }, // 84
    { nullptr,                                  94, ACC, PREF_DEFAULT_CONST, 0 }, // 85
    { nullptr,                                  95, ACC, PREF_DEFAULT_CONST, 0 }, // 86
    { nullptr,                                  96, ACC, PREF_DEFAULT_CONST, 0 }, // 87
    { nullptr,                                  97, ACC, PREF_DEFAULT_CONST, 0 }, // 88
    { nullptr,                                  98, ACC, PREF_DEFAULT_CONST, 0 }, // 89
    { nullptr,                                  99, ACC, PREF_DEFAULT_CONST, 0 }, // 90
    { nullptr,                                 100, ACC, PREF_DEFAULT_CONST, 0 }, // 91
    { nullptr,                                 101, ACC, PREF_DEFAULT_CONST, 0 }, // 92
    { L"EnableGamepad",                        102, LOC, PREF_DEFAULT_CONST, 0 }, // 93
    { L"DpiScaling",                           103, LOC, PREF_DEFAULT_CONST, 1 }, // 94
    { L"SavePassword",                         104, LOC, PREF_DEFAULT_CONST, 0 }, // 95
    { L"SuppressUnlinkedAccount",              105, LOC, PREF_DEFAULT_CONST, 0 }, // 96
    { L"HdUi",                                 106, LOC, PREF_DEFAULT_CONST, 1 }, // 97
    { L"PostProcBloomHD",                      109, LOC, PREF_DEFAULT_CONST, 1 }, // 98
    { L"PostProcFXAA",                         107, LOC, PREF_DEFAULT_CONST, 0 }, // 99
    { L"PostProcSSAO",                         108, LOC, PREF_DEFAULT_CONST, 1 }, // 100
    { L"GamepadAdvancedTargeting",             110, LOC, PREF_DEFAULT_CONST, 0 }, // 101
    { L"GamepadAdvancedTargetingDynamicMode",  111, LOC, PREF_DEFAULT_CONST, 0 }, // 102
    { L"DialogPinning",                        112, LOC, PREF_DEFAULT_CONST, 1 }, // 103
    { L"PlatformAutoLogin",                    113, LOC, PREF_DEFAULT_CONST, 0 }, // 104
    { L"StartMenuDragging",                    114, LOC, PREF_DEFAULT_CONST, 0 }, // 105
    { L"SoundSoftware3d",                      115, LOC, PREF_DEFAULT_CONST, 1 }, // 106
    { L"HideAccountName",                      116, LOC, PREF_DEFAULT_CONST, 0 }, // 107
};
static_assert(arrsize(s_flagInfo) == PREF_FLAGS);

// Windows 0..53 are visible by default.
static const PrefWindowInfo s_windowInfo[] = {
    { nullptr,  49, ACC, 1 }, // 0
    { nullptr,  50, ACC, 1 }, // 1
    { nullptr,  55, ACC, 1 }, // 2
    { nullptr,  44, ACC, 1 }, // 3
    { nullptr,   3, ACC, 1 }, // 4
    { nullptr,  58, ACC, 1 }, // 5
    { nullptr, 103, ACC, 1 }, // 6
    { nullptr,   0, ACC, 1 }, // 7
    { nullptr,  77, ACC, 1 }, // 8
    { nullptr,  78, ACC, 1 }, // 9
    { nullptr,   7, ACC, 1 }, // 10
    { nullptr,  82, ACC, 1 }, // 11
    { nullptr,   5, ACC, 1 }, // 12
    { nullptr,  48, ACC, 1 }, // 13
    { nullptr, 104, ACC, 1 }, // 14
    { nullptr,  56, ACC, 1 }, // 15
    { nullptr,  76, ACC, 1 }, // 16
    { nullptr,  54, ACC, 1 }, // 17
    { nullptr,  53, ACC, 1 }, // 18
    { nullptr, 105, ACC, 1 }, // 19
    { nullptr,  57, ACC, 1 }, // 20
    { nullptr,  59, ACC, 1 }, // 21
    { nullptr,  10, ACC, 1 }, // 22
    { nullptr,   6, ACC, 1 }, // 23
    { nullptr,  60, ACC, 1 }, // 24
    { nullptr,   4, ACC, 1 }, // 25
    { nullptr,  45, ACC, 1 }, // 26
    { nullptr,  61, ACC, 1 }, // 27
    { nullptr,  29, ACC, 1 }, // 28
    { nullptr,  62, ACC, 1 }, // 29
    { nullptr,  11, ACC, 1 }, // 30
    { nullptr,  13, ACC, 1 }, // 31
    { nullptr,  12, ACC, 1 }, // 32
    { nullptr,   8, ACC, 1 }, // 33
    { nullptr,  63, ACC, 1 }, // 34
    { nullptr, 106, ACC, 1 }, // 35
    { nullptr,   9, ACC, 1 }, // 36
    { nullptr,   1, ACC, 1 }, // 37
    { nullptr,  14, ACC, 1 }, // 38
    { nullptr,  15, ACC, 1 }, // 39
    { nullptr,  28, ACC, 1 }, // 40
    { nullptr,  18, ACC, 1 }, // 41
    { nullptr,  19, ACC, 1 }, // 42
    { nullptr,  20, ACC, 1 }, // 43
    { nullptr,  90, ACC, 1 }, // 44
    { nullptr,  21, ACC, 1 }, // 45
    { nullptr,  22, ACC, 1 }, // 46
    { nullptr,  23, ACC, 1 }, // 47
    { nullptr,  47, ACC, 1 }, // 48
    { nullptr,  24, ACC, 1 }, // 49
    { nullptr,  25, ACC, 1 }, // 50
    { nullptr,  80, ACC, 1 }, // 51
    { nullptr,  26, ACC, 1 }, // 52
    { nullptr,  27, ACC, 1 }, // 53
    { nullptr,  68, ACC, 0 }, // 54
    { nullptr,  69, ACC, 0 }, // 55
    { nullptr,  70, ACC, 0 }, // 56
    { nullptr,  31, ACC, 0 }, // 57
    { nullptr,  17, ACC, 0 }, // 58
    { nullptr,  39, ACC, 0 }, // 59
    { nullptr,  81, ACC, 0 }, // 60
    { nullptr,  32, ACC, 0 }, // 61
    { nullptr,  33, ACC, 0 }, // 62
    { nullptr,  93, ACC, 0 }, // 63
    { nullptr,  89, ACC, 0 }, // 64
    { nullptr,  34, ACC, 0 }, // 65
    { nullptr,  42, ACC, 0 }, // 66
    { nullptr,  35, ACC, 0 }, // 67
    { nullptr,  46, ACC, 0 }, // 68
    { nullptr,  36, ACC, 0 }, // 69
    { nullptr,  91, ACC, 0 }, // 70
    { nullptr,  51, ACC, 0 }, // 71
    { nullptr,  65, ACC, 0 }, // 72
    { nullptr,  66, LOC, 0 }, // 73
    { nullptr,  85, ACC, 0 }, // 74
    { nullptr,  30, ACC, 0 }, // 75
    { nullptr,  16, ACC, 0 }, // 76
    { nullptr,  84, ACC, 0 }, // 77
    { nullptr,  86, ACC, 0 }, // 78
    { nullptr,  87, ACC, 0 }, // 79
    { nullptr,  88, ACC, 0 }, // 80
    { nullptr,  79, ACC, 0 }, // 81
    { nullptr,  37, ACC, 0 }, // 82
    { nullptr,  64, ACC, 0 }, // 83
    { nullptr,  38, ACC, 0 }, // 84
    { nullptr,  92, ACC, 0 }, // 85
    { nullptr,  52, ACC, 0 }, // 86
    { nullptr,  83, ACC, 0 }, // 87
    { nullptr,  71, ACC, 0 }, // 88
    { nullptr,  72, ACC, 0 }, // 89
    { nullptr,  73, ACC, 0 }, // 90
    { nullptr,  74, ACC, 0 }, // 91
    { nullptr,  75, ACC, 0 }, // 92
    { nullptr,  40, ACC, 0 }, // 93
    { nullptr,  67, ACC, 0 }, // 94
    { nullptr,  43, ACC, 0 }, // 95
    { nullptr,  94, CHR, 0 }, // 96
    { nullptr,  95, ACC, 0 }, // 97
    { nullptr,  96, ACC, 0 }, // 98
    { nullptr,  97, ACC, 0 }, // 99
    { nullptr,  98, ACC, 0 }, // 100
    { nullptr,  99, ACC, 0 }, // 101
    { nullptr, 100, ACC, 0 }, // 102
    { nullptr, 101, ACC, 0 }, // 103
    { nullptr, 102, ACC, 0 }, // 104
};
static_assert(arrsize(s_windowInfo) == PREF_WINDOWS);

static const PrefStringInfo s_stringInfo[] = {
    { L"Email",                 0,                      nullptr, 0, LOC },
    { L"SlotOrder",             PREF_STRING_FLAG_CASE,  nullptr, 1, ACC },
    { L"SecurityCharacterName", PREF_STRING_FLAG_CASE,  nullptr, 2, LOC },
};
static_assert(arrsize(s_stringInfo) == PREF_STRINGS);

#define STRICT   PREF_VALUE_FLAG_STRICT
#define RANGE(lo, hi) ClampRange, nullptr, (lo), (hi)
#define NO_CLAMP nullptr, nullptr, 0, 0
#define MAPPED   nullptr, GetMapping, 0, 0
#define DEF(v)   PREF_DEFAULT_CONST, (v)
#define FIRST    PREF_DEFAULT_FIRST_PAIR, 0
#define SYSLANG  PREF_DEFAULT_SYSTEM_LANGUAGE, 0
#define DEVICE   PREF_DEFAULT_DEVICE, 0

static const PrefValueInfo s_valueInfo[] = {
    { L"AutoTournPartySort",                          0,      27, ACC, MAPPED,                      FIRST },
    { L"ChatState",                                   0,      16, LOC, NO_CLAMP,                    DEF(0) },
    { L"ChatTab",                                     0,      14, LOC, NO_CLAMP,                    DEF(0) },
    { L"DistrictLastVisitedLanguage",                 0,      29, ACC, NO_CLAMP,                    DEF(18) },
    { L"DistrictLastVisitedLanguage",                 0,      30, ACC, NO_CLAMP,                    DEF(7) },
    { L"DistrictLastVisitedNonInternationalLanguage", 0,      31, ACC, NO_CLAMP,                    DEF(18) },
    { L"DistrictLastVisitedNonInternationalLanguage", 0,      32, ACC, NO_CLAMP,                    DEF(7) },
    { L"FloaterScale",                                STRICT, 21, LOC, RANGE(0, 100),               DEF(50) },
    { L"FullscreenGamma",                             0,      15, LOC, RANGE(0, 0x38000),           DEF(0) },
    { L"InventoryBag",                                STRICT, 12, LOC, RANGE(0, 5),                 DEF(1) },
    { L"Language",                                    STRICT,  0, LOC, ClampLanguage, nullptr, 0, 0, SYSLANG },
    { L"LanguageAudio",                               STRICT, 20, LOC, ClampLanguageAudio, nullptr, 0, 0, SYSLANG },
    { L"LastDevice",                                  0,      13, LOC, NO_CLAMP,                    DEF(0) },
    { L"Refresh",                                     0,       1, LOC, NO_CLAMP,                    DEF(0) },
    { L"ScreenSizeX",                                 0,       2, LOC, RANGE(640, 0xFFFFFFFF),      DEF(1024) },
    { L"ScreenSizeY",                                 0,       3, LOC, RANGE(480, 0xFFFFFFFF),      DEF(768) },
    { L"SkillListFilterRarity",                       0,      24, ACC, MAPPED,                      FIRST },
    { L"SkillListSortMethod",                         0,      25, ACC, MAPPED,                      FIRST },
    { L"SkillListViewMode",                           0,      26, ACC, MAPPED,                      FIRST },
    { L"SoundQuality",                                STRICT, 17, LOC, RANGE(0, 4),                 DEF(2) },
    { L"StorageBagPage",                              0,      23, LOC, RANGE(0, 14),                DEF(0) },
    { L"Territory",                                   0,      22, LOC, RANGE(0, 6),                 DEF(0) },
    { L"TextureLod",                                  0,       4, LOC, RANGE(0, 2),                 DEVICE },
    { L"TexFilterMode",                               0,      28, LOC, NO_CLAMP,                    DEF(0) },
    { L"VolBackground",                               STRICT,  9, LOC, RANGE(0, 100),               DEF(75) },
    { L"VolDialog",                                   STRICT, 18, LOC, RANGE(0, 100),               DEF(75) },
    { L"VolEffect",                                   STRICT, 10, LOC, RANGE(0, 100),               DEF(75) },
    { L"VolMusic",                                    STRICT, 11, LOC, RANGE(0, 100),               DEF(75) },
    { L"VolUi",                                       STRICT, 19, LOC, RANGE(0, 100),               DEF(75) },
    { L"Vote",                                        0,      33, ACC, NO_CLAMP,                    DEF(0) },
    { L"WindowPosX",                                  0,       5, LOC, RANGE(0, 0x7FFFFFFF),        DEF(0) },
    { L"WindowPosY",                                  0,       6, LOC, RANGE(0, 0x7FFFFFFF),        DEF(0) },
    { L"WindowSizeX",                                 0,       7, LOC, RANGE(20, 0xFFFFFFFF),       DEF(1024) },
    { L"WindowSizeY",                                 0,       8, LOC, RANGE(20, 0xFFFFFFFF),       DEF(768) },
    { L"SealedSeed",                                  0,      34, LOC, NO_CLAMP,                    DEF(0) },
    { L"SealedCount",                                 0,      35, LOC, NO_CLAMP,                    DEF(0) },
    { L"CameraFov",                                   0,      36, LOC, RANGE(50, 100),              DEF(75) },
    { L"CameraRotationSpeed",                         0,      37, LOC, RANGE(25, 175),              DEF(100) },
    { L"ScreenBorderless",                            0,      38, LOC, NO_CLAMP,                    DEF(2) },
    { L"VolMaster",                                   STRICT, 39, LOC, NO_CLAMP,                    DEF(100) },
    { L"ClockMode",                                   STRICT, 40, ACC, RANGE(0, 2),                 DEF(0) },
    { L"MobileUiScale",                               STRICT, 41, LOC, ClampMobileUiScale, nullptr, 0, 0, DEF(2) },
    { L"GamepadCursorSpeed",                          STRICT, 42, LOC, NO_CLAMP,                    DEF(0) },
    { L"LastLoginMethod",                             0,      43, LOC, MAPPED,                      DEF(0) },
    { L"PregameScene",                                0,      44, LOC, MAPPED,                      DEF(3) },
};
static_assert(arrsize(s_valueInfo) == PREF_VALUES);

#undef STRICT
#undef RANGE
#undef NO_CLAMP
#undef MAPPED
#undef DEF
#undef FIRST
#undef SYSLANG
#undef DEVICE

//============================================================================
// Lookups
//============================================================================
const PrefEnumInfo * PrefDefGetEnum (unsigned pref) {
    ASSERT(pref < arrsize(s_enumInfo));
    return &s_enumInfo[pref];
}

const PrefFlagInfo * PrefDefGetFlag (unsigned pref) {
    ASSERT(pref < arrsize(s_flagInfo));
    return &s_flagInfo[pref];
}

const PrefStringInfo * PrefDefGetString (unsigned pref) {
    ASSERT(pref < arrsize(s_stringInfo));
    return &s_stringInfo[pref];
}

const PrefValueInfo * PrefDefGetValue (unsigned pref) {
    ASSERT(pref < arrsize(s_valueInfo));
    return &s_valueInfo[pref];
}

const PrefWindowInfo * PrefDefGetWindow (unsigned pref) {
    ASSERT(pref < arrsize(s_windowInfo));
    return &s_windowInfo[pref];
}

// Keys arrive from the servers once per blob bit; a reverse table built on
// first use answers each in one step. Keys are below 256 (a blob's bit set
// has at most 255 bytes, but no definition uses a key that large).
#define KEY_TABLE_SIZE 128

template <class Info, unsigned N>
static int FindByKey (const Info (&infos)[N], i16 (&table)[KEY_TABLE_SIZE], bool & built, u32 key) {
    if (!built) {
        for (i16 & slot : table)
            slot = -1;
        for (unsigned index = 0; index < N; ++index) {
            ASSERT(infos[index].key < KEY_TABLE_SIZE);
            table[infos[index].key] = (i16)index;
        }
        built = true;
    }
    return key < KEY_TABLE_SIZE ? table[key] : -1;
}

int PrefDefFindFlagByKey (u32 key) {
    static i16  s_table[KEY_TABLE_SIZE];
    static bool s_built;
    return FindByKey(s_flagInfo, s_table, s_built, key);
}

int PrefDefFindValueByKey (u32 key) {
    static i16  s_table[KEY_TABLE_SIZE];
    static bool s_built;
    return FindByKey(s_valueInfo, s_table, s_built, key);
}

int PrefDefFindWindowByKey (u32 key) {
    static i16  s_table[KEY_TABLE_SIZE];
    static bool s_built;
    return FindByKey(s_windowInfo, s_table, s_built, key);
}

template <class Info, unsigned N>
static unsigned NextOf (const Info (&infos)[N], unsigned location, unsigned index) {
    for (; index < N; ++index) {
        if (infos[index].location == location)
            break;
    }
    return index < N ? index : N;
}

unsigned PrefDefNextEnum (unsigned location, unsigned index) { return NextOf(s_enumInfo, location, index); }
unsigned PrefDefNextFlag (unsigned location, unsigned index) { return NextOf(s_flagInfo, location, index); }
unsigned PrefDefNextString (unsigned location, unsigned index) { return NextOf(s_stringInfo, location, index); }
unsigned PrefDefNextValue (unsigned location, unsigned index) { return NextOf(s_valueInfo, location, index); }
unsigned PrefDefNextWindow (unsigned location, unsigned index) { return NextOf(s_windowInfo, location, index); }

void PrefDefGetMapping (unsigned pref, const PrefMapping ** table, unsigned * count) {
    const PrefValueInfo & info = *PrefDefGetValue(pref);
    ASSERT(info.getMappingProc);
    const PrefMapping * mappingPtr = nullptr;
    unsigned            tableSize  = 0;
    info.getMappingProc(pref, &mappingPtr, &tableSize);
    ASSERT(mappingPtr);
    ASSERT(tableSize);
    *table = mappingPtr;
    *count = tableSize;
}

void PrefDefGetDefaultWindow (unsigned pref, PrefWindow * window) {
    const PrefWindowInfo * info = PrefDefGetWindow(pref);
    window->flags  = PREF_WINDOW_FLAG_PLACE_0 | ((info->defaultFlags & PREF_WINDOW_DEF_VISIBLE) ? PREF_WINDOW_FLAG_VISIBLE : 0);
    window->left   = 0;
    window->top    = 0;
    window->right  = 0;
    window->bottom = 0;
}

//============================================================================
// Graphics defaults
//============================================================================
void PrefChooseGraphicsDefaults (bool fromDevice, PrefGraphicsDefaults * settings) {
    ASSERT(settings);
    const PrefServices & services = PrefGetServices();
    u32 caps;
    u64 memory;
    u32 levelP;
    u32 levelS;
    if (fromDevice) {
        caps   = services.getDeviceMetric(19);
        memory = services.getDeviceMetric(25);
        levelP = services.getDeviceMetric(20);
        levelS = services.getDeviceMetric(21);
    }
    else {
        caps   = 0;
        memory = 0;
        services.getAdapterInfo(&caps, &memory);
        levelP = 1;
        levelS = 1;
    }
    const u64  megabytes = memory / 1048576;
    const bool shaders   = (caps & 0x100) != 0;
    const bool caps8000  = (caps & 0x8000) != 0;

    if (!shaders || megabytes < 32)
        settings->reflections = 0;
    else
        settings->reflections = levelS < 1 ? 1 : levelS == 1 ? 2 : 3;

    if (!shaders || megabytes < 16 || (levelP == 0 && levelS == 0))
        settings->terrainQuality = 1;
    else if (megabytes > 32 && caps8000)
        settings->terrainQuality = 3;
    else
        settings->terrainQuality = 2;

    settings->shadowQuality = (megabytes > 32 && levelS >= 1) ? 2 : 1;

    settings->postProcess = (caps8000 && (caps & 0x2000000) && megabytes >= 64 && levelP >= 1) ? 1 : 0;

    settings->b = (settings->postProcess == 1 && megabytes >= 128 && (caps & 0x440000) == 0x440000 && levelP > 1)
                      ? 1 : 0;
    settings->a = ((caps & 0x2008000) == 0x2008000 && levelP > 1) ? 1 : 0;

    settings->textureDetail = megabytes < 9 ? 2 : megabytes < 17 ? 1 : 0;
}

//============================================================================
// Defaults
//============================================================================
static bool Included (unsigned location, bool includeLocal) {
    return includeLocal || location != PREF_LOCATION_LOCAL;
}

void PrefDefApplyDefaults (bool includeLocal) {
    PrefGraphicsDefaults graphics = {};
    if (includeLocal)
        PrefChooseGraphicsDefaults(false, &graphics);

    for (unsigned pref = 0; pref < PREF_FLAGS; ++pref) {
        const PrefFlagInfo & info = s_flagInfo[pref];
        if (!Included(info.location, includeLocal))
            continue;
        u32 value = info.defaultValue;
        if (info.defaultKind == PREF_DEFAULT_DEVICE)
            value = graphics.postProcess;   // the only flag that follows the machine
        PrefIntSetFlag(pref, value, false);
    }

    for (unsigned pref = 0; pref < PREF_VALUES; ++pref) {
        const PrefValueInfo & info = s_valueInfo[pref];
        if (!Included(info.location, includeLocal))
            continue;
        u32 value = info.defaultValue;
        switch (info.defaultKind) {
            case PREF_DEFAULT_CONST:
                break;
            case PREF_DEFAULT_DEVICE:
                value = graphics.textureDetail;
                break;
            case PREF_DEFAULT_SYSTEM_LANGUAGE:
                value = (u32)PrefGetServices().getSystemLanguage();
                break;
            case PREF_DEFAULT_FIRST_PAIR: {
                const PrefMapping * table;
                unsigned            count;
                PrefDefGetMapping(pref, &table, &count);
                value = table[0].client;
                break;
            }
        }
        PrefIntSetValue(pref, value, false);
    }

    if (includeLocal) {
        for (unsigned pref = 0; pref < PREF_ENUMS; ++pref) {
            const PrefEnumInfo & info = s_enumInfo[pref];
            u32 value = info.defaultValue;
            if (info.defaultKind == PREF_DEFAULT_DEVICE) {
                switch (pref) {
                    case PREF_ENUM_REFLECTIONS:     value = graphics.reflections;    break;
                    case PREF_ENUM_SHADOW_QUALITY:  value = graphics.shadowQuality;  break;
                    case PREF_ENUM_TERRAIN_QUALITY: value = graphics.terrainQuality; break;
                    DEFAULT_FATAL(pref);
                }
            }
            unsigned index = 0;
            for (unsigned i = 0; i < info.valueCount; ++i) {
                if (info.values[i] == value) {
                    index = i;
                    break;
                }
            }
            PrefIntSetEnumIndex(pref, index, false);
        }
    }

    for (unsigned pref = 0; pref < PREF_STRINGS; ++pref) {
        if (Included(s_stringInfo[pref].location, includeLocal))
            PrefIntSetString(pref, L"", false);
    }

    for (unsigned pref = 0; pref < PREF_WINDOWS; ++pref) {
        PrefWindow window;
        PrefDefGetDefaultWindow(pref, &window);
        PrefIntSetWindow(pref, window, false);
    }

    PrefIntSetKeyMap(PrefGetServices().getDefaultKeys(), false);
    PrefGetServices().setKeyRemap(PrefGetKeyMap());
}
