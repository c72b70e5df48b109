// Win32GcSteamApi: the store client's library as this client binds it: its file, entries, interfaces, slot orders and records.
// The library is bound at run time by these names alone. Slot orders and the
// record layouts past the sizes the store fixes are this client's own
// choice; the tests' stand-in library is built from this header too, so the
// two cannot drift apart.
#pragma once

#include <stdint.h>

#define STEAM_API_FILE_NAME L"steam_api.dll"

// Interface versions the client asks for, and the list handed to the
// initialisation entry: each name ends with a zero byte, the list with an
// empty name.
#define STEAM_USER_VERSION     "SteamUser023"
#define STEAM_FRIENDS_VERSION  "SteamFriends017"
#define STEAM_UTILS_VERSION    "SteamUtils010"
#define STEAM_INTERFACE_VERSIONS STEAM_USER_VERSION "\0" STEAM_FRIENDS_VERSION "\0" STEAM_UTILS_VERSION "\0"

// Entry names.
#define STEAM_ENTRY_INIT               "SteamInternal_SteamAPI_Init"
#define STEAM_ENTRY_CONTEXT_INIT       "SteamInternal_ContextInit"
#define STEAM_ENTRY_FIND_INTERFACE     "SteamInternal_FindOrCreateUserInterface"
#define STEAM_ENTRY_GET_USER           "SteamAPI_GetHSteamUser"
#define STEAM_ENTRY_REGISTER_CALLBACK  "SteamAPI_RegisterCallback"
#define STEAM_ENTRY_UNREGISTER_CALLBACK "SteamAPI_UnregisterCallback"
#define STEAM_ENTRY_RUN_CALLBACKS      "SteamAPI_RunCallbacks"
#define STEAM_ENTRY_SHUTDOWN           "SteamAPI_Shutdown"

typedef int32_t  SteamUserHandle;   // 0 = none
typedef uint32_t SteamTicketHandle; // 0 = refused

// What the initialisation entry answers.
enum {
    STEAM_INIT_OK             = 0,
    STEAM_INIT_NO_CLIENT      = 1,  // the store client is not running
    STEAM_INIT_VERSION_REFUSED = 2, // an interface version is not offered
};
#define STEAM_INIT_ERROR_CHARS 1024

// Callback ids and the records they deliver.
enum {
    STEAM_CALLBACK_WEB_TICKET        = 168,
    STEAM_CALLBACK_KEYBOARD_DISMISSED = 738,
};
enum {
    STEAM_RESULT_OK = 1,
};
#define STEAM_TICKET_MAX_BYTES 2560
struct SteamWebTicketRecord {
    SteamTicketHandle ticket;
    int32_t           result;       // STEAM_RESULT_OK, or a failure
    int32_t           bytes;        // of data; 0 on failure
    uint8_t           data[STEAM_TICKET_MAX_BYTES];
};
static_assert(sizeof(SteamWebTicketRecord) == 2572, "the web ticket answer is 2,572 bytes");
struct SteamKeyboardDismissedRecord {
    uint32_t reserved;
};

// A callback object: the library calls Run with the record of the id it was
// registered for, on the thread that runs the callbacks.
class SteamCallbackBase {
public:
    virtual void Run (void * record)  = 0;
    virtual int  RecordBytes () const = 0;
};

// The interfaces, in slot order.
class ISteamUser {
public:
    virtual uint64_t          GetSteamId ()                               = 0;
    // The answer comes as STEAM_CALLBACK_WEB_TICKET; 0 when refused at once.
    virtual SteamTicketHandle GetAuthTicketForWebApi (const char * identity) = 0;
    virtual void              CancelAuthTicket (SteamTicketHandle ticket)   = 0;
};
class ISteamFriends {
public:
    virtual const char * GetPersonaName () = 0;
};
class ISteamUtils {
public:
    virtual uint32_t GetAppId ()                 = 0;
    virtual bool     IsOverlayEnabled ()         = 0;
    virtual bool     IsSteamRunningOnSteamDeck () = 0;
    virtual bool     ShowFloatingGamepadTextInput (int mode, int left, int top, int width, int height) = 0;
    virtual bool     DismissFloatingGamepadTextInput () = 0;
};

// The interfaces of one initialisation of the library. ContextInit calls
// fill once after each initialisation, then hands back the same context.
struct SteamContextInitData {
    void (*fill)(void * context);
    uintptr_t counter;  // the initialisation the context was filled for
    void *    context;
};

// Entry signatures.
typedef int               (*SteamInitProc)(const char * versions, char errorText[STEAM_INIT_ERROR_CHARS]);
typedef void *            (*SteamContextInitProc)(SteamContextInitData * data);
typedef void *            (*SteamFindInterfaceProc)(SteamUserHandle user, const char * version);
typedef SteamUserHandle   (*SteamGetUserProc)();
typedef void              (*SteamRegisterCallbackProc)(SteamCallbackBase * callback, int callbackId);
typedef void              (*SteamUnregisterCallbackProc)(SteamCallbackBase * callback);
typedef void              (*SteamRunCallbacksProc)();
typedef void              (*SteamShutdownProc)();

//============================================================================
// The tests' stand-in library. Not part of the store's library: its
// initialisation reads these variables, and its control entry lets a test
// answer and watch the client.
//============================================================================
#define STEAM_STANDIN_ENV_ID          L"VD_STANDIN_STEAM_ID"      // the 64-bit id in decimal
#define STEAM_STANDIN_ENV_INIT_FAILS  L"VD_STANDIN_STEAM_INIT_FAILS" // "1": the store client is not running
#define STEAM_STANDIN_ENV_NO_OVERLAY  L"VD_STANDIN_STEAM_NO_OVERLAY" // "1": the overlay is off
#define STEAM_STANDIN_PERSONA         "Stand-In Player"
#define STEAM_STANDIN_APP_ID          7010u
// The ticket it answers with until a test sets another, as the client writes it.
#define STEAM_STANDIN_TICKET_BYTES    { 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef }
#define STEAM_STANDIN_TICKET_TEXT     "0123456789abcdef"
#define STEAM_STANDIN_ENTRY_CONTROL   "SteamStandInControl"

struct SteamStandIn {
    // Steering.
    int32_t  refuseTickets;     // ticket requests answer 0 at once
    int32_t  ticketResult;      // the result of the answers to come (STEAM_RESULT_OK at start)
    uint32_t ticketBytes;       // the ticket of the answers to come
    uint8_t  ticket[STEAM_TICKET_MAX_BYTES];
    int32_t  steamDeck;
    int32_t  keyboardAnswer;    // what showing the keyboard answers (1 at start)
    // What the client did.
    int32_t  initCalls;
    int32_t  shutdownCalls;
    int32_t  registeredCallbacks;
    char     lastIdentity[64];
    uint32_t ticketsIssued;
    uint32_t cancelled[16];     // the handles cancelled, in order
    uint32_t cancelCount;
    int32_t  keyboardShown;
    int32_t  keyboardMode, keyboardLeft, keyboardTop, keyboardWidth, keyboardHeight;
    int32_t  dismissCalls;
    // The player closing the floating keyboard: its callback comes with the
    // next run of the callbacks.
    void (*closeKeyboard)();
};
typedef SteamStandIn * (*SteamStandInControlProc)();
