// Const: the build number, the default key bindings and the manifests.
// LEAST STAND-IN: the manifests are what start-up uses; the game client model brings the full ones.
#include "Game/Const/Const.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"

#define CONST_BUILD_NUMBER 386873

static_assert(CONST_KEY_BINDINGS == OS_INPUT_KEYS, "one binding word per key");

u32 ConstGetBuildNumber () {
    return CONST_BUILD_NUMBER;
}

//============================================================================
// Manifests
//============================================================================
// LEAST STAND-IN: short lists the project chose so that the download road
// has something to fetch; the real lists (thousands of base ids) are game
// data that the game client model brings.
static const u32 s_manifestStartup[]  = { 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005 };
static const u32 s_manifestPrefetch[] = { 0x2100, 0x2101, 0x2102, 0x2103 };
static const u32 s_manifestExtra[]    = { 0x2200, 0x2201 };

const u32 * ConstManifestGet (unsigned manifest, unsigned * count) {
    ASSERT(count);
    switch (manifest) {
        case CONST_MANIFEST_STARTUP:
            *count = (unsigned)arrsize(s_manifestStartup);
            return s_manifestStartup;
        case CONST_MANIFEST_PREFETCH:
            *count = (unsigned)arrsize(s_manifestPrefetch);
            return s_manifestPrefetch;
        case CONST_MANIFEST_EXTRA:
            *count = (unsigned)arrsize(s_manifestExtra);
            return s_manifestExtra;
        DEFAULT_FATAL(manifest);
    }
    return nullptr;
}

//============================================================================
// Key bindings
//============================================================================
// Key codes name physical key positions, so the default binds every key to
// itself; players' remappings replace single words.
struct KeyBindings {
    u32 words[CONST_KEY_BINDINGS];
};

static constexpr KeyBindings MakeKeyBindings () {
    KeyBindings bindings = {};
    for (unsigned key = 0; key < CONST_KEY_BINDINGS; ++key)
        bindings.words[key] = key;
    return bindings;
}

static constexpr KeyBindings s_keyBindings = MakeKeyBindings();

const u32 * ConstKeyGetDefaultBindings () {
    return s_keyBindings.words;
}
