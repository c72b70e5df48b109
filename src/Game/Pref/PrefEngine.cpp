// PrefEngine: the preferences' real services and start-up: the engine, the servers, the machine and the options.
// Kept apart so that the rest of the preferences, which read outside data, build on the base layer alone.
#include "Game/Pref/PrefInt.h"

#include "Base/Os/Win32/OsLocale.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrDev.h"
#include "Game/Char/CharCli.h"
#include "Game/Chat/Chat.h"
#include "Game/Const/Const.h"
#include "Game/Lang/Lang.h"
#include "Game/Param/Param.h"
#include "Game/Net/Cli/NetGameClient.h"

static_assert(PREF_KEYS == FRAME_KEY_MAP_WORDS, "the key map is the frame system's");
static_assert(CONST_KEY_BINDINGS == PREF_KEYS, "the default key map has the key map's size");

static void FlushTimerProc (const EventInfo * info, const void * data) {
    const EventTimerData * timer = (const EventTimerData *)data;
    PrefIntFlushLocation(timer->param);
}

static void RealSetTimer (float seconds, unsigned location) {
    EventSetTimer(seconds, FlushTimerProc, location);
}

static void RealClearTimer (unsigned location) {
    EventClearTimer(FlushTimerProc, location);
}

static bool RealSendAccountBlob (unsigned bytes, const void * data) {
    // The server's record has a fixed size; a blob that cannot fit is kept
    // pending rather than ending the program.
    if (bytes > NET_AUTH_DATA_MAX) {
        LogPrint(LOG_ERROR, "Pref: Account preferences too large to send (%u bytes)", bytes);
        return false;
    }
    return NetGameClientSetAuthData(bytes, data);
}

static u32 RealGetDeviceMetric (unsigned metric) {
    return GrDeviceIsCreated() ? GrDeviceGetMetric(nullptr, metric) : 0;
}

static void RealGetAdapterInfo (u32 * caps, u64 * videoMemory) {
    // The adapter's data word is its video memory.
    u32 memory = 0;
    *caps      = 0;
    GrGetAdapterInfo(GrChooseInterface(), 0, 0, nullptr, caps, &memory);
    *videoMemory = memory;
}

static void RealBroadcast (u32 msgId, const PrefChangeMsg * record) {
    // Receivers read the record; none writes it.
    FrameBroadcast(msgId, const_cast<PrefChangeMsg *>(record), nullptr);
}

static void RealSetKeyRemap (const u32 * map) {
    FrameSetKeyRemap(PREF_KEYS, map);
}

static const PrefServices s_realServices = {
    TimeGetMs,
    RealSetTimer,
    RealClearTimer,
    RealSendAccountBlob,
    CharCliSavePrefData,
    NetGameClientGetHomeRegion,
    OsGetLanguage,
    RealGetDeviceMetric,
    RealGetAdapterInfo,
    RealBroadcast,
    RealSetKeyRemap,
    ConstKeyGetDefaultBindings,
    ChatChannelIsVisible,
    LangIsSupported,
    LangResolve,
};

const PrefServices & PrefIntGetRealServices () {
    return s_realServices;
}

void PrefInitialize () {
    PrefIntStart(!ParamGetFlag(PARAM_PREFRESETLOCAL), ParamGetFlag(PARAM_UISIZENORMAL));
}
