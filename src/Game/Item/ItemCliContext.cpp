// ItemCliContext: the item client's context in its property slot, its reset and the item agents.
#include "Game/Item/ItemCliInt.h"
#include "Game/Item/ItemCliForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AgentView.h"

#include <new>

using namespace ItemClient;

static ItemCliBroadcastProc s_broadcastForTest;

void ItemCliSetBroadcastForTest (ItemCliBroadcastProc proc) {
    s_broadcastForTest = proc;
}

void ItemCliBroadcast (u32 msgId, const u32 * words, unsigned count) {
    if (s_broadcastForTest)
        s_broadcastForTest(msgId, words, count);
    FrameBroadcast(msgId, (void *)words, nullptr);
}

//============================================================================
// Item agents
//============================================================================
struct ItemAgentRecord {
    AgentId agent;
    ItemId  itemId;
};

static void ItemCliAgentEvent (const AgentNotify * notify) {
    ItemAgentRecord * record = (ItemAgentRecord *)notify->targetUser;
    switch (notify->code) {
        case NOTIFY_CREATE: {
            // The item id is the server's creation word.
            CItem * item = ItemCliItemFind(record->itemId);
            if (!item) {
                LogPrint(LOG_ERROR, "ItemCliAgentEvent (agent %u): item %u is not known", record->agent,
                         record->itemId);
                return;
            }
            item->agent = record->agent;
            AvItemCreate(record->agent, record->itemId);
            if (item->IsAssigned()) {
                ItemTimer * timer = ItemCliTimerFind(record->itemId);
                ASSERT_TEXT(timer, "ptr");
                AvItemSetAssigned(record->agent, timer->assignee);
            }
            break;
        }
        case NOTIFY_DESTROY: {
            if (CItem * item = ItemCliItemFind(record->itemId)) {
                if (item->agent == record->agent)
                    item->agent = 0;
            }
            AvItemDestroy(record->agent);
            MemFree(record);
            break;
        }
        default:
            break;
    }
}

static void ItemCliAgentCreate (AgentId agent, u32 creationWord, u32 serverData, AgentNotifyProc * notifyProc,
                                uintptr_t * userWord, float[3], u32[3]) {
    ASSERT_TEXT(!serverData, "!serverData");
    ItemAgentRecord * record = (ItemAgentRecord *)MEM_ALLOCZ(sizeof(ItemAgentRecord));
    record->agent            = agent;
    record->itemId           = creationWord;
    *notifyProc              = ItemCliAgentEvent;
    *userWord                = (uintptr_t)record;
}

void ItemCliAgentRegister () {
    // A context without engine agents has no items on the ground.
    if (PropGet(PROP_SLOT_AGENT))
        AgentRegisterDef(VD_AGENTDEF_ITEM, ItemCliAgentCreate);
}

ItemId ItemCliAgentGetItemId (AgentId agent) {
    AgentDefId def  = 0;
    uintptr_t  user = 0;
    int result      = AgentGetInfo(agent, &def, &user);
    ASSERT_TEXT(result, "result");
    ASSERT_TEXT(def == VD_AGENTDEF_ITEM, "def == VD_AGENTDEF_ITEM");
    ItemAgentRecord * record = (ItemAgentRecord *)user;
    ASSERT_TEXT(record, "ptr");
    return record->itemId;
}

//============================================================================
// The context
//============================================================================
static void ItemCliContextClear (ItemCliContext * context) {
    ItemInventoryDestroyAll();
    ItemCliBagReleaseAll();
    for (unsigned id = 0; id < context->m_itemArray.Count(); ++id) {
        if (context->m_itemArray[id])
            ItemCliItemDestroy(id);
    }
    context->m_itemArray.Free();
    // Every item is gone, and every assignment with it; what is left has no owner.
    while (ItemTimer * timer = context->timers.Head()) {
        context->timers.HashRemove(timer);
        ItemTimerDestroy(timer);
    }
    ItemCliFileTableClear(&context->fileTable);
    ItemCliMarketClear();
}

static void * ItemCliContextCreate () {
    ItemCliContext * context = new (MEM_ALLOCZ(sizeof(ItemCliContext))) ItemCliContext;
    context->timers.HashSetSlotCount(8);
    context->inventoryTable.HashSetSlotCount(8);
    PoolInit(&context->bagPool);
    PoolInit(&context->itemPool);
    ItemCliFileTableInit(&context->fileTable);
    ItemNameBuilderInit(&context->nameBuilder);
    ItemCliAgentRegister();
    return context;
}

static void ItemCliContextDestroy (void * object) {
    ItemCliContext * context = (ItemCliContext *)object;
    ASSERT(context);
    // The clearing reads the context through its slot.
    ASSERT(ItemCliGetContext() == context);
    ItemCliContextClear(context);
    ItemCliFileTableDestroy(&context->fileTable);
    ItemCliBookTableDestroy();
    context->m_bagArray.Free();
    context->freeBagIndices.Free();
    PoolFreeAll(&context->bagPool);
    PoolFreeAll(&context->itemPool);
    ItemNameBuilderDestroy(&context->nameBuilder);
    context->~ItemCliContext();
    MemFree(context);
    // The agents' slot goes after this one: item agents it still ends find no items.
    PropSet(PROP_SLOT_ITEM, nullptr);
}

void ItemCliReset () {
    ItemCliContext * context = ItemCliGetContext();
    ASSERT(context);
    ItemCliContextClear(context);
}

void ItemCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_ITEM, ItemCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_ITEM, ItemCliContextDestroy);
}

ItemCliContext * ItemCliGetContext () {
    return (ItemCliContext *)PropGet(PROP_SLOT_ITEM);
}
