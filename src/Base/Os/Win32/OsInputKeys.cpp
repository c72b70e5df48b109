// OsInputKeys: the physical key table, key codes and names, and key-state queries.
#include "Base/Os/Win32/OsInputInt.h"

#include "Base/Rtl/Assert.h"

#include <algorithm>

//============================================================================
// The key table
//
// Virtual keys are taken through the US layout from the scan code, so a
// key code names the key's position, not the character the user's layout
// puts on it. Keys that differ only by the extended flag (the two Alt and
// Control keys, Enter and keypad Enter, the navigation block and the keypad
// with Num Lock off) carry VK_EXTENDED to tell them apart.
//============================================================================
#define EXT(vk) ((u32)(vk) | VK_EXTENDED)

static const OsInputKeyEntry s_keyTable[] = {
    { 0x12, KEY_ALT },              { 0x11, KEY_CONTROL },          { 0x10, KEY_SHIFT },
    { 0xDE, KEY_APOSTROPHE },       { 0xDC, KEY_BACKSLASH },        { 0x14, KEY_CAPSLOCK },
    { 0xBC, KEY_COMMA },            { 0xBD, KEY_MINUS },            { 0xBB, KEY_EQUALS },
    { 0x1B, KEY_ESCAPE },           { 0xDB, KEY_LBRACKET },         { EXT(0x90), KEY_NUMLOCK },
    { 0xBE, KEY_PERIOD },           { 0xDD, KEY_RBRACKET },         { 0xBA, KEY_SEMICOLON },
    { 0xBF, KEY_SLASH },            { 0xC0, KEY_GRAVE },            { 0x08, KEY_BACKSPACE },
    { EXT(0x2E), KEY_DELETE },      { 0x0D, KEY_ENTER },            { 0x20, KEY_SPACE },
    { 0x09, KEY_TAB },              { EXT(0x23), KEY_END },         { EXT(0x24), KEY_HOME },
    { EXT(0x2D), KEY_INSERT },      { EXT(0x22), KEY_PAGEDOWN },    { EXT(0x21), KEY_PAGEUP },
    { EXT(0x28), KEY_DOWN },        { EXT(0x25), KEY_LEFT },        { EXT(0x27), KEY_RIGHT },
    { EXT(0x26), KEY_UP },
    { 0x70, KEY_F1 + 0 },  { 0x71, KEY_F1 + 1 },  { 0x72, KEY_F1 + 2 },  { 0x73, KEY_F1 + 3 },
    { 0x74, KEY_F1 + 4 },  { 0x75, KEY_F1 + 5 },  { 0x76, KEY_F1 + 6 },  { 0x77, KEY_F1 + 7 },
    { 0x78, KEY_F1 + 8 },  { 0x79, KEY_F1 + 9 },  { 0x7A, KEY_F1 + 10 }, { 0x7B, KEY_F1 + 11 },
    { 0x30, KEY_0 + 0 }, { 0x31, KEY_0 + 1 }, { 0x32, KEY_0 + 2 }, { 0x33, KEY_0 + 3 }, { 0x34, KEY_0 + 4 },
    { 0x35, KEY_0 + 5 }, { 0x36, KEY_0 + 6 }, { 0x37, KEY_0 + 7 }, { 0x38, KEY_0 + 8 }, { 0x39, KEY_0 + 9 },
    { 0x41, KEY_A + 0 },  { 0x42, KEY_A + 1 },  { 0x43, KEY_A + 2 },  { 0x44, KEY_A + 3 },  { 0x45, KEY_A + 4 },
    { 0x46, KEY_A + 5 },  { 0x47, KEY_A + 6 },  { 0x48, KEY_A + 7 },  { 0x49, KEY_A + 8 },  { 0x4A, KEY_A + 9 },
    { 0x4B, KEY_A + 10 }, { 0x4C, KEY_A + 11 }, { 0x4D, KEY_A + 12 }, { 0x4E, KEY_A + 13 }, { 0x4F, KEY_A + 14 },
    { 0x50, KEY_A + 15 }, { 0x51, KEY_A + 16 }, { 0x52, KEY_A + 17 }, { 0x53, KEY_A + 18 }, { 0x54, KEY_A + 19 },
    { 0x55, KEY_A + 20 }, { 0x56, KEY_A + 21 }, { 0x57, KEY_A + 22 }, { 0x58, KEY_A + 23 }, { 0x59, KEY_A + 24 },
    { 0x5A, KEY_A + 25 },
    { 0x6B, KEY_PAD_PLUS },
    { 0x6E, KEY_PAD_DECIMAL },      { 0x2E, KEY_PAD_DECIMAL },
    { 0x6F, KEY_PAD_DIVIDE },       { EXT(0xBF), KEY_PAD_DIVIDE },
    { 0x6A, KEY_PAD_MULTIPLY },
    // The keypad digits, and the codes the same keys give with Num Lock off.
    { 0x60, KEY_PAD_0 + 0 }, { 0x61, KEY_PAD_0 + 1 }, { 0x62, KEY_PAD_0 + 2 }, { 0x63, KEY_PAD_0 + 3 },
    { 0x64, KEY_PAD_0 + 4 }, { 0x65, KEY_PAD_0 + 5 }, { 0x66, KEY_PAD_0 + 6 }, { 0x67, KEY_PAD_0 + 7 },
    { 0x68, KEY_PAD_0 + 8 }, { 0x69, KEY_PAD_0 + 9 },
    { 0x2D, KEY_PAD_0 + 0 }, { 0x23, KEY_PAD_0 + 1 }, { 0x28, KEY_PAD_0 + 2 }, { 0x22, KEY_PAD_0 + 3 },
    { 0x25, KEY_PAD_0 + 4 }, { 0x0C, KEY_PAD_0 + 5 }, { 0x27, KEY_PAD_0 + 6 }, { 0x24, KEY_PAD_0 + 7 },
    { 0x26, KEY_PAD_0 + 8 }, { 0x21, KEY_PAD_0 + 9 },
    { EXT(0x0D), KEY_PAD_ENTER },   { 0x6D, KEY_PAD_MINUS },
    { 0x15, KEY_KANA },             { 0x19, KEY_KANJI },
    { EXT(0x12), KEY_RALT },        { EXT(0x11), KEY_RCONTROL },
};
static_assert(arrsize(s_keyTable) == OS_INPUT_KEY_TABLE_SIZE);

static OsInputKeyEntry s_byVKey[OS_INPUT_KEY_TABLE_SIZE];
static OsInputKeyEntry s_byKey[OS_INPUT_KEY_TABLE_SIZE];

// Sorted before main so that look-ups are bisections from the first message on.
static struct KeyTableSorter {
    KeyTableSorter () {
        std::copy(s_keyTable, s_keyTable + OS_INPUT_KEY_TABLE_SIZE, s_byVKey);
        std::copy(s_keyTable, s_keyTable + OS_INPUT_KEY_TABLE_SIZE, s_byKey);
        std::sort(s_byVKey, s_byVKey + OS_INPUT_KEY_TABLE_SIZE,
                  [](const OsInputKeyEntry & a, const OsInputKeyEntry & b) { return a.vKey < b.vKey; });
        // Several keys share a code (the keypad with and without Num Lock): the
        // virtual key breaks the tie so that a code always names the same key.
        std::sort(s_byKey, s_byKey + OS_INPUT_KEY_TABLE_SIZE, [](const OsInputKeyEntry & a, const OsInputKeyEntry & b) {
            return a.key != b.key ? a.key < b.key : a.vKey < b.vKey;
        });
    }
} s_keyTableSorter;

const OsInputKeyEntry * OsInputKeyTableByVKey () {
    return s_byVKey;
}

const OsInputKeyEntry * OsInputKeyTableByKey () {
    return s_byKey;
}

static unsigned KeyFromVKey (u32 vKey) {
    const OsInputKeyEntry * end   = s_byVKey + OS_INPUT_KEY_TABLE_SIZE;
    const OsInputKeyEntry * entry = std::lower_bound((const OsInputKeyEntry *)s_byVKey, end, vKey,
                                                     [](const OsInputKeyEntry & e, u32 v) { return e.vKey < v; });
    return (entry != end && entry->vKey == vKey) ? entry->key : (unsigned)KEY_UNKNOWN;
}

// The first entry of the code; null for codes the table does not hold.
static const OsInputKeyEntry * EntryFromKey (unsigned key) {
    const OsInputKeyEntry * end   = s_byKey + OS_INPUT_KEY_TABLE_SIZE;
    const OsInputKeyEntry * entry = std::lower_bound((const OsInputKeyEntry *)s_byKey, end, key,
                                                     [](const OsInputKeyEntry & e, unsigned k) { return e.key < k; });
    return (entry != end && entry->key == key) ? entry : nullptr;
}

static HKL UsLayout () {
    static HKL s_usLayout;
    static bool s_loaded;
    if (!s_loaded) {
        s_usLayout = LoadKeyboardLayoutA("00000409", 0);
        s_loaded   = true;
    }
    return s_usLayout;
}

//============================================================================
// Key messages
//============================================================================
static int KeyFromInput (const OsInputMsg & input) {
    // The input-method layer handles these itself.
    if (input.wParam == VK_PROCESSKEY)
        return -1;

    unsigned key;
    if (input.wParam == VK_SNAPSHOT) {
        // Print Screen has no scan code of its own that maps back to it.
        key = KEY_PRINTSCREEN;
    }
    else {
        u32 scanCode = (input.lParam >> 16) & 0xFF;
        u32 vKey     = MapVirtualKeyExW(scanCode, MAPVK_VSC_TO_VK, UsLayout());
        ASSERT(!(vKey & VK_EXTENDED));
        if (input.lParam & (1u << 24))
            vKey |= VK_EXTENDED;
        key = KeyFromVKey(vKey);
    }

    switch (input.message) {
        case WM_SYSKEYDOWN:
            // Alt+Enter and Alt+F4 belong to the system (full screen, close).
            if (key == KEY_ENTER || key == KEY_F4)
                return -1;
            return (int)key;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return (int)key;
        DEFAULT_FATAL(input.message);
    }
}

int OsInputKeyFromMessage (u32 message, u32 wParam, u32 lParam) {
    OsInputMsg input = {};
    input.message    = message;
    input.wParam     = wParam;
    input.lParam     = lParam;
    return KeyFromInput(input);
}

//============================================================================
// Key names
//============================================================================
wchar_t OsKeyMapUs (unsigned key) {
    const OsInputKeyEntry * entry = EntryFromKey(key);
    if (!entry)
        return 0;
    UINT scanCode = MapVirtualKeyExW(entry->vKey & ~VK_EXTENDED, MAPVK_VK_TO_VSC, UsLayout());
    UINT vKey     = MapVirtualKeyW(scanCode, MAPVK_VSC_TO_VK);
    // Dead keys come back with the top bit set; the character is the low half.
    return (wchar_t)(MapVirtualKeyW(vKey, MAPVK_VK_TO_CHAR) & 0xFFFF);
}

//============================================================================
// Key state
//============================================================================
bool OsInputIsModifierDownAsync (unsigned key) {
    int vKey;
    switch (key) {
        case KEY_ALT:     vKey = VK_MENU;    break;
        case KEY_CONTROL: vKey = VK_CONTROL; break;
        case KEY_SHIFT:   vKey = VK_SHIFT;   break;
        case KEY_SPACE:   vKey = VK_SPACE;   break;
        case KEY_RIGHT:   vKey = VK_RIGHT;   break;
        DEFAULT_FATAL(key);
    }
    return (GetAsyncKeyState(vKey) & 0x8000) != 0;
}

bool OsInputIsModifierDown (unsigned key) {
    switch (key) {
        case KEY_SHIFT:
            return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        DEFAULT_FATAL(key);
    }
}

bool OsInputIsCapsLockOn (unsigned key) {
    switch (key) {
        case KEY_CAPSLOCK:
            return (GetKeyState(VK_CAPITAL) & 1) != 0;
        DEFAULT_FATAL(key);
    }
}
