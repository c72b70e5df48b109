// EvtGr: the graphics device the interactive event context draws with, its reset reports, and the word table of the text fix-up pass.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"

// Keeps its own handle to the device until the interactive context ends; once per context.
void EventGrSetDevice (HGrDevice device);

// Makes the graphics back-ends' device-reset reports reach the event engine as input records; once at start-up.
void EventGrInstallResetHook ();

// A word the fix-up pass may correct: language 18 stands for every language, position 2 for both positions.
struct EventGrFixup {
    u32 language;
    u32 kind;
    u32 hash;
    u32 position;
};
enum {
    EVENT_GR_ANY_LANGUAGE = 18,
    EVENT_GR_ANY_POSITION = 2,
};
// The first entry of the word's hash that fits the language and position, or null.
const EventGrFixup * EventGrFindEntry (u32 hash, u32 language, u32 position);
