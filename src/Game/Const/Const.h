// Const: the game client's built-in constants: build number, key bindings, embedded texts.
#pragma once

#include "Base/Rtl/Types.h"

u32 ConstGetBuildNumber ();

// Lists of base ids fetched as a group.
enum {
    CONST_MANIFEST_STARTUP  = 0,  // the files the game needs before it starts
    CONST_MANIFEST_PREFETCH = 1,  // fetched ahead by the interface states
    CONST_MANIFEST_EXTRA    = 2,  // fetched ahead at low priority
    CONST_MANIFESTS         = 3,
};
// The manifest's base ids and their count; another number is fatal.
const u32 * ConstManifestGet (unsigned manifest, unsigned * count);

#define CONST_KEY_BINDINGS 117
// CONST_KEY_BINDINGS words.
const u32 * ConstKeyGetDefaultBindings ();

// Texts that do not come from the archive, so that start-up and the download
// windows can speak before the archive holds anything.
#define CONST_TXT_EMB_COUNT 72
// Narrow, zero-terminated; fatal at CONST_TXT_EMB_COUNT or above.
const char *         ConstTxtEmbGet (unsigned textId);
// CONST_TXT_EMB_COUNT entries and a null after them.
const char * const * ConstTxtEmbGetTable ();
