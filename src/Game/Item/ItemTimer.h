// ItemTimer: keyed delayed calls for one owner object, run on a single timer of the agents' synchronised world.
#pragma once

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Types.h"
#include "Engine/Agent/Agent.h"

struct ItemTimer;

// What a kind of timer does with its entries. onExpire runs when an entry
// falls due (it may destroy the timer); onCancel, which may be null, when an
// entry is cancelled or its timer destroyed.
struct ItemTimerProcs {
    void (*onExpire)(ItemTimer * timer, u32 key, u32 data);
    void (*onCancel)(ItemTimer * timer, u32 key, u32 data);
};

struct ItemTimerEntry {
    u32   due;      // the synchronised world's ms
    u32   key;
    u32   data;
    TLink link;
};

// The agents' timer comes first: the world hands its address back on expiry.
// It is queued exactly while m_list holds entries, at the earliest due time.
struct ItemTimer {
    AgTimer                          timer;
    const ItemTimerProcs *           procs;
    u32                              key;          // the owner's key (an ItemId in the item client's hash)
    LIST_DECL(ItemTimerEntry, link)  m_list;       // ordered by due time, earliest first
    THashLink                        hashLink;
    u32                              assignee;     // assignment timers: the player the loot belongs to

    u32 GetValue () const { return key; }
};

ItemTimer * ItemTimerCreate (const ItemTimerProcs * procs, u32 key);
// Delay 0 expires the entry before returning and stores nothing. An entry due
// at the same time as others runs before them.
void ItemTimerAdd (ItemTimer * timer, u32 key, u32 delayMs, u32 data);
// Cancels the earliest entry of the key; nothing when there is none.
void ItemTimerCancel (ItemTimer * timer, u32 key);
// Cancels every entry in order, then frees the timer.
void ItemTimerDestroy (ItemTimer * timer);
