// FriendSeam: the event engine's handler table and the game-client API's friend requests for the friend list's fuzz targets: handlers are kept for the targets to call, requests go nowhere.
#include "FriendSeam.h"

#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcAuthCmd.h"

#include <string.h>
#include <vector>

static EventHandlerProc s_handlers[EVENTS];

void EventSetHandler (unsigned id, EventHandlerProc handler, int) {
    if (id < EVENTS)
        s_handlers[id] = handler;
}

void EventRemoveHandler (unsigned id, EventHandlerProc handler) {
    if (id < EVENTS && s_handlers[id] == handler)
        s_handlers[id] = nullptr;
}

EventHandlerProc FuzzEventHandler (unsigned id) {
    return id < EVENTS ? s_handlers[id] : nullptr;
}

void FuzzEventPost (u32 code, const void * data, unsigned bytes) {
    EventHandlerProc handler = FuzzEventHandler(EVENT_POST);
    if (!handler)
        return;
    // The payload in a block of its exact size, so that a read past it is seen.
    std::vector<u8>  payload(sizeof(EventPostHeader) + bytes);
    EventPostHeader header = { code, 0, bytes };
    memcpy(payload.data(), &header, sizeof(header));
    if (bytes)
        memcpy(payload.data() + sizeof(header), data, bytes);
    u32       stop = 0;
    EventInfo info = { EVENT_MODE_LIVE, EVENT_POST, (u32)payload.size(), &stop, nullptr };
    handler(&info, payload.data());
}

void NetGameClientFriendAdd (const wchar_t characterName[], const wchar_t friendName[], u32) {
    (void)characterName;
    (void)friendName;
}

void NetGameClientFriendChange (const u8 friendId[16], const wchar_t friendName[], u32) {
    (void)friendId;
    (void)friendName;
}

void NetGameClientFriendUpdate (const u8 friendId[16], const wchar_t name[]) {
    (void)friendId;
    (void)name;
}

void NetGameClientSetFriendStatus (u32) {}
