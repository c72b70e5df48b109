// ItemTimer: keyed delayed calls for one owner object, run on a single timer of the agents' synchronised world.
#include "Game/Item/ItemTimer.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <new>

static void EntryFree (ItemTimerEntry * entry) {
    entry->~ItemTimerEntry();
    MemFree(entry);
}

// Keeps the agents' timer at the earliest entry, or out of the queue when none is left.
static void Reschedule (ItemTimer * timer) {
    if (ItemTimerEntry * first = timer->m_list.Head())
        AgTimerSchedule(&timer->timer, first->due);
    else if (timer->timer.queue)
        AgTimerQueueRemove(timer->timer.queue, timer->timer.heapIndex);
}

static void OnDue (AgTimer * agTimer) {
    ItemTimer *      timer = (ItemTimer *)agTimer;
    ItemTimerEntry * entry = timer->m_list.Head();
    ASSERT_TEXT(entry, "node");
    timer->m_list.Unlink(entry);
    Reschedule(timer);
    // The handler may destroy the timer: nothing of it is touched afterwards.
    u32 key  = entry->key;
    u32 data = entry->data;
    EntryFree(entry);
    timer->procs->onExpire(timer, key, data);
}

ItemTimer * ItemTimerCreate (const ItemTimerProcs * procs, u32 key) {
    ASSERT(procs && procs->onExpire);
    ItemTimer * timer     = new (MEM_ALLOCZ(sizeof(ItemTimer))) ItemTimer;
    timer->timer.onTimer  = OnDue;
    timer->procs          = procs;
    timer->key            = key;
    return timer;
}

void ItemTimerAdd (ItemTimer * timer, u32 key, u32 delayMs, u32 data) {
    ASSERT(timer);
    if (!delayMs) {
        timer->procs->onExpire(timer, key, data);
        return;
    }
    ItemTimerEntry * entry = new (MEM_ALLOCZ(sizeof(ItemTimerEntry))) ItemTimerEntry;
    entry->due             = delayMs + AgentGetTime();
    entry->key             = key;
    entry->data            = data;
    // Due times compare by signed difference: the world's clock may wrap.
    ItemTimerEntry * before = timer->m_list.Head();
    while (before && (int)(before->due - entry->due) < 0)
        before = timer->m_list.Next(before);
    timer->m_list.Link(entry, LIST_LINK_BEFORE, before);
    if (timer->m_list.Head() == entry)
        AgTimerSchedule(&timer->timer, entry->due);
}

void ItemTimerCancel (ItemTimer * timer, u32 key) {
    ASSERT(timer);
    ItemTimerEntry * entry = timer->m_list.Head();
    while (entry && entry->key != key)
        entry = timer->m_list.Next(entry);
    if (!entry)
        return;
    bool wasFirst = entry == timer->m_list.Head();
    timer->m_list.Unlink(entry);
    if (wasFirst)
        Reschedule(timer);
    if (timer->procs->onCancel)
        timer->procs->onCancel(timer, entry->key, entry->data);
    EntryFree(entry);
}

void ItemTimerDestroy (ItemTimer * timer) {
    if (!timer)
        return;
    while (ItemTimerEntry * entry = timer->m_list.Head()) {
        timer->m_list.Unlink(entry);
        if (timer->procs->onCancel)
            timer->procs->onCancel(timer, entry->key, entry->data);
        EntryFree(entry);
    }
    ASSERT_TEXT(!timer->m_list.Head(), "!m_list.Head()");
    AgTimerDestroy(&timer->timer);
    timer->~ItemTimer();
    MemFree(timer);
}
