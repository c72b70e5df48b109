// GuCliEvent: the own guild's events, in arrival order and by event index.
#include "Game/Guild/GuildCliInt.h"

#include <new>

static void EventDelete (GuildEvent * event) {
    event->~GuildEvent();
    MemFree(event);
}

void GuildCliEventsClear (GuildCliContext * context) {
    for (GuildEvent * event : context->m_events)
        EventDelete(event);
    context->m_events.Clear();
}

void GuildCliEventsDestroy (GuildCliContext * context) {
    GuildCliEventsClear(context);
    context->m_events.Free();
}

void GuildCliOnEvent (GuildCliContext * context, u32 value, const wchar_t * text, unsigned textChars) {
    TArray<GuildEvent *> & events = context->m_events;
    if (events.Count() >= GUILD_EVENTS_MAX) {
        // The oldest gives way; the others move down one index.
        EventDelete(events[0]);
        events.DeleteOrdered(0);
        for (unsigned i = 0; i < events.Count(); ++i)
            events[i]->eventIndex = i;
    }
    GuildEvent * event = new (MemAlloc(sizeof(GuildEvent), MEM_ZERO, __FILE__, __LINE__)) GuildEvent;
    event->value = value;
    GuildCliCopyText(event->text, GUILD_TEXT_CHARS, text, textChars);
    event->eventIndex = events.Add(event);
    context->m_eventList.LinkTail(event);
    const GuildEventRecord record = { event };
    GuildCliBroadcast(GUILD_MSG_EVENT, &record);
}
