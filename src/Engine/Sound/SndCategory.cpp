// SndCategory: sound categories: their file, their name codes and their play limits that follow the free voices.
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndInt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Profile.h"

#include <math.h>

static TArray<CSndCategory *> s_categories;
static u32                    s_soloActive;
static u32                    s_profileMissing = 1;

//============================================================================
// Name codes
//============================================================================
u32 SndNameCode (const char * name) {
    ASSERT(name);
    u32  digit[7];
    u32  weight[7];
    bool ended = false;
    for (unsigned i = 0; i < 7; ++i) {
        // The bytes after the name's end count as its filling NULs.
        unsigned char c = ended ? 0 : (unsigned char)name[i];
        if (!c)
            ended = true;
        if (c >= 'a' && c <= 'z') {
            // 26 letters on 23 digits: j/k, q/v and x/z share theirs.
            digit[i]  = (u32)(c - 'a') - (c >= 'k') - (c >= 'v') - 4 * (c == 'v') - (c >= 'z') - (c == 'z');
            weight[i] = 23;
        }
        else {
            digit[i]  = 0;
            weight[i] = 1;
        }
    }
    u32 id = digit[6];
    for (int i = 5; i >= 0; --i)
        id = digit[i] + weight[i] * id;
    return 0x30000000u + id;
}

u32 SndCategoryDefaultId () {
    return SND_CATEGORY_DEFAULT_ID;
}

u32 SndCategoryMusicId () {
    return SND_CATEGORY_MUSIC_ID;
}

//============================================================================
// The table
//============================================================================
CSndCategory * SndCategoryGet (u32 id) {
    for (CSndCategory * c : s_categories)
        if (c->id == id)
            return c;
    CSndCategory * c = new CSndCategory();
    c->id            = id;
    // Without a file every category plays; a category the file does not
    // name plays nothing.
    if (s_profileMissing) {
        c->minSounds = 4;
        c->limit     = 8;
        c->maxSounds = 12;
    }
    s_categories.Add(c);
    return c;
}

CSndCategory * SndCategoryFind (u32 id) {
    for (CSndCategory * c : s_categories)
        if (c->id == id)
            return c;
    return SndCategoryGet(SND_CATEGORY_DEFAULT_ID);
}

static void UpdateLimit (CSndCategory * c) {
    if ((s_soloActive && !c->solo) || c->mute) {
        c->limit = 0;
        return;
    }
    // In 64 bits and clamped: the file's numbers are not to be trusted.
    float v     = roundf((float)c->minSounds + (float)((i64)c->maxSounds - c->minSounds) * SndGetVoiceRatio());
    i64   value = v < -2147483648.0f ? INT32_MIN : v > 2147483520.0f ? INT32_MAX : (i64)v;
    i64   diff  = value - c->limit;
    if (diff > 1 || diff < -1)
        c->limit = (i32)value;
}

void SndCategoriesUpdateLimits () {
    for (CSndCategory * c : s_categories)
        UpdateLimit(c);
}

void SndCategoriesDestroy () {
    for (CSndCategory * c : s_categories)
        delete c;
    s_categories.Free();
    s_soloActive = 0;
}

unsigned SndCategoryCountForTest () {
    return s_categories.Count();
}

const CSndCategory * SndCategoryAtForTest (unsigned index) {
    return index < s_categories.Count() ? s_categories[index] : nullptr;
}

//============================================================================
// The file
//============================================================================
static void ReadCategory (HProfile profile, const wchar_t * section) {
    if (StrLen(section) > SND_CATEGORY_NAME_CHARS - 1) {
        LogPrint(LOG_ERROR, "Sound: Category name '%S' is longer than seven characters", section);
        return;
    }
    i32 volume   = ProfileGetInt(profile, section, L"Volume", 0, 0);
    i32 effects  = ProfileGetInt(profile, section, L"Effects", -10000, 0);
    i32 minimum  = ProfileGetInt(profile, section, L"MinSounds", 4, 0);
    i32 maximum  = ProfileGetInt(profile, section, L"MaxSounds", 8, 0);
    i32 type     = ProfileGetInt(profile, section, L"SoundType", 0, 0);
    i32 mode3d   = ProfileGetInt(profile, section, L"3DMode", 0, 0);
    i32 solo     = ProfileGetInt(profile, section, L"Solo", 0, 0);
    i32 mute     = ProfileGetInt(profile, section, L"Mute", 0, 0);

    // A type beyond the five would index the type volumes out of range.
    if (type < 0 || type >= SND_NUM_TYPES) {
        LogPrint(LOG_ERROR, "Sound: Category '%S' has sound type %d; type 0 is used", section, type);
        type = 0;
    }

    char narrow[4 * SND_CATEGORY_NAME_CHARS] = {};
    StrToUtf8(narrow, section, sizeof(narrow));
    char name[SND_CATEGORY_NAME_CHARS] = {};
    for (unsigned i = 0; i < SND_CATEGORY_NAME_CHARS - 1 && narrow[i]; ++i)
        name[i] = narrow[i];

    CSndCategory * c = SndCategoryGet(SndNameCode(name));
    c->volume        = volume;
    c->effects       = effects;
    c->minSounds     = minimum;
    c->maxSounds     = maximum;
    c->limit         = maximum;
    c->soundType     = (u32)type;
    c->mode3d        = (u32)mode3d;
    c->solo          = (u32)solo;
    c->mute          = (u32)mute;
    if (solo)
        s_soloActive = 1;
    SndCopyNarrow(c->name, name, sizeof(c->name));
    UpdateLimit(c);
}

void SndLoadProfile (const wchar_t * path) {
    s_profileMissing = 0;
    if (!path || !path[0]) {
        s_profileMissing = 1;
        return;
    }
    HProfile profile = ProfileCreate();
    if (!ProfileLoad(profile, path)) {
        char name[260];
        SndDisplayName(path, name, sizeof(name));
        LogPrint(LOG_ERROR, "Sound: Failed to load category init file %s", name);
        s_profileMissing = 1;
        HandleClose(profile);
        return;
    }
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    while (const wchar_t * section = ProfileSectionEnumNext(sections))
        ReadCategory(profile, section);
    HandleClose(sections);
    HandleClose(profile);
}
