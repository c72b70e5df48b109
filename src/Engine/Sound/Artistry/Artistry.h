// Artistry: the adapter over the outside music library, and the library's entries as it calls them; the library is not ours.
#pragma once

#include "Engine/Sound/SndDevice.h"

#include "Base/Rtl/Types.h"

// The library's file in the folder the registry names.
#define ARTISTRY_FILE_NAME  L"ds_Valdren.dll"
// Its folder: the string value under "Software\<key>".
#define ARTISTRY_REG_KEY    L"DirectSong"
#define ARTISTRY_REG_VALUE  L"MusicPath"
#define ARTISTRY_PATH_CHARS 512
// The words of the selection handed to a new stream.
#define ARTISTRY_SELECTION_WORDS 6

// Nonzero when the library is ready.
typedef int (*ArtistryInitializeFn)();
typedef void (*ArtistryDestroyFn)();
typedef void (*ArtistrySetLoggingFn)(int on);
// selection: ARTISTRY_SELECTION_WORDS words; nonzero when a stream starts.
typedef int (*ArtistryStartFn)(const i32 * selection);
typedef void (*ArtistryStopFn)();
// Fills an 18-byte wave format record; nonzero on success.
typedef int (*ArtistryGetFormatFn)(void * format);
// Writes at most bytes of PCM into dest; what it delivered (0 at the end).
typedef u32 (*ArtistryGetDataFn)(void * dest, u32 bytes);
// The stream's level in hundredths of a decibel.
typedef i32 (*ArtistryGetVolumeFn)();

// The entries in the order they are bound.
#define ARTISTRY_ENTRY_NAMES                                                                         \
    "ArtistryInitialize", "ArtistryDestroy", "ArtistrySetLogging", "ArtistryStart", "ArtistryStop", \
        "ArtistryGetFormat", "ArtistryGetData", "ArtistryGetVolume"
#define ARTISTRY_ENTRIES 8

//============================================================================
// The adapter: one stream at a time. Every call with a context other than
// the running stream's does nothing.
//============================================================================
// 0 no library, 1 a folder is registered but the library did not load,
// 2 loaded and idle, 3 a stream is running.
unsigned SndMusicLibGetState ();
void     SndMusicLibInit ();
void     SndMusicLibShutdown ();
// selection: ARTISTRY_SELECTION_WORDS words; the stream's context, or null.
void *   SndMusicLibStart (const i32 * selection);
bool     SndMusicLibGetFormat (void * context, SndWaveFormat * format);
// Bytes delivered, never more than asked.
u32      SndMusicLibRead (void * context, void * dest, u32 bytes);
void     SndMusicLibStop (void * context);
// mB, -10000..0.
i32      SndMusicLibGetVolume (void * context);
