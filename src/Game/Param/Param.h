// Param: the program's command-line options, parsed once at start and read by id from then on.
#pragma once

#include "Base/Rtl/Types.h"

// Switches are read with ParamGetFlag, texts with ParamGetString and numbers
// with ParamGetValue. Ids within a range that no option uses read as 0 or
// the empty text.
enum ParamId : unsigned {
    // Switches: 0..43
    PARAM_FLAG_FIRST      = 0,
    PARAM_AUTOLOGIN       = 1,
    PARAM_BMP             = 2,
    PARAM_DIAG            = 4,
    PARAM_DSOUND          = 5,
    PARAM_IMAGE           = 6,
    PARAM_NOFQDN          = 9,
    PARAM_FQDN            = 10,
    PARAM_LODFULL         = 14,
    PARAM_LOG             = 15,
    PARAM_MUTE            = 18,
    PARAM_NOPATCHUI       = 21,
    PARAM_NOSHADERS       = 22,
    PARAM_NOSOUND         = 23,
    PARAM_NOUI            = 24,
    PARAM_OLDFOV          = 25,
    PARAM_FMOD            = 26,
    PARAM_PERF            = 27,
    PARAM_MCE             = 29,
    PARAM_REPAIR          = 30,
    PARAM_RESETMAP        = 31,
    PARAM_SNDASIO         = 32,
    PARAM_SNDFASTBUF      = 33,
    PARAM_SNDWINMM        = 34,
    PARAM_UNINSTALL       = 37,
    PARAM_UPDATE          = 38,
    PARAM_WINDOWED        = 40,
    PARAM_PREFRESETLOCAL  = 41,
    PARAM_EXIT            = 42,
    PARAM_UISIZENORMAL    = 43,

    // Texts: 44..56
    PARAM_STRING_FIRST    = 44,
    PARAM_AUTHSRV         = 45,
    PARAM_CHARACTER       = 46,
    PARAM_EMAIL           = 47,
    PARAM_MAP             = 48,
    PARAM_MOCK            = 49,
    PARAM_PASSWORD        = 51,
    PARAM_PORTALDLL       = 54,
    PARAM_PORTAL          = 55,

    // Numbers: 57..62
    PARAM_VALUE_FIRST     = 57,
    PARAM_PORT            = 57,
    PARAM_FPS             = 59,
    PARAM_STRESS          = 61,
    PARAM_SAI             = 62,
};

// Characters of a stored text, terminator included; longer texts are cut.
#define PARAM_STRING_CHARS 260

// Parses the process's own command line; later calls do nothing.
void ParamInitialize ();
// Replaces every stored option with those of the given command line (null:
// the process's own). ParamInitialize's work without its once-only guard.
void ParamParse (const wchar_t * cmdLine);

u32             ParamGetFlag (ParamId flag);
const wchar_t * ParamGetString (ParamId string);
u32             ParamGetValue (ParamId value);

bool ParamSetFlag (ParamId flag, u32 value);
bool ParamSetString (ParamId string, const wchar_t * text);
// Overwrites a text that must not stay in memory (the password) once it has
// been handed on; it reads as empty from then on.
void ParamWipeString (ParamId string);
