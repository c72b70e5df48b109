// EnvNames: the process-wide table of interned, reference-counted names the environment records point into.
#include "Engine/Map/Environment/EnvInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"

#include <stddef.h>

struct EnvName {
    THashLink link;
    unsigned  count;
    wchar_t * str;

    const wchar_t * GetString () const { return str; }
};

static THash<EnvName> s_names(offsetof(EnvName, link));

static EnvName * FindName (const wchar_t * str) {
    return s_names.SlotCount() ? s_names.HashFindStrI(str) : nullptr;
}

static const wchar_t * AcquireName (const wchar_t * str) {
    if (!str)
        return nullptr;
    EnvName * name = FindName(str);
    if (!name) {
        if (!s_names.SlotCount())
            s_names.HashSetSlotCount(8);
        size_t chars = StrLen(str) + 1;
        name         = new EnvName;
        name->count  = 0;
        name->str    = new wchar_t[chars];
        MemCopy(name->str, str, chars * sizeof(wchar_t));
        s_names.HashAdd(name, StrHashI(name->str));
    }
    ++name->count;
    return name->str;
}

static void ReleaseName (const wchar_t * str) {
    if (!str)
        return;
    EnvName * name = FindName(str);
    ASSERT_TEXT(name, "obj");
    ASSERT_TEXT(name->count, "prevCount");
    if (--name->count)
        return;
    s_names.HashRemove(name);
    delete[] name->str;
    delete name;
}

// The order is the record's: water pattern, water perturbation, cloud layer
// texture, auxiliary name, sun texture, the three sky textures.
template <class F>
static void ForEachName (EnvParams * params, F && visit) {
    visit(&params->water.patternTexture);
    visit(&params->water.perturbTexture);
    visit(&params->cloud.texture);
    visit(&params->auxName);
    visit(&params->sky.sunTexture);
    for (unsigned i = 0; i < ENV_SKY_TEXTURES; ++i)
        visit(&params->sky.texture[i]);
}

void EnvRecordAcquireNames (EnvParams * params) {
    ForEachName(params, [](const wchar_t ** name) { *name = AcquireName(*name); });
}

void EnvRecordReleaseNames (EnvParams * params) {
    ForEachName(params, [](const wchar_t ** name) { ReleaseName(*name); });
}

unsigned EnvNameRefCount (const wchar_t * str) {
    if (!str)
        return 0;
    EnvName * name = FindName(str);
    return name ? name->count : 0;
}
