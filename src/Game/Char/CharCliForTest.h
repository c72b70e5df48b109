// CharCliForTest: the character client's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Char/CharCli.h"

#include "Base/Rtl/Math.h"

struct HandleRec;

// TEST SEAM ONLY: every broadcast of the character client's tables, with its
// message id and record, is also handed to the procedure (null: none is).
typedef void (*CharCliBroadcastProc)(u32 msgId, const void * data);
void CharCliSetBroadcastForTest (CharCliBroadcastProc proc);

// TEST SEAM ONLY -- the product preloads a costume aura's model
// (ModelPreload). The procedure is called in its place; null puts the
// service back.
typedef int (*CharCliPreloadProc)(const wchar_t * fileName);
void CharCliSetPreloadForTest (CharCliPreloadProc proc);

// TEST SEAM ONLY -- the product plays, watches and stops message 168's
// sounds with SndPlay3d, SndIsPlaying and SndStop. The table's procedures are
// called in their place (handles are closed with HandleClose all the same);
// null puts the sound engine back.
struct CharCliSoundProcs {
    HandleRec * (*play3d)(const wchar_t * path, u32 flags, const Vec3 & position, float distance);
    bool        (*isPlaying)(HandleRec * sound);
    void        (*stop)(HandleRec * sound, unsigned fadeMs);
};
void CharCliSetSoundForTest (const CharCliSoundProcs * procs);

// TEST SEAM ONLY: every record CharCliSend sends goes to the procedure
// instead of the game connection (null: to the connection).
typedef void (*CharCliSendProc)(unsigned bytes, const void * record);
void CharCliSetSendForTest (CharCliSendProc proc);
