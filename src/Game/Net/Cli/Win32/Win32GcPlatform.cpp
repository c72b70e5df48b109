// Win32GcPlatform: the game-store platform client, its log-in ticket, the platform information and the saved log-in.
// The store client's library is installed from the archive and bound at run
// time (Win32GcSteamApi.h); without it, or when the store client is not
// running, the game simply has no platform.
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"

#include "Base/Os/Win32/OsCred.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Product.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/Win32/Win32GcDllLoader.h"
#include "Game/Net/Cli/Win32/Win32GcSteamApi.h"

#include <new>
#include <string.h>
#include <windows.h>

// Ahead of the system's own keyboard providers.
#define PLATFORM_OSK_PRIORITY 1000
// The identity the web portal checks the ticket for.
#define PLATFORM_TICKET_IDENTITY "auth"
#define PLATFORM_USER_ID_CHARS 65

//============================================================================
// The library
//============================================================================
struct SteamLibrary {
    HMODULE                     module;
    SteamInitProc               init;
    SteamContextInitProc        contextInit;
    SteamFindInterfaceProc      findInterface;
    SteamGetUserProc            getUser;
    SteamRegisterCallbackProc   registerCallback;
    SteamUnregisterCallbackProc unregisterCallback;
    SteamRunCallbacksProc       runCallbacks;
    SteamShutdownProc           shutdown;
};
static SteamLibrary s_lib;
static bool         s_apiStarted;

// The interfaces of the current initialisation, filled by the library's
// context mechanism.
struct SteamInterfaces {
    ISteamUser *    user;
    ISteamFriends * friends;
    ISteamUtils *   utils;
};
static SteamContextInitData s_contextData;

static char s_userIdText[PLATFORM_USER_ID_CHARS];

static void FillInterfaces (void * context) {
    SteamInterfaces * interfaces = (SteamInterfaces *)MEM_ALLOCZ(sizeof(SteamInterfaces));
    SteamUserHandle   user       = s_lib.getUser();
    interfaces->user             = (ISteamUser *)s_lib.findInterface(user, STEAM_USER_VERSION);
    interfaces->friends          = (ISteamFriends *)s_lib.findInterface(user, STEAM_FRIENDS_VERSION);
    interfaces->utils            = (ISteamUtils *)s_lib.findInterface(user, STEAM_UTILS_VERSION);
    if (void ** slot = (void **)context) {
        if (*slot)
            MemFree(*slot);
        *slot = interfaces;
    }
}

static SteamInterfaces * Interfaces () {
    return *(SteamInterfaces **)s_lib.contextInit(&s_contextData);
}

static bool BindLibrary (HMODULE module) {
    s_lib.module = module;
    struct Entry {
        const char * name;
        void **      proc;
    } const entries[] = {
        { STEAM_ENTRY_INIT, (void **)&s_lib.init },
        { STEAM_ENTRY_CONTEXT_INIT, (void **)&s_lib.contextInit },
        { STEAM_ENTRY_FIND_INTERFACE, (void **)&s_lib.findInterface },
        { STEAM_ENTRY_GET_USER, (void **)&s_lib.getUser },
        { STEAM_ENTRY_REGISTER_CALLBACK, (void **)&s_lib.registerCallback },
        { STEAM_ENTRY_UNREGISTER_CALLBACK, (void **)&s_lib.unregisterCallback },
        { STEAM_ENTRY_RUN_CALLBACKS, (void **)&s_lib.runCallbacks },
        { STEAM_ENTRY_SHUTDOWN, (void **)&s_lib.shutdown },
    };
    for (const Entry & entry : entries) {
        *entry.proc = (void *)GetProcAddress(module, entry.name);
        if (!*entry.proc) {
            LogPrint(LOG_ERROR, "Steam library lacks the entry %s", entry.name);
            return false;
        }
    }
    return true;
}

static void UnloadLibrary () {
    if (s_apiStarted)
        s_lib.shutdown();
    s_apiStarted = false;
    if (s_contextData.context)
        MemFree(s_contextData.context);
    s_contextData = SteamContextInitData();
    if (s_lib.module)
        FreeLibrary(s_lib.module);
    s_lib = SteamLibrary();
}

//============================================================================
// The platform object
//============================================================================
class CSteamManager;
static CSteamManager * s_steamManager;

class CSteamManager : public COsInputOskProvider {
public:
    CSteamManager (PlatformNotifyProc notify, void * param)
        : m_ticketCallback(this), m_keyboardCallback(this), m_notify(notify), m_param(param) {}

    // The keyboard provider's operations, in the input layer's slot order:
    // run the callbacks, is available, show over a rectangle, hide.
    void Notify (OsInputOskProc proc, void * param) override {
        m_runProc  = proc;
        m_runParam = param;
        s_lib.runCallbacks();
        m_runProc  = nullptr;
        m_runParam = nullptr;
    }
    bool IsActive () override { return s_lib.module && m_overlay; }
    bool ShowAt (const OsInputOskRect & rect) override {
        if (!m_keyboardShown) {
            m_keyboardShown = Interfaces()->utils->ShowFloatingGamepadTextInput(
                0, (int)rect.left, (int)rect.top, (int)(rect.right - rect.left), (int)(rect.bottom - rect.top));
        }
        return m_keyboardShown;
    }
    // The fourth operation: for the floating keyboard, which opens only over
    // a rectangle, it takes the keyboard away.
    void Show () override {
        if (!m_keyboardShown)
            return;
        Interfaces()->utils->DismissFloatingGamepadTextInput();
        m_keyboardShown = false;
    }

    void Start () {
        s_lib.registerCallback(&m_ticketCallback, STEAM_CALLBACK_WEB_TICKET);
        s_lib.registerCallback(&m_keyboardCallback, STEAM_CALLBACK_KEYBOARD_DISMISSED);
        m_overlay = Interfaces()->utils->IsOverlayEnabled();
    }
    void Stop () {
        CancelTicket();
        s_lib.unregisterCallback(&m_ticketCallback);
        s_lib.unregisterCallback(&m_keyboardCallback);
    }

    void RequestTicket () {
        CancelTicket();
        m_ticket = Interfaces()->user->GetAuthTicketForWebApi(PLATFORM_TICKET_IDENTITY);
        if (!m_ticket)
            NotifyTicket();
    }
    void CancelTicket () {
        if (m_ticket)
            Interfaces()->user->CancelAuthTicket(m_ticket);
        m_ticket = 0;
        FreeTicketText();
    }
    const char * TicketText () const { return m_ticketText; }

private:
    class CTicketCallback : public SteamCallbackBase {
    public:
        explicit CTicketCallback (CSteamManager * owner) : m_owner(owner) {}
        void Run (void * record) override { m_owner->OnTicket((const SteamWebTicketRecord *)record); }
        int  RecordBytes () const override { return sizeof(SteamWebTicketRecord); }
    private:
        CSteamManager * m_owner;
    };
    class CKeyboardCallback : public SteamCallbackBase {
    public:
        explicit CKeyboardCallback (CSteamManager * owner) : m_owner(owner) {}
        void Run (void * record) override { m_owner->OnKeyboardDismissed(); }
        int  RecordBytes () const override { return sizeof(SteamKeyboardDismissedRecord); }
    private:
        CSteamManager * m_owner;
    };

    void FreeTicketText () {
        if (m_ticketText)
            MemFree(m_ticketText);
        m_ticketText = nullptr;
    }

    void NotifyTicket () {
        PlatformTicketNotify notify = { PLATFORM_NOTIFY_TICKET, m_ticketText };
        m_notify(&notify, m_param);
    }

    void OnTicket (const SteamWebTicketRecord * record) {
        // An answer to a cancelled request is no answer.
        if (!m_ticket || record->ticket != m_ticket)
            return;
        FreeTicketText();
        if (record->result == STEAM_RESULT_OK) {
            // The count comes from the store's library: checked before it
            // sizes anything.
            if (record->bytes <= 0 || record->bytes > STEAM_TICKET_MAX_BYTES) {
                LogPrint(LOG_ERROR, "Steam ticket of %d bytes refused", record->bytes);
            }
            else {
                static const char kDigits[] = "0123456789abcdef";
                unsigned          bytes     = (unsigned)record->bytes;
                m_ticketText                = (char *)MEM_ALLOC(bytes * 2 + 1);
                for (unsigned i = 0; i < bytes; ++i) {
                    m_ticketText[i * 2]     = kDigits[record->data[i] >> 4];
                    m_ticketText[i * 2 + 1] = kDigits[record->data[i] & 15];
                }
                m_ticketText[bytes * 2] = 0;
            }
        }
        NotifyTicket();
    }

    void OnKeyboardDismissed () {
        m_keyboardShown = false;
        // Input hears of it through the run that delivered the callback.
        if (m_runProc) {
            OsInputRecord record = {};
            record.type          = OS_INPUT_OSK_DISMISSED;
            m_runProc(record, m_runParam);
        }
        u32 type = PLATFORM_NOTIFY_KEYBOARD;
        m_notify(&type, m_param);
    }

    CTicketCallback    m_ticketCallback;
    CKeyboardCallback  m_keyboardCallback;
    PlatformNotifyProc m_notify;
    void *             m_param;
    bool               m_overlay       = false;
    bool               m_keyboardShown = false;
    SteamTicketHandle  m_ticket        = 0;
    char *             m_ticketText    = nullptr;
    OsInputOskProc     m_runProc       = nullptr;
    void *             m_runParam      = nullptr;
};

//============================================================================
// Start and stop
//============================================================================
// The id as the store writes it: "[U:1:n]" for an individual account of the
// public universe.
static void LogUserId (u64 id) {
    unsigned    type   = (unsigned)(id >> 52) & 15;
    unsigned    uni    = (unsigned)(id >> 56);
    const char * letter = "?";
    switch (type) {
        case 1: letter = "U"; break;
        case 3: letter = "G"; break;
        case 4: letter = "A"; break;
        case 7: letter = "g"; break;
        case 10: letter = "a"; break;
        default: break;
    }
    char rendered[64];
    StrPrintfA(rendered, sizeof(rendered), "[%s:%u:%u]", letter, uni, (unsigned)(id & 0xFFFFFFFFu));
    LogPrint(LOG_DEBUG, "Steam Account Id %s (%I64u)", rendered, id);
}

bool PlatformInit (bool * error, PlatformNotifyProc notify, void * param) {
    ASSERT(error);
    ASSERT(notify);
    ASSERT(!s_steamManager);
    *error = false;

    wchar_t path[MAX_PATH] = {};
    if (!GcDllInstall(GC_DLL_FILE_STEAM_API, STEAM_API_FILE_NAME, path, arrsize(path), error)) {
        // The usual case: a player who did not start the game from the store.
        LogPrint(LOG_DEBUG, "Failed to load steam .dll '%S' err=%u", path, (unsigned)ERROR_FILE_NOT_FOUND);
        return false;
    }
    HMODULE module = LoadLibraryW(path);
    if (!module) {
        LogPrint(LOG_ERROR, "Failed to load steam .dll '%S' err=%u", path, (unsigned)GetLastError());
        return false;
    }
    if (!BindLibrary(module)) {
        UnloadLibrary();
        return false;
    }

    char initError[STEAM_INIT_ERROR_CHARS] = {};
    if (s_lib.init(STEAM_INTERFACE_VERSIONS, initError) != STEAM_INIT_OK) {
        LogPrint(LOG_DEBUG, "Failed to initialize Steam - VD probably not launched from Steam");
        PlatformShutdown();
        return false;
    }
    s_apiStarted = true;
    s_contextData.fill = FillInterfaces;
    SteamInterfaces * interfaces = Interfaces();
    if (!interfaces || !interfaces->user || !interfaces->friends || !interfaces->utils) {
        LogPrint(LOG_ERROR, "Steam interfaces not offered");
        PlatformShutdown();
        return false;
    }

    u64 id = interfaces->user->GetSteamId();
    StrFromUint64A(s_userIdText, sizeof(s_userIdText), id);
    LogUserId(id);
    const char * persona = interfaces->friends->GetPersonaName();
    LogPrint(LOG_DEBUG, "User %s; Steam App Id %u", persona ? persona : "", (unsigned)interfaces->utils->GetAppId());

    CSteamManager * manager = new (MEM_ALLOCZ(sizeof(CSteamManager))) CSteamManager(notify, param);
    manager->Start();
    s_steamManager = manager;
    OsInputOskAddProvider(manager, PLATFORM_OSK_PRIORITY);
    return true;
}

void PlatformShutdown () {
    if (CSteamManager * manager = s_steamManager) {
        OsInputOskRemoveProvider(manager);
        manager->Stop();
        s_steamManager = nullptr;
        manager->~CSteamManager();
        MemFree(manager);
    }
    UnloadLibrary();
    s_userIdText[0] = 0;
}

//============================================================================
// Questions
//============================================================================
const wchar_t * PlatformGetProviderName () {
    return L"Steam";
}

const char * PlatformGetUserIdText () {
    return s_userIdText;
}

bool PlatformIsHandheld () {
    return s_steamManager && Interfaces()->utils->IsSteamRunningOnSteamDeck();
}

bool PlatformIsLoginAvailable () {
    return s_steamManager != nullptr;
}

void PlatformGetInfo (PlatformInfo * info) {
    ASSERT(info);
    memset(info, 0, sizeof(*info));
    OsSysInfo sys;
    OsGetSystemInfo(&sys);
    info->physMemMb  = sys.physMemMb;
    info->processors = sys.processors;
    StrCopy(info->platformName, PlatformIsHandheld() ? L"Steam Deck" : L"Windows", arrsize(info->platformName));
    StrPrintf(info->clientAgent, arrsize(info->clientAgent), L"%s/%u.0 (Win32)", ProductGetTag(), ProgramGetBuild());
}

//============================================================================
// The ticket
//============================================================================
void PlatformRequestAuthTicket () {
    ASSERT(s_steamManager);
    s_steamManager->RequestTicket();
}

void PlatformCancelAuthTicket () {
    ASSERT(s_steamManager);
    s_steamManager->CancelTicket();
}

const char * PlatformGetTicket () {
    ASSERT(s_steamManager);
    return s_steamManager->TicketText();
}

void PlatformGetErrorText (unsigned type, wchar_t * text, unsigned chars) {
    ASSERT(text && chars);
    // Types 1 to 9 in order; the texts live in the string files.
    static const u32 kTextIds[] = { 79626, 79624, 79627, 79628, 79629, 79630, 79631, 79632, 79625 };
    unsigned string = type;
    switch (string) {
        case 0:
            text[0] = 0;
            break;
        case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
            StrCopy(text, TextBuild(kTextIds[string - 1]), chars);
            break;
        DEFAULT_FATAL(string);
    }
}

void NetGameClientPlatformLink () {
    ASSERT_TEXT(s_steamManager && s_steamManager->TicketText(), "authToken");
    u32 record[GC_PLATFORM_LINK_BYTES / sizeof(u32)] = { GC_PLATFORM_LINK };
    if (EventContext * context = EventContextGetMain())
        EventPost(context, 0, GC_KIND_PLATFORM_LINK, record, sizeof(record));
}

//============================================================================
// The saved log-in
//============================================================================
static void Post (u32 kind, const void * data, unsigned bytes) {
    if (EventContext * context = EventContextGetMain())
        EventPost(context, 0, kind, data, bytes);
}

static void OnSavedLogin (const OsCredLogin * login, void * param) {
    PlatformSavedLogin * record = (PlatformSavedLogin *)param;
    if (!login) {
        record->result = GC_PLATFORM_NOTHING_SAVED;
        return;
    }
    StrCopy(record->accountName, login->userName, arrsize(record->accountName));
    StrCopy(record->password, login->secret, arrsize(record->password));
}

void PlatformRegisterCallback () {
    PlatformSavedLogin record;
    memset(&record, 0, sizeof(record));
    OsCredRead(OnSavedLogin, &record);
    Post(GC_KIND_SAVED_LOGIN, &record, sizeof(record));
    MemZeroSecure(&record, sizeof(record));
}

void PlatformRequest (const wchar_t * accountName, const wchar_t * password) {
    ASSERT(accountName);
    ASSERT(password);
    u32 result = OsCredWrite(accountName, password, nullptr, nullptr) ? 0 : GC_PLATFORM_SAVE_FAILED;
    Post(GC_KIND_LOGIN_SAVED, &result, sizeof(result));
}

void PlatformRegisterLoginCallback () {
    u32 result = OsCredDelete(nullptr, nullptr) ? 0 : GC_PLATFORM_DELETE_FAILED;
    Post(GC_KIND_LOGIN_FORGOTTEN, &result, sizeof(result));
}
