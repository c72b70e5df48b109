// SteamApiStandIn: the tests' own stand-in for the store client's library, answering the client as the shared header describes.
// A test artifact, never shipped. It runs in the client's process: the
// callbacks it delivers run on the thread that calls the run entry, as the
// store's own do.
#include "Game/Net/Cli/Win32/Win32GcSteamApi.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#define STANDIN_EXPORT extern "C" __declspec(dllexport)

static SteamStandIn s_control;
static bool         s_initialised;
static uintptr_t    s_initCount;
static uint64_t     s_steamId;
static bool         s_overlay;

struct StandInCallback {
    SteamCallbackBase * callback;
    int                 id;
};
static StandInCallback s_callbacks[16];

// Answers waiting for the next run of the callbacks, in order.
struct StandInPending {
    int                  id;
    SteamWebTicketRecord ticket;
};
static StandInPending s_pending[16];
static unsigned       s_pendingCount;

static void Queue (int id, const void * record, unsigned bytes) {
    if (s_pendingCount >= sizeof(s_pending) / sizeof(s_pending[0]))
        return;
    StandInPending * pending = &s_pending[s_pendingCount++];
    memset(pending, 0, sizeof(*pending));
    pending->id = id;
    memcpy(&pending->ticket, record, bytes);
}

static void CloseKeyboard () {
    SteamKeyboardDismissedRecord record = {};
    s_control.keyboardShown             = 0;
    Queue(STEAM_CALLBACK_KEYBOARD_DISMISSED, &record, sizeof(record));
}

static bool EnvFlag (const wchar_t * name) {
    wchar_t value[8];
    DWORD   chars = GetEnvironmentVariableW(name, value, 8);
    return chars && chars < 8 && value[0] == L'1';
}

class StandInUser : public ISteamUser {
public:
    uint64_t GetSteamId () override { return s_steamId; }
    SteamTicketHandle GetAuthTicketForWebApi (const char * identity) override {
        lstrcpynA(s_control.lastIdentity, identity ? identity : "", sizeof(s_control.lastIdentity));
        if (s_control.refuseTickets)
            return 0;
        SteamWebTicketRecord record = {};
        record.ticket               = ++s_control.ticketsIssued;
        record.result               = s_control.ticketResult;
        if (record.result == STEAM_RESULT_OK) {
            record.bytes = (int32_t)(s_control.ticketBytes < STEAM_TICKET_MAX_BYTES ? s_control.ticketBytes
                                                                                    : STEAM_TICKET_MAX_BYTES);
            memcpy(record.data, s_control.ticket, (size_t)record.bytes);
        }
        // Every request is answered, a cancelled one too: the store gives
        // no promise that a cancel overtakes the answer.
        Queue(STEAM_CALLBACK_WEB_TICKET, &record, sizeof(record));
        return record.ticket;
    }
    void CancelAuthTicket (SteamTicketHandle ticket) override {
        if (s_control.cancelCount < sizeof(s_control.cancelled) / sizeof(s_control.cancelled[0]))
            s_control.cancelled[s_control.cancelCount++] = ticket;
    }
};

class StandInFriends : public ISteamFriends {
public:
    const char * GetPersonaName () override { return STEAM_STANDIN_PERSONA; }
};

class StandInUtils : public ISteamUtils {
public:
    uint32_t GetAppId () override { return STEAM_STANDIN_APP_ID; }
    bool     IsOverlayEnabled () override { return s_overlay; }
    bool     IsSteamRunningOnSteamDeck () override { return s_control.steamDeck != 0; }
    bool     ShowFloatingGamepadTextInput (int mode, int left, int top, int width, int height) override {
        s_control.keyboardMode   = mode;
        s_control.keyboardLeft   = left;
        s_control.keyboardTop    = top;
        s_control.keyboardWidth  = width;
        s_control.keyboardHeight = height;
        s_control.keyboardShown  = s_control.keyboardAnswer;
        return s_control.keyboardAnswer != 0;
    }
    bool DismissFloatingGamepadTextInput () override {
        ++s_control.dismissCalls;
        s_control.keyboardShown = 0;
        return true;
    }
};

static StandInUser    s_user;
static StandInFriends s_friends;
static StandInUtils   s_utils;

static void ResetControl () {
    memset(&s_control, 0, sizeof(s_control));
    s_control.ticketResult   = STEAM_RESULT_OK;
    s_control.keyboardAnswer = 1;
    s_control.closeKeyboard  = CloseKeyboard;
    static const uint8_t ticket[] = STEAM_STANDIN_TICKET_BYTES;
    s_control.ticketBytes         = sizeof(ticket);
    memcpy(s_control.ticket, ticket, sizeof(ticket));
}

STANDIN_EXPORT SteamStandIn * SteamStandInControl () {
    return &s_control;
}

STANDIN_EXPORT int SteamInternal_SteamAPI_Init (const char * versions, char errorText[STEAM_INIT_ERROR_CHARS]) {
    if (errorText)
        errorText[0] = 0;
    int calls = s_control.initCalls;
    ResetControl();
    s_control.initCalls = calls + 1;
    if (EnvFlag(STEAM_STANDIN_ENV_INIT_FAILS)) {
        if (errorText)
            lstrcpynA(errorText, "no store client", STEAM_INIT_ERROR_CHARS);
        return STEAM_INIT_NO_CLIENT;
    }
    // Each version the client names must be one this library offers.
    for (const char * name = versions; name && *name; name += strlen(name) + 1) {
        if (strcmp(name, STEAM_USER_VERSION) && strcmp(name, STEAM_FRIENDS_VERSION) && strcmp(name, STEAM_UTILS_VERSION)) {
            if (errorText)
                lstrcpynA(errorText, name, STEAM_INIT_ERROR_CHARS);
            return STEAM_INIT_VERSION_REFUSED;
        }
    }
    wchar_t id[32] = {};
    DWORD   chars  = GetEnvironmentVariableW(STEAM_STANDIN_ENV_ID, id, 32);
    // An individual account of the public universe unless a test names one.
    s_steamId      = chars && chars < 32 ? _wcstoui64(id, nullptr, 10) : 0x0110000100000001ull;
    s_overlay      = !EnvFlag(STEAM_STANDIN_ENV_NO_OVERLAY);
    s_initialised  = true;
    s_pendingCount = 0;
    ++s_initCount;
    return STEAM_INIT_OK;
}

STANDIN_EXPORT void * SteamInternal_ContextInit (SteamContextInitData * data) {
    if (data->counter != s_initCount) {
        data->fill(&data->context);
        data->counter = s_initCount;
    }
    return &data->context;
}

STANDIN_EXPORT SteamUserHandle SteamAPI_GetHSteamUser () {
    return s_initialised ? 1 : 0;
}

STANDIN_EXPORT void * SteamInternal_FindOrCreateUserInterface (SteamUserHandle user, const char * version) {
    if (!s_initialised || user != 1 || !version)
        return nullptr;
    if (!strcmp(version, STEAM_USER_VERSION))
        return static_cast<ISteamUser *>(&s_user);
    if (!strcmp(version, STEAM_FRIENDS_VERSION))
        return static_cast<ISteamFriends *>(&s_friends);
    if (!strcmp(version, STEAM_UTILS_VERSION))
        return static_cast<ISteamUtils *>(&s_utils);
    return nullptr;
}

STANDIN_EXPORT void SteamAPI_RegisterCallback (SteamCallbackBase * callback, int callbackId) {
    for (StandInCallback & slot : s_callbacks) {
        if (!slot.callback) {
            slot.callback = callback;
            slot.id       = callbackId;
            ++s_control.registeredCallbacks;
            return;
        }
    }
}

STANDIN_EXPORT void SteamAPI_UnregisterCallback (SteamCallbackBase * callback) {
    for (StandInCallback & slot : s_callbacks) {
        if (slot.callback == callback) {
            slot.callback = nullptr;
            --s_control.registeredCallbacks;
        }
    }
}

STANDIN_EXPORT void SteamAPI_RunCallbacks () {
    // Answers queued by the callbacks themselves wait for the next run.
    StandInPending pending[sizeof(s_pending) / sizeof(s_pending[0])];
    unsigned       count = s_pendingCount;
    memcpy(pending, s_pending, count * sizeof(pending[0]));
    s_pendingCount = 0;
    for (unsigned i = 0; i < count; ++i) {
        for (StandInCallback & slot : s_callbacks) {
            if (slot.callback && slot.id == pending[i].id)
                slot.callback->Run(&pending[i].ticket);
        }
    }
}

STANDIN_EXPORT void SteamAPI_Shutdown () {
    ++s_control.shutdownCalls;
    s_initialised  = false;
    s_pendingCount = 0;
}
