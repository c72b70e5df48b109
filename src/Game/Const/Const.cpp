// Const: the build number and the default key bindings.
#include "Game/Const/Const.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"

#define CONST_BUILD_NUMBER 386873

static_assert(CONST_KEY_BINDINGS == OS_INPUT_KEYS, "one binding word per key");

u32 ConstGetBuildNumber () {
    return CONST_BUILD_NUMBER;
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
