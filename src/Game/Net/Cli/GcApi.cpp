// GcApi: the network client's start and stop, and the authentication server the option names.
// Brings the flush queue, the portal, the platform, the optional libraries, the channels and the connections up and down in a fixed order.
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Net/Cli/GcApi.h"
#include "Game/Net/Cli/GcApiForTest.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Services/Dns.h"
#include "Engine/Event/Event.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Game/Net/Cli/GcPortalWeb.h"
#include "Game/Net/Cli/GcSrv.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Net/Cli/Win32/Win32GcDllLoader.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Game/Net/Cli/Win32/Win32GcWeb.h"
#include "Game/Param/Param.h"
#include "Net/Msg/Msg.h"

// The authentication server's port when the address names none.
#define GC_DEFAULT_PORT 6112
// The flush queue's interval: buffered messages leave within one 60-Hz frame.
#define GC_FLUSH_INTERVAL_MS 16
// The longest interval the server's configuration may set.
#define GC_FLUSH_INTERVAL_MAX_MS 1000
// The hidden switch that asks for the OpenGL ES libraries.
#define GC_PARAM_GLES ((ParamId)11)
// Priority of GcSrvCallback among the main context's EVENT_POST handlers.
#define GC_SRV_HANDLER_PRIORITY 1
// Ahead of the shell's own frame update, which may end the walk.
#define GC_UPDATE_HANDLER_PRIORITY 2

static bool       s_running;
static MsgQueue * s_flushQueue;
static bool       s_handlerSet;
static bool       s_platformStarted;
static bool       s_glesLoaded;
static bool       s_openAlLoaded;
static bool       s_authAddressSet;
static ExeAddr    s_authAddress; // all zero while none is set
static GcConfigIntProc s_configReader;

// The platform's results: a ticket request that ended tells the screens
// whether a platform log-in can go on. The floating keyboard's dismissal
// reaches input through the platform's own run of its callbacks.
static void GcApiPlatformNotify (const void * record, void * param) {
    u32 type;
    MemCopy(&type, record, sizeof(type));
    if (type != PLATFORM_NOTIFY_TICKET)
        return;
    const PlatformTicketNotify * notify = (const PlatformTicketNotify *)record;
    u32 result = notify->ticket ? 0 : GC_PLATFORM_NO_TICKET;
    if (EventContext * context = EventContextGetMain())
        EventPost(context, 0, GC_KIND_PLATFORM_TICKET, &result, sizeof(result));
}

void GcSetConfigReader (GcConfigIntProc proc) {
    s_configReader = proc;
}

// The server's flush interval, or the default while it sent none.
static unsigned GcFlushInterval () {
    u32 ms = s_configReader ? s_configReader(L"MsgQueueFlushMs", GC_FLUSH_INTERVAL_MS) : GC_FLUSH_INTERVAL_MS;
    // The value is the server's: one beyond the cap would hold back what the
    // session sends. Every frame asks, so it is cut without a log line.
    return ms < GC_FLUSH_INTERVAL_MAX_MS ? ms : GC_FLUSH_INTERVAL_MAX_MS;
}

unsigned GcGetFlushIntervalForTest () {
    return GcFlushInterval();
}

// LEAST STAND-IN: the frame of the screens passes the server's flush
// interval every frame (GcSetSendDelay); until those screens exist the
// network client does it itself, so that what the session sends leaves.
static void GcApiOnUpdate (const EventInfo * info, const void * data) {
    GcSetSendDelay(GcFlushInterval());
}

bool GcApiInit (unsigned serverPort) {
    ASSERT(!s_running);
    s_running              = true;
    // The main context, whose start handler runs this; its handler of the
    // connection notifications is registered only from inside it.
    EventContext * context = EventContextGetMain();
    bool           inMain  = context && PropContextGet() && EventContextGetActive() == context;

    s_flushQueue = MsgQueueCreate(GC_FLUSH_INTERVAL_MS);
    GcConnSetFlushQueue(s_flushQueue);
    GcWriteLicenseTexts();
    GcPortalInit(ParamGetString(PARAM_PORTAL));

    // A store platform that cannot start is no failure: the client has none.
    bool error        = false;
    s_platformStarted = PlatformInit(&error, GcApiPlatformNotify, nullptr);
    if (!error && ParamGetFlag(GC_PARAM_GLES))
        s_glesLoaded = GcLoadGles(&error);
    if (!error && !ParamGetFlag(PARAM_FMOD))
        s_openAlLoaded = GcLoadOpenAl(&error);
    if (error) {
        // Without the rights to install a library the program cannot run;
        // the caller stops it, and GcApiShutdown undoes what was started.
        LogPrint(LOG_ERROR, "Gc: an optional library could not be installed");
        return false;
    }

    ParamSetFlag(PARAM_FQDN, 1);
    if (ParamGetFlag(PARAM_NOFQDN))
        ParamSetFlag(PARAM_FQDN, 0);
    GcConnSetNameFlags(ParamGetFlag(PARAM_FQDN) ? DNS_NAME_FQDN : 0);

    // At run time rather than before main, so that a client stopped and
    // started again in one process finds the channels free.
    GcAuthCmdRegister();
    GcGameCmdRegister();
    GcTransInit(context);
    GcConnInit(context, serverPort);
    if (inMain) {
        EventSetHandler(EVENT_POST, GcSrvCallback, GC_SRV_HANDLER_PRIORITY);
        EventSetHandler(EVENT_UPDATE, GcApiOnUpdate, GC_UPDATE_HANDLER_PRIORITY);
        s_handlerSet = true;
    }
    GcConnSetExplicitAddress(s_authAddressSet ? &s_authAddress : nullptr);
    GcConnAuthConnect(0);
    LogPrint(LOG_DEBUG, "Gc: client started (server port %u)", serverPort);
    return true;
}

void GcApiShutdown () {
    if (!s_running)
        return;
    s_running = false;

    GcTransDestroyAll();
    MsgQueueFlush(s_flushQueue);
    GcSrvDisconnectAll();
    GcConnStop();
    GcSrvCloseAll();
    GcConnWait();
    GcAuthCmdUnregister();
    GcGameCmdUnregister();
    GcWebClose();
    if (GcPortalIsStarted())
        GcPortalShutdown();
    if (s_platformStarted) {
        PlatformShutdown();
        s_platformStarted = false;
    }
    if (s_glesLoaded) {
        GcFreeGles();
        s_glesLoaded = false;
    }
    if (s_openAlLoaded) {
        GcFreeOpenAl();
        s_openAlLoaded = false;
    }
    // A later start in the same process registers it again.
    if (s_handlerSet) {
        EventRemoveHandler(EVENT_POST, GcSrvCallback);
        EventRemoveHandler(EVENT_UPDATE, GcApiOnUpdate);
        s_handlerSet = false;
    }
    MsgQueueDestroy(s_flushQueue);
    s_flushQueue = nullptr;
    GcConnSetFlushQueue(nullptr);
    LogPrint(LOG_DEBUG, "Gc: client stopped");
}

void GcSetSendDelay (unsigned ms) {
    if (!s_flushQueue)
        return;
    MsgQueueSetInterval(s_flushQueue, ms);
    if (MsgQueueGetTimeToFlush(s_flushQueue) <= 0)
        MsgQueueFlush(s_flushQueue);
}

void GcSetAuthServerAddress (const wchar_t * text) {
    ASSERT(text);
    // The option is outside data: a text that is no numeric address clears the
    // choice, so the look-up of the server's name is used instead.
    s_authAddressSet = ExeAddrFromString(&s_authAddress, text, GC_DEFAULT_PORT);
    if (!s_authAddressSet) {
        MemZero(&s_authAddress, sizeof(s_authAddress));
        GcConnSetExplicitAddress(nullptr);
        LogPrint(LOG_ERROR, "Gc: authsrv is no numeric address (%S)", text);
        return;
    }
    LogPrint(LOG_DEBUG, "AuthSrv (%S)", text);
    GcConnSetExplicitAddress(&s_authAddress);
}

bool GcHasAuthServerAddress () {
    return s_authAddressSet;
}

bool GcGetAuthServerAddress (ExeAddr * addr) {
    ASSERT(addr);
    if (!s_authAddressSet)
        return false;
    *addr = s_authAddress;
    return true;
}
