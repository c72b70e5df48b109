// Const: the build number, the default key bindings and the embedded texts.
// LEAST STAND-IN: English texts and what start-up uses; the game client model adds the texts' other
// languages, the full manifests and its tables.
#include "Game/Const/Const.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Product.h"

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

//============================================================================
// Embedded texts
//============================================================================
// English; the ids are fixed by their users (download windows 0..26,
// install strings 27..41, crash dialog 42..51, alert window 52..55). The
// table ends with a null entry so that a reader can count it.
static const char * const s_embeddedTexts[CONST_TXT_EMB_COUNT + 1] = {
    /*  0 */ "Valdren is currently installed at this location:",
    /*  1 */ "What would you like to do?",
    /*  2 */ "Internet Cafe Setup",
    /*  3 */ "> Run Valdren from its current location",
    /*  4 */ "> Reinstall Valdren to its current location",
    /*  5 */ "> Uninstall Valdren",
    /*  6 */ "> Patch Valdren",
    /*  7 */ "Repairing data archive...",
    /*  8 */ "Unable To Connect\n\nValdren is unable to connect to the Orvane network. Please verify that your Internet connection is working, or try again in a few minutes.",
    /*  9 */ "Unable To Install\n\nThe installer could not write Valdren to the specified directory. Please check that you have administrative access, that you have permission to install programs in the specified directory, and that there is sufficient space available on the drive.",
    /* 10 */ "Unable To Open Archive File\n\nValdren is unable to access its archive file %S. Please verify that this file is accessible and writeable, and that no other program is currently using it.",
    /* 11 */ "Already Running\n\nValdren is unable to start because another copy is already running on this computer, or because the application has insufficient rights to successfully detect whether another copy is already running on this computer.",
    /* 12 */ "Change...",
    /* 13 */ "OK",
    /* 14 */ "Connecting to Orvane",
    /* 15 */ "Connecting to Orvane...",
    /* 16 */ "Downloading...",
    /* 17 */ "Downloading %u.%uMB (%uKB/sec)",
    /* 18 */ "Downloading %uKB (%uKB/sec)",
    /* 19 */ "Decompressing",
    /* 20 */ "Loading",
    /* 21 */ "Download failed!",
    /* 22 */ "%u file remaining",
    /* 23 */ "%u files remaining",
    /* 24 */ "Installing data archive...",
    /* 25 */ "Please insert disc %u.",
    /* 26 */ "Disable virus scanner if you experience installation issues.",
    /* 27 */ "Valdren",
    /* 28 */ "&Location",
    /* 29 */ "&Folders",
    /* 30 */ "Select installation folder",
    /* 31 */ "Invalid folder name",
    /* 32 */ "Error: unable to create folder.",
    /* 33 */ "OK",
    /* 34 */ "Cancel",
    /* 35 */ "C:\\Program Files",
    /* 36 */ "Valdren Web Site",
    /* 37 */ "Valdren Support Web Site",
    /* 38 */ "https://www.valdren.example/",
    /* 39 */ "https://support.valdren.example/",
    /* 40 */ "The location you've chosen to install Valdren is on a disk that doesn't have enough free space.\n\nRequired:  %u MB\nAvailable: %u MB\n\nPlease choose another location or free some space on this disk.",
    /* 41 */ "Uninstall Successful",
    /* 42 */ "&Send report to Orvane",
    /* 43 */ "Don't send",
    /* 44 */ "A serious error has occurred that prevents the program from continuing to run; however, your help can help prevent this error from occurring in the future by reporting the error to Orvane. Please press the send button to report this error.",
    /* 45 */ "Your assistance in tracking this error is greatly appreciated, and your email address will not be used for any purpose other than in relation to this error report.",
    /* 46 */ "&Please enter any notes you think might be helpful to solving this problem.",
    /* 47 */ "&Include email reply address",
    /* 48 */ "Your error log has been sent to Orvane. Your help is appreciated!",
    /* 49 */ "An error prevented your email from being sent to Orvane!",
    /* 50 */ "Cancel send:%u",
    /* 51 */ "Sho&w details >>",
    /* 52 */ "Valdren",
    /* 53 */ "Yes",
    /* 54 */ "No",
    /* 55 */ "OK",
    /* 56 */ "Unsupported Video Card\n\nYour video card is not supported by Valdren. The game may not display correctly or may fail to run. Do you want to continue anyway?",
    /* 57 */ "Unable To Create Window\n\nValdren is unable to create its game window.",
    /* 58 */ "Out Of Memory\n\nValdren has run out of memory and must close.",
    /* 59 */ "Please wait...",
    /* 60 */ "Cancel",
    /* 61 */ "Retry",
    /* 62 */ "Exit",
    /* 63 */ "Continue",
    /* 64 */ "Update Required\n\nA newer version of Valdren is available. Valdren will now update itself.",
    /* 65 */ "Updating Valdren...",
    /* 66 */ "Checking files...",
    /* 67 */ "%u%%",
    /* 68 */ "Unable To Update\n\nValdren was unable to replace its program file. Please verify that you have permission to write to the installation folder.",
    /* 69 */ "Disk Full\n\nThere is not enough free space on the disk to continue.",
    /* 70 */ "Connection Lost\n\nThe connection to the Orvane network was lost.",
    /* 71 */ PRODUCT_TITLE,
    nullptr,
};

const char * ConstTxtEmbGet (unsigned textId) {
    ASSERT(textId < CONST_TXT_EMB_COUNT);
    return s_embeddedTexts[textId];
}

const char * const * ConstTxtEmbGetTable () {
    return s_embeddedTexts;
}
