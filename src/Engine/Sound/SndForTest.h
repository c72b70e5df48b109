// SndForTest: the sound engine's test seams: its clock, its state, and the world sounds' calls recorded.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

//============================================================================
// TEST SEAM ONLY
//============================================================================
// The mute device's getter answers this device while it is set (null
// restores the mute device); returns the device it answered before.
class CSndDevice;
CSndDevice * SndSetMuteDeviceForTest (CSndDevice * device);
// The sound kit's library loaded from this path in place of the one beside
// the program (null restores it); the library loaded so far is let go. Only
// while the kit device is shut down.
void         SndKitSetLibraryForTest (const wchar_t * path);
// Sound handles not yet closed.
unsigned     SndGetHandleCountForTest ();

// LEAST STAND-IN: what the least music is asked, until music streams replace it.
enum : u32 {
    SND_CALL_MUSIC,         // a script's music: path, flags
    SND_CALL_MUSIC_LIB,     // library values: key, value, flags hold a, b, c
};
#define SND_PATH_CHARS_FOR_TEST 260
struct SndCallForTest {
    u32     kind;
    wchar_t path[SND_PATH_CHARS_FOR_TEST];
    u32     flags;
    u32     key;
    u32     value;
};
void                           SndMusicRecordForTest (u32 kind, const wchar_t * path, u32 flags, u32 key, u32 value);
// Starts (or stops) recording the music calls and forgets what was recorded.
void                           SndMusicRecordStartForTest (bool record);
const TArray<SndCallForTest> & SndMusicGetCallsForTest ();

// The engine's clock in place of ExeTimeGetMs (null restores it); returns the clock replaced.
typedef u32 (*SndClockProc)();
SndClockProc SndSetClockForTest (SndClockProc clock);
// How often SndInitialize and SndShutdown ran.
void         SndGetLifeCountsForTest (u32 * inits, u32 * shutdowns);
unsigned     SndGetMaxVoicesForTest ();
bool         SndGetListenerMovedForTest ();
// 0..2 the stored position, 3..5 the stored forward direction.
float        SndGetListenerForTest (unsigned index);
i32          SndGetTypeVolumeStoredForTest (unsigned type);
i32          SndGetFaderForTest (unsigned type);
void         SndSetVoiceRatioForTest (float ratio);
// The machine's memory in MB as the cache limit reads it; 0 reads the machine's own.
void         SndCacheSetMemoryForTest (u32 megabytes);
// The categories in the order they were made.
struct CSndCategory;
unsigned             SndCategoryCountForTest ();
const CSndCategory * SndCategoryAtForTest (unsigned index);

// Room effects: how often a preset went to the device, the one last sent,
// the rays of this update and the room fader's level in mB.
struct SndRoomPreset;
unsigned              SndRoomGetPresetSendsForTest ();
const SndRoomPreset & SndRoomGetCurrentForTest ();
unsigned              SndRoomGetRaysForTest ();
i32                   SndRoomGetFaderForTest ();

// A script context's parameters of the next child, machine state and children.
struct HandleRec;
struct SndPlayParams;
const SndPlayParams * SndScriptGetParamsForTest (HandleRec * context);
i32                   SndScriptGetPcForTest (HandleRec * context);
u32                   SndScriptGetSpForTest (HandleRec * context);
i32                   SndScriptGetStackForTest (HandleRec * context, unsigned index);
unsigned              SndScriptGetChildCountForTest (HandleRec * context);
// The sound cache: its byte count, its entries, and the decodes it started.
u32      SndCacheGetBytesForTest ();
unsigned SndCacheEntryCountForTest ();
u32      SndCacheDecodesStartedForTest ();
// True while the handle's sound holds a device buffer and is not virtual.
typedef struct HandleRec * HSoundForTest;
bool     SndHasVoiceForTest (HSoundForTest sound);
// True while the handle's sound holds a voice that the device reports playing.
bool     SndIsVoicePlayingForTest (HSoundForTest sound);

// The decode thread: with manual passes no thread starts and the test runs
// each pass itself (the result is the sleep the thread would take).
void         SndDecodeSetManualForTest (bool manual);
u32          SndDecodeRunPassForTest ();
// The device the decode tasks use in place of the engine's (null restores it).
void         SndDecodeSetDeviceForTest (CSndDevice * device);
unsigned     SndDecodePendingCountForTest ();
unsigned     SndDecodeDoneCountForTest ();
// Memory decodes take their data as 16-bit mono PCM at 22,050 Hz and finish
// within SndDecodeTaskCreate; nothing streams. Implies manual passes.
void         SndDecodeSetRawPcmForTest (bool raw);

// Music: the outside library's six selection words, the pieces in the list,
// and a piece's state (-1 without one: 0 opening, 1 waiting, 2 playing,
// 3 stopping, 4 finished), fade, buffer and whether it is the current one.
const i32 * SndMusicGetLibSelectionForTest ();
unsigned    SndMusicCountForTest ();
int         SndMusicStateForTest (HandleRec * music);
bool        SndMusicIsCurrentForTest (HandleRec * music);
u32         SndMusicGetFadeForTest (HandleRec * music);
void *      SndMusicGetBufferForTest (HandleRec * music);
