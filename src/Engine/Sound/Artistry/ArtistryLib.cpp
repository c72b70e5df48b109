// ArtistryLib: the adapter over the outside music library: found through the registry, loaded at run time, one stream at a time.
#include "Engine/Sound/Artistry/Artistry.h"

#include "Base/Os/Win32/OsReg.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

#include <windows.h>

#include <atomic>

enum EArtistryState {
    ARTISTRY_NONE,      // no folder registered
    ARTISTRY_BROKEN,    // a folder is registered, but the library did not load
    ARTISTRY_IDLE,
    ARTISTRY_STREAMING,
};

struct ArtistryInstance {
    ArtistryInitializeFn initialize;
    ArtistryDestroyFn    destroy;
    ArtistrySetLoggingFn setLogging;
    ArtistryStartFn      start;
    ArtistryStopFn       stop;
    ArtistryGetFormatFn  getFormat;
    ArtistryGetDataFn    getData;
    ArtistryGetVolumeFn  getVolume;
};
static_assert(sizeof(ArtistryInstance) == ARTISTRY_ENTRIES * sizeof(void *), "one pointer per entry");

static HMODULE                s_module;
static ArtistryInstance       s_instance;
static unsigned               s_state;
// The running stream's number (0 when none); the decode thread compares
// against it. Each stream is numbered one past the one before.
static std::atomic<uintptr_t> s_context;
static uintptr_t              s_lastContext;

static bool CurrentContext (void * context) {
    return context && (uintptr_t)context == s_context.load();
}

// The registry's text is outside data: only a full path from a drive or a
// share names the folder, never one the current folder would complete.
static bool IsAbsoluteFolder (const wchar_t * path) {
    if (path[0] == L'\\' && path[1] == L'\\')
        return path[2] != 0;
    bool letter = (path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z');
    return letter && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
}

static void CleanUp () {
    if (s_instance.destroy)
        s_instance.destroy();
    s_instance = {};
    s_context  = 0;
    if (s_module) {
        FreeLibrary(s_module);
        s_module = nullptr;
    }
    if (s_state != ARTISTRY_BROKEN)
        s_state = ARTISTRY_NONE;
}

static bool Load (const wchar_t * folder) {
    if (!IsAbsoluteFolder(folder)) {
        LogPrintW(LOG_ERROR, L"Music library: the registered folder '%s' is not a full path", folder);
        return false;
    }
    wchar_t  path[ARTISTRY_PATH_CHARS + 32];
    unsigned length = StrLen(folder);
    StrCopy(path, folder, arrsize(path));
    if (folder[length - 1] != L'\\' && folder[length - 1] != L'/')
        StrCat(path, L"\\", arrsize(path));
    StrCat(path, ARTISTRY_FILE_NAME, arrsize(path));
    // The library's own dependencies are looked for beside it, not beside us.
    s_module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!s_module) {
        LogPrintW(LOG_ERROR, L"Music library: %s did not load (%u)", path, (unsigned)GetLastError());
        return false;
    }
    static const char * const names[ARTISTRY_ENTRIES] = { ARTISTRY_ENTRY_NAMES };
    void **                   entries                 = (void **)&s_instance;
    for (unsigned i = 0; i < ARTISTRY_ENTRIES; ++i) {
        entries[i] = (void *)GetProcAddress(s_module, names[i]);
        if (!entries[i]) {
            LogPrint(LOG_ERROR, "Music library: no entry %s", names[i]);
            return false;
        }
    }
    if (!s_instance.initialize()) {
        LogPrint(LOG_ERROR, "Music library: ArtistryInitialize failed");
        return false;
    }
    return true;
}

void SndMusicLibInit () {
    s_state = ARTISTRY_NONE;
    wchar_t folder[ARTISTRY_PATH_CHARS];
    OsRegGetProgramString(ARTISTRY_REG_KEY, ARTISTRY_REG_VALUE, folder, arrsize(folder));
    if (!folder[0])
        return;
    s_state = ARTISTRY_BROKEN;
    if (Load(folder)) {
        s_state = ARTISTRY_IDLE;
        return;
    }
    CleanUp();
}

void SndMusicLibShutdown () {
    CleanUp();
}

unsigned SndMusicLibGetState () {
    return s_state;
}

void * SndMusicLibStart (const i32 * selection) {
    if (!s_instance.start || !s_instance.start(selection))
        return nullptr;
    uintptr_t context = ++s_lastContext;
    if (!context)
        context = ++s_lastContext;
    s_context = context;
    s_state   = ARTISTRY_STREAMING;
    return (void *)context;
}

void SndMusicLibStop (void * context) {
    if (!CurrentContext(context))
        return;
    ASSERT_TEXT(s_instance.stop, "s_instance.stop");
    s_instance.stop();
    s_context = 0;
    s_state   = ARTISTRY_IDLE;
}

bool SndMusicLibGetFormat (void * context, SndWaveFormat * format) {
    if (!CurrentContext(context))
        return false;
    ASSERT_TEXT(s_instance.getFormat, "s_instance.getFormat");
    return s_instance.getFormat(format) != 0;
}

u32 SndMusicLibRead (void * context, void * dest, u32 bytes) {
    if (!CurrentContext(context))
        return 0;
    ASSERT_TEXT(s_instance.getData, "s_instance.getData");
    u32 done = 0;
    while (done < bytes) {
        u32 n = s_instance.getData((u8 *)dest + done, bytes - done);
        if (!n)
            break;
        // The library is not ours: what it claims past the request is not taken.
        if (n > bytes - done) {
            LogPrint(LOG_ERROR, "Music library: %u bytes delivered for %u asked", n, bytes - done);
            n = bytes - done;
        }
        done += n;
    }
    return done;
}

i32 SndMusicLibGetVolume (void * context) {
    if (!CurrentContext(context))
        return 0;
    ASSERT_TEXT(s_instance.getVolume, "s_instance.getVolume");
    i32 volume = s_instance.getVolume();
    if (volume > SND_MAX_VOLUME || volume < SND_MIN_VOLUME) {
        LogPrint(LOG_ERROR, "Music library: volume %d is out of range", volume);
        volume = volume > SND_MAX_VOLUME ? SND_MAX_VOLUME : SND_MIN_VOLUME;
    }
    return volume;
}
