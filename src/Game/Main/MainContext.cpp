// MainContext: the handlers of the main event context.
// Start, game start, frame update, activation, focus and quit.
#include "Game/Main/Main.h"
#include "Game/Main/MainForTest.h"

#include "Base/Os/Win32/Install/Install.h"
#include "Base/Os/Win32/OsFatal.h"
#include "Base/Os/Win32/OsParent.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Random.h"
#include "Base/Rtl/Time.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Event/Event.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Model/Model.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Text/Text.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/Const.h"
#include "Game/Download/Download.h"
#include "Game/Main/MainLogin.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "Net/FileCli/FileCli.h"
#include "Game/Net/Cli/NetGameClient.h"

// Strings per string file of the text system.

// Sound profiles in the archive.
#define MAIN_FILE_SOUND_PROFILE 175192
#define MAIN_FILE_ROOM_EFFECTS  175191

// Territories the install data may hold.
#define MAIN_TERRITORIES        7

#define MAIN_INACTIVE_FPS       60
#define MAIN_DOWNLOAD_POLL_S    0.01f

static LoginParams s_loginParams;
static u32         s_active;
static u32         s_lastProgress;

static void MainOnQuit (const EventInfo * info, const void * data);
static void MainOnActivate (const EventInfo * info, const void * data);
static void MainOnFocusGained (const EventInfo * info, const void * data);
static void MainOnFocusLost (const EventInfo * info, const void * data);
static void MainOnUpdate (const EventInfo * info, const void * data);

//============================================================================
// Writes that found no room
//============================================================================
// A write the disk refused leaves the data the game needs uncommitted: the
// run cannot go on. The user hears why once, and the process ends with the
// failure's code through the normal shutdown.
static bool s_writeFailureTold;

bool MainStopOnWriteFailure () {
    unsigned failure = FileGetWriteFailure();
    if (!failure)
        return false;
    if (s_writeFailureTold)
        return true;
    s_writeFailureTold = true;
    const char * text = failure == FILE_ERROR_DISK_FULL
                            ? "The disk is full: the game's data could not be written. "
                              "Free some space on the disk and start the game again."
                            : "The game's data could not be written to the disk. "
                              "Check the disk and start the game again.";
    // Logged as every box is, its title, an empty line, then its text.
    LogPrint(LOG_ERROR, "%s\n\n%s", OsGetAppCaption(), text);
    MainSetExitCode(MAIN_EXIT_DISK);
    OsMessageBox(nullptr, text, OsGetAppCaption(), OS_MESSAGE_BOX_ERROR);
    EventQuit();
    return true;
}

void MainResetWriteFailureForTest () {
    s_writeFailureTold = false;
}

//============================================================================
// Start
//============================================================================
static void SeedRandom () {
    u64 t    = TimeGetReal64();
    u32 low  = (u32)t;
    u32 high = (u32)(t >> 32);
    u32 w1   = (low >> 10) ^ ~low;
    u32 w2   = ~high ^ low;
    RandomSeedContext(HashDword(w1), HashDword(w2));
}

static_assert(TEXTSTRS == TEXT_STRING_COUNT, "the security bits cover every string id");

// Records per string file of every language.
#define MAIN_TEXT_STRINGS_PER_FILE 1024

// The text cache asks for each missing string file once; it comes before the
// files of the world, since a window waits for its texts.
static void MainTextDownload (u32 archiveFileId) {
    DownloadRequest(1, &archiveFileId, DOWNLOAD_FLAG_HIGH_PRIORITY);
}

void MainOnStart (const EventInfo * info, const void * data) {
    // The start data is the log-in block built by start-up; the event
    // record is ours, so its password copy is wiped once taken.
    ASSERT(info->bytes == sizeof(EventStartHeader) + sizeof(LoginParams));
    LoginParams * sent = (LoginParams *)((u8 *)const_cast<void *>(data) + sizeof(EventStartHeader));
    MemCopy(&s_loginParams, sent, sizeof(s_loginParams));
    MainCliWipeLoginParams(sent);

    EventSetHandler(EVENT_QUIT, MainOnQuit, 0);
    EventSetHandler(EVENT_ACTIVATE, MainOnActivate, 0);
    EventSetHandler(EVENT_FOCUS_GAINED, MainOnFocusGained, 0);
    EventSetHandler(EVENT_FOCUS_LOST, MainOnFocusLost, 0);
    EventSetHandler(EVENT_UPDATE, MainOnUpdate, 1);
    EventSetFrameRate(MAIN_INACTIVE_FPS);
    s_active       = 0;
    s_lastProgress = 0;

    SeedRandom();
    TextSetStringCount(TEXTSTRS, ConstTextGetSecurityBits());
    // LEAST STAND-IN: no language has string files yet; the interface's language code registers each
    // language's files (TextSetStringFiles) from the game's file table, and until then decoding gives "".
    TextSetDownloadFunc(MainTextDownload, MAIN_TEXT_STRINGS_PER_FILE);
    ModelSetStartFlag(1);

    int territory = InGetTerritory();
    if (territory < 0 || territory >= MAIN_TERRITORIES)
        InSetTerritory((int)PrefGetValue(PREF_VALUE_TERRITORY));
    LogPrint(LOG_DEBUG, "Main: main context started");

    if (ParamGetFlag(PARAM_NOPATCHUI)) {
        DownloadStart(ParamGetFlag(PARAM_IMAGE) != 0, 0);
        DownloadTrackStart(0, 0);
        LogPrint(LOG_DEBUG, "Download progress: connecting");
        MainPollDownload(nullptr, nullptr);
        return;
    }

    bool notInstalled = NetGameClientGetInstallFlag() == 0;
    bool update       = ParamGetFlag(PARAM_UPDATE) || ParamGetFlag(PARAM_REPAIR);
    if (DownloadCheck(notInstalled, ParamGetFlag(PARAM_IMAGE) != 0, update, 0, ParamGetFlag(PARAM_FQDN) != 0))
        MainStartGame();
    else if (!MainStopOnWriteFailure()) {
        if (DownloadCheckFailed())
            MainSetExitCode(MAIN_EXIT_DOWNLOAD);
        EventQuit();
    }
}

void MainPollDownload (const EventInfo * info, const void * data) {
    if (MainStopOnWriteFailure())
        return;
    unsigned r = DownloadStep();
    switch (r) {
        case DOWNLOAD_STEP_FAILED:
            LogPrint(LOG_ERROR, "Download failed, shutting down.");
            MainSetExitCode(MAIN_EXIT_DOWNLOAD);
            EventQuit();
            return;

        case DOWNLOAD_STEP_PATCHED:
            LogPrint(LOG_ERROR, "Executable patched, shutting down.");
            EventQuit();
            return;

        case DOWNLOAD_STEP_DONE:
            // Tracking batched the archive's commits; the game's own writes
            // are committed as they come until the next tracking starts.
            DownloadTrackEnd();
            MainStartGame();
            return;

        case DOWNLOAD_STEP_EXECUTABLE:
        case DOWNLOAD_STEP_MANIFEST: {
            u32 counter, percent, stage, count1, count2, remaining;
            DownloadPoll(&counter, &percent, &stage, &count1, &count2, &remaining);
            if (counter != s_lastProgress || percent == 100) {
                s_lastProgress = counter;
                if (r == DOWNLOAD_STEP_EXECUTABLE)
                    LogPrint(LOG_DEBUG, "Download executable progress: %u%%", percent);
                else
                    LogPrint(LOG_DEBUG, "Download manifest progress: %u files remaining (%u%%)", remaining, percent);
            }
            break;
        }

        case DOWNLOAD_STEP_CONNECTING:
            break;

        DEFAULT_FATAL(r);
    }
    EventSetTimer(MAIN_DOWNLOAD_POLL_S, MainPollDownload, 0);
}

//============================================================================
// Game start
//============================================================================
void MainChooseSoundDevice () {
    if (ParamGetFlag(PARAM_NOSOUND))
        SndSetDevice(SND_DEVICE_NONE);
    else if (ParamGetFlag(PARAM_MUTE))
        SndSetDevice(SND_DEVICE_MUTE);
    else if (ParamGetFlag(PARAM_DSOUND))
        SndSetDevice(SND_DEVICE_DSOUND);
    else if (ParamGetFlag(PARAM_SNDASIO)) {
        SndSetVariable(SND_VAR_ASIO, 1);
        SndSetDevice(SND_DEVICE_KIT);
    }
    else if (ParamGetFlag(PARAM_SNDWINMM)) {
        SndSetVariable(SND_VAR_WINMM, 1);
        SndSetDevice(SND_DEVICE_KIT);
    }
    else if (ParamGetFlag(PARAM_SNDFASTBUF))
        SndSetVariable(SND_VAR_FAST_BUFFER, 1);
    else if (ParamGetFlag(PARAM_FMOD))
        SndSetDevice(SND_DEVICE_KIT);
}

void MainStartGame () {
    // A start-up file the download could not store is missing: no game start.
    if (MainStopOnWriteFailure())
        return;
    // The catalogue of character pieces is start-up data: without it no
    // character can be shown. Its load has logged why; a corrupt file is
    // gone from the archive, so the next start fetches it again.
    if (!CompositeLoadData()) {
        MainSetExitCode(MAIN_EXIT_DOWNLOAD);
        EventQuit();
        return;
    }
    if (!GcApiInit(FcGetClientPort())) {
        LogPrint(LOG_ERROR, "Main: the network client did not start");
        MainSetExitCode(MAIN_EXIT_NETWORK);
        EventQuit();
        return;
    }

    bool uiStarted = UiInitialize(MainGetLogQueue(), &s_loginParams);
    // The UI has taken what it needs of the block; the password goes.
    MainCliWipeLoginParams(&s_loginParams);
    if (!uiStarted) {
        // The UI has logged why and queued the quit.
        MainSetExitCode(MAIN_EXIT_DEVICE);
        return;
    }

    MainChooseSoundDevice();
    wchar_t profile[3];
    wchar_t roomEffects[3];
    MakeArchiveFilePath(MAIN_FILE_SOUND_PROFILE, profile);
    MakeArchiveFilePath(MAIN_FILE_ROOM_EFFECTS, roomEffects);
    SndLoadProfile(profile);
    SndLoadRoomEffects(roomEffects);
    SndInitialize(0);

    UiCreateRoot();
    if (ParamGetFlag(PARAM_LODFULL)) {
        ModelNestCounter(1);
        ModelNestSyncLoad(1);
    }
    DownloadGameStarted();
    LogPrint(LOG_DEBUG, "Main: game started");
    OsParentTellStarted();
}

//============================================================================
// Frame update, activation and focus
//============================================================================
static void MainOnUpdate (const EventInfo * info, const void * data) {
    u32 elapsed = 0;
    if (info->bytes >= sizeof(elapsed))
        MemCopy(&elapsed, data, sizeof(elapsed));
    if (MainStopOnWriteFailure())
        return;
    UiApplyFrameRateLimit(s_active ? 0 : MAIN_INACTIVE_FPS);
    AgentUpdate(elapsed);
    UiDrawFrame(elapsed);
}

static void BecomeActive (u32 active) {
    s_active = active;
    SndSetAppActive(active);
    UiApplyFrameRateLimit(active ? 0 : MAIN_INACTIVE_FPS);
}

void MainSetActive (u32 active) {
    if (s_active == (active ? 1u : 0u))
        return;
    BecomeActive(active ? 1 : 0);
}

u32 MainIsActive () {
    return s_active;
}

static void MainOnActivate (const EventInfo * info, const void * data) {
    // Only the windowed display mode follows activation; a device in
    // another mode, or none yet, keeps the state it has.
    if (!GrDeviceIsCreated() || GrDeviceGetMode(nullptr) != GR_MODE_WINDOWED)
        return;
    u32 active = 0;
    if (info->bytes >= sizeof(active))
        MemCopy(&active, data, sizeof(active));
    MainSetActive(active);
}

static void MainOnFocusGained (const EventInfo * info, const void * data) {
    if (s_active != 1)
        BecomeActive(1);
}

static void MainOnFocusLost (const EventInfo * info, const void * data) {
    if (s_active)
        BecomeActive(0);
}

//============================================================================
// Quit
//============================================================================
static void MainOnQuit (const EventInfo * info, const void * data) {
    LogPrint(LOG_DEBUG, "Main: quit");
    PrefFlush();
    UiShutdown();
    AgentClear(1);
    GcApiShutdown();
    CompositeReleaseAll();
    ModelShutdown();
    SndShutdown();
    LogPrint(LOG_DEBUG, "Main: game components shut down");
}
