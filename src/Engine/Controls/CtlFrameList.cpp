// CtlFrameList: the frame list, whose items are its child frames named by child code: kept in child order or sorted
// by the caller's handler, stacked from the top or laid out by the caller; and the selection layer above it.
#include "Engine/Controls/Ctl.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <math.h>
#include <new>
#include <stdint.h>

// A layout change of an item re-measures the list and re-arranges its items.
#define CTL_FRAME_LIST_ITEM_STYLE  (FRAME_STYLE_REARRANGE_PARENT | FRAME_STYLE_REMEASURE_PARENT)
#define CTL_FRAME_LIST_ITEMS_CHUNK 64
#define CTL_FRAME_LIST_ITEMS_FIRST 50

struct CtlFrameListInstance {
    FrameId                 frameId;
    CtlFrameListArrangeProc arrangeProc;
    CtlFrameListMeasureProc measureProc;
    CtlFrameListSortHandler m_sortHandler;
};

struct CtlFrameListSelInstance {
    FrameId frameId;
    u32     hasSelection;
    i32     selectedCode;
};

static CtlFrameListInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlFrameListInstance *)*hdr->param;
}

static CtlFrameListSelInstance * SelInstance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlFrameListSelInstance *)*hdr->param;
}

static i32 CodeOf (const void * data) {
    return (i32)(intptr_t)data;
}

static FrameId Item (FrameId list, i32 childCode) {
    FrameId item = FrameGetChild(list, childCode);
    ASSERT_TEXT(item, "itemFrameId");
    return item;
}

static FrameId Next (FrameId list, FrameId item) {
    return FrameGetRelative(list, FRAME_REL_NEXT_CHILD, item);
}

static FrameId Prev (FrameId list, FrameId item) {
    return FrameGetRelative(list, FRAME_REL_PREV_CHILD, item);
}

static FrameId First (FrameId list) {
    return FrameGetRelative(list, FRAME_REL_FIRST_CHILD, 0);
}

static FrameId Last (FrameId list) {
    return FrameGetRelative(list, FRAME_REL_LAST_CHILD, 0);
}

//============================================================================
// Items in play, layout and measure
//============================================================================
static void CtlFrameListCollectItems (FrameId list, TArray<FrameId> * items) {
    const bool all = FrameTestStyles(list, CTL_FRAME_LIST_STYLE_LAYOUT_HIDDEN) != 0;
    items->Resize(CTL_FRAME_LIST_ITEMS_FIRST, 0);
    for (FrameId item = First(list); item; item = Next(list, item)) {
        if (all || FrameIsShown(item))
            items->Add(item);
    }
}

// Stacks the items from the top, each as wide as the list and as high as it asks to be.
static void Arrange (CtlFrameListInstance * inst, float width, float height) {
    FrameId         list = inst->frameId;
    TArray<FrameId> items(CTL_FRAME_LIST_ITEMS_CHUNK);
    CtlFrameListCollectItems(list, &items);
    if (inst->arrangeProc) {
        inst->arrangeProc(items, Vec2 { width, height });
        return;
    }
    float y = height;
    for (FrameId item : items) {
        Vec2 size = { 0, 0 };
        FrameMeasure(item, Vec2 { width, 0 }, &size);
        if (!FrameIsValid(list))
            return;
        if (!FrameIsValid(item))
            continue;
        y -= size.y;
        FrameSetRect(item, Vec2 { 0, y }, Vec2 { width, size.y });
    }
}

static void Measure (CtlFrameListInstance * inst, u32 style, const FrameMeasureData * measure) {
    FrameId         list = inst->frameId;
    TArray<FrameId> items(CTL_FRAME_LIST_ITEMS_CHUNK);
    CtlFrameListCollectItems(list, &items);
    if (inst->measureProc) {
        inst->measureProc(items, measure);
        return;
    }
    Vec2 total = { 0, 0 };
    for (FrameId item : items) {
        Vec2 size = { 0, 0 };
        FrameMeasure(item, Vec2 { measure->availWidth, 0 }, &size);
        if (!FrameIsValid(list))
            return;
        total.x = fmaxf(total.x, size.x);
        total.y += size.y;
    }
    if (!(style & CTL_FRAME_LIST_STYLE_NATURAL_WIDTH))
        total.x = measure->availWidth;
    measure->size[0] = total.x;
    measure->size[1] = total.y;
}

//============================================================================
// Sorting: items move within the child order; the handler says whether its
// first item must come after its second
//============================================================================
// Moves the item over its neighbours that must come before it (or after it); equals keep their place around it.
static void CtlFrameListPlaceItem (CtlFrameListInstance * inst, FrameId item) {
    FrameId                 list  = inst->frameId;
    CtlFrameListSortHandler after = inst->m_sortHandler;
    FrameId                 next  = Next(list, item);
    if (next && after(item, next)) {
        FrameId last = next;
        for (FrameId walk = Next(list, last); walk && after(item, walk); walk = Next(list, walk))
            last = walk;
        FrameReorder(item, FRAME_PLACE_AFTER, last);
        FrameInvalidateLayout(list);
        return;
    }
    FrameId prev = Prev(list, item);
    if (prev && after(prev, item)) {
        FrameId first = prev;
        for (FrameId walk = Prev(list, first); walk && after(walk, item); walk = Prev(list, walk))
            first = walk;
        FrameReorder(item, FRAME_PLACE_BEFORE, first);
        FrameInvalidateLayout(list);
    }
}

// A new item goes to the front when it need not come after the first item, to the end when the last need not
// come after it, else to its place among the others.
static void InsertSorted (CtlFrameListInstance * inst, FrameId item) {
    FrameId                 list  = inst->frameId;
    CtlFrameListSortHandler after = inst->m_sortHandler;
    FrameId                 first = First(list);
    if (first != item && !after(item, first)) {
        FrameReorder(item, FRAME_PLACE_AFTER, 0);
        FrameInvalidateLayout(list);
        return;
    }
    FrameId last = Last(list);
    if (last != item && !after(last, item)) {
        FrameReorder(item, FRAME_PLACE_BEFORE, 0);
        FrameInvalidateLayout(list);
        return;
    }
    CtlFrameListPlaceItem(inst, item);
}

// Selectable texts compare by their texts alone, and a text cannot change while the list sorts: each item's text
// is fetched once, instead of both texts again for every comparison. The comparisons answer as the handler would.
struct CtlFrameListTextKeys {
    TArray<wchar_t> texts { 1024 };     // every item's text with its terminator, in the items' first order
    TArray<u32>     starts { CTL_FRAME_LIST_ITEMS_CHUNK };
};

static void FetchTextKeys (const TArray<FrameId> & order, CtlFrameListTextKeys * keys) {
    TArray<wchar_t> text(128);
    keys->starts.Resize(order.Count(), 0);
    for (FrameId item : order) {
        CtlTextSelectableGetText(item, &text);
        keys->starts.Add(keys->texts.Append(text));
    }
}

// A stable bottom-up merge sort of item indexes: runs of width 1, 2, 4 ... merged pairwise, an item of the second
// run going before the first run's item it must not follow (`moved` is told so); returns the sorted indexes.
template <class After, class Moved>
static const u32 * MergeSortIndexes (unsigned count, TArray<u32> * runs, TArray<u32> * merged, After after,
                                     Moved moved) {
    runs->SetCount(count);
    merged->SetCount(count);
    u32 * from = runs->Data();
    u32 * to   = merged->Data();
    for (unsigned i = 0; i < count; ++i)
        from[i] = i;
    // The last pass merges one pair that spans every item; a run left without a partner waits for a later pass.
    for (u64 width = 1; width < count; width *= 2) {
        for (u64 lo = 0; lo < count; lo += 2 * width) {
            const u64 mid = lo + width < count ? lo + width : count;
            const u64 hi  = mid + width < count ? mid + width : count;
            u64       c = lo, d = mid, k = lo;
            while (c < mid && d < hi) {
                if (after(from[c], from[d])) {
                    moved(from[d], from[c]);
                    to[k++] = from[d++];
                }
                else {
                    to[k++] = from[c++];
                }
            }
            while (c < mid)
                to[k++] = from[c++];
            while (d < hi)
                to[k++] = from[d++];
        }
        u32 * done = to;
        to         = from;
        from       = done;
    }
    return from;
}

// Sorting moves frames within the child order. With a handler of its own, every move is made as the merge finds it,
// so that the handler sees the items where the sort has put them so far. Texts need no handler: the frames go to
// their sorted places once the merge is done, the items already in place staying where they are.
static void CtlFrameListSortItems (CtlFrameListInstance * inst) {
    FrameId                 list  = inst->frameId;
    CtlFrameListSortHandler after = inst->m_sortHandler;
    TArray<FrameId>         order(CTL_FRAME_LIST_ITEMS_CHUNK);
    for (FrameId item = First(list); item; item = Next(list, item))
        order.Add(item);
    const unsigned  count = order.Count();
    const FrameId * items = order.Data();
    TArray<u32>     runs(CTL_FRAME_LIST_ITEMS_CHUNK);
    TArray<u32>     merged(CTL_FRAME_LIST_ITEMS_CHUNK);
    bool            moved = false;
    if (after != CtlTextSelectableCompareFrames) {
        MergeSortIndexes(
            count, &runs, &merged, [items, after] (u32 first, u32 second) { return after(items[first], items[second]); },
            [items, &moved] (u32 item, u32 before) {
                FrameReorder(items[item], FRAME_PLACE_BEFORE, items[before]);
                moved = true;
            });
    }
    else {
        CtlFrameListTextKeys keys;
        FetchTextKeys(order, &keys);
        const wchar_t * texts  = keys.texts.Data();
        const u32 *     starts = keys.starts.Data();
        const u32 *     sorted = MergeSortIndexes(
            count, &runs, &merged,
            [texts, starts] (u32 first, u32 second) {
                return CtlTextSelectableCompare(texts + starts[first], texts + starts[second]) > 0;
            },
            [&moved] (u32, u32) { moved = true; });
        // Every item before the first unplaced one of the first order is in place; an item that is that one is
        // already behind them, any other moves there.
        TArray<u8> placed(CTL_FRAME_LIST_ITEMS_CHUNK);
        placed.Resize(count, 0);
        placed.GrowZeroed(count);
        u32 unplaced = 0;
        for (unsigned i = 0; moved && i < count; ++i) {
            const u32 item = sorted[i];
            if (item != unplaced)
                FrameReorder(items[item], FRAME_PLACE_AFTER, i ? items[sorted[i - 1]] : 0);
            placed[item] = 1;
            while (unplaced < count && placed[unplaced])
                ++unplaced;
        }
    }
    if (moved)
        FrameInvalidateLayout(list);
}

//============================================================================
// Messages of the list
//============================================================================
static void Related (FrameId list, const CtlFrameListRelated * msg, bool shownOnly) {
    ASSERT(msg);
    FrameId found = 0;
    switch (msg->relation) {
        case CTL_FRAME_LIST_REL_NEXT:
        case CTL_FRAME_LIST_REL_PREV: {
            FrameId sibling = FrameGetChild(list, msg->childCode);
            ASSERT_TEXT(sibling, "siblingFrameId");
            const bool forward = msg->relation == CTL_FRAME_LIST_REL_NEXT;
            found              = forward ? Next(list, sibling) : Prev(list, sibling);
            while (shownOnly && found && !FrameIsShown(found))
                found = forward ? Next(list, found) : Prev(list, found);
            break;
        }
        case CTL_FRAME_LIST_REL_FIRST:
            found = First(list);
            while (shownOnly && found && !FrameIsShown(found))
                found = Next(list, found);
            break;
        case CTL_FRAME_LIST_REL_LAST:
            found = Last(list);
            while (shownOnly && found && !FrameIsShown(found))
                found = Prev(list, found);
            break;
        default:
            FATAL("No valid case for switch variable 'msg.relation'");
    }
    if (msg->outFrameId)
        *msg->outFrameId = found;
    if (msg->outChildCode)
        *msg->outChildCode = found ? FrameGetChildCode(found) : 0;
}

static void Reorder (FrameId list, const CtlFrameListReorder * msg) {
    ASSERT(msg);
    FrameId item = Item(list, msg->childCode);
    switch (msg->relation) {
        case CTL_FRAME_LIST_REL_NEXT:
        case CTL_FRAME_LIST_REL_PREV: {
            FrameId sibling = FrameGetChild(list, msg->siblingCode);
            ASSERT_TEXT(sibling, "siblingFrameId");
            FrameReorder(item, msg->relation == CTL_FRAME_LIST_REL_NEXT ? FRAME_PLACE_AFTER : FRAME_PLACE_BEFORE,
                         sibling);
            break;
        }
        case CTL_FRAME_LIST_REL_FIRST:
            FrameReorder(item, FRAME_PLACE_AFTER, 0);
            break;
        case CTL_FRAME_LIST_REL_LAST:
            FrameReorder(item, FRAME_PLACE_BEFORE, 0);
            break;
        default:
            FATAL("No valid case for switch variable 'msg.relation'");
    }
    FrameInvalidateLayout(list);
}

static void ItemRect (FrameId list, i32 childCode, FrameRectF * rect) {
    ASSERT_TEXT(rect, "itemRect");
    FrameId       item = Item(list, childCode);
    FrameRectInfo info;
    FrameGetRectInfo(&info, item);
    FrameId root = list;
    while (FrameId parent = FrameGetParent(root))
        root = parent;
    Vec2 corner = { info.x, info.y };
    if (root != list)
        FrameMapPoint(list, root, Vec2 { info.x, info.y }, &corner);
    *rect = FrameRectF { corner.x, corner.y, corner.x + info.width, corner.y + info.height };
}

static void ShowItem (FrameId list, const CtlFrameListShow * msg) {
    ASSERT(msg);
    FrameId    item = Item(list, msg->childCode);
    const bool was  = FrameIsShown(item);
    FrameShow(item, msg->show != 0);
    if (!FrameIsValid(list) || FrameTestStyles(list, CTL_FRAME_LIST_STYLE_LAYOUT_HIDDEN))
        return;
    if (was != (msg->show != 0)) {
        FrameUpdateLayout(list);
        FrameInvalidateLayout(list);
    }
}

static FrameId AddItem (CtlFrameListInstance * inst, const CtlFrameListAddData * add) {
    ASSERT(add);
    FrameId list = inst->frameId;
    FrameId item =
        FrameCreate(list, add->style | CTL_FRAME_LIST_ITEM_STYLE, add->childCode, add->proc, add->createParam, nullptr);
    if (inst->m_sortHandler && FrameIsValid(list)) {
        ASSERT_TEXT(item, "itemFrameId");
        InsertSorted(inst, item);
    }
    return item;
}

i32 CtlFrameListProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!*hdr->param, "!*hdr.param");
            CtlFrameListInstance * inst = (CtlFrameListInstance *)MEM_ALLOCZ(sizeof(CtlFrameListInstance));
            inst->frameId               = id;
            *hdr->param                 = inst;
            return 0;
        }

        case FRAME_MSG_DESTROY:
            MemFree(Instance(hdr));
            *hdr->param = nullptr;
            return 0;

        case FRAME_MSG_GAMEPAD_SNAP:
            if (result) {
                if (FrameId first = First(id))
                    ((FrameGamepadSnapAnswer *)result)->frame = first;
            }
            return 0;

        case FRAME_MSG_NOTIFY: {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (record->notifyId >= FRAME_NOTIFY_EX) {
                CtlFrameListItemNotify wrapped = { record->childId, record->childCode, record->notifyId, record->data,
                                                   record->result };
                FrameNotify(id, CTL_FRAME_LIST_NOTIFY_ITEM, &wrapped, nullptr);
            }
            return 0;
        }

        case FRAME_MSG_CLIENT_RESIZED: {
            const FrameClientResizedData * resized = (const FrameClientResizedData *)data;
            Arrange(Instance(hdr), resized->width, resized->height);
            return 0;
        }

        case FRAME_MSG_MEASURE:
            Measure(Instance(hdr), hdr->style, (const FrameMeasureData *)data);
            return 0;

        case CTL_FRAME_LIST_MSG_DESTROY_ITEMS:
            FrameDestroyChildren(id);
            return 0;

        case CTL_FRAME_LIST_MSG_ADD_ITEM: {
            FrameId item = AddItem(Instance(hdr), (const CtlFrameListAddData *)data);
            if (result)
                *(FrameId *)result = item;
            return 0;
        }

        case CTL_FRAME_LIST_MSG_REMOVE_ITEM:
            FrameDestroy(Item(id, CodeOf(data)));
            return 0;

        case CTL_FRAME_LIST_MSG_GET_RELATED_ITEM:
            Related(id, (const CtlFrameListRelated *)data, false);
            return 0;

        case CTL_FRAME_LIST_MSG_FIND_ITEM:
            Related(id, (const CtlFrameListRelated *)data, true);
            return 0;

        case CTL_FRAME_LIST_MSG_GET_ITEM_FRAME:
            ASSERT_TEXT(result, "itemFrameId");
            *(FrameId *)result = FrameGetChild(id, CodeOf(data));
            return 0;

        case CTL_FRAME_LIST_MSG_GET_ITEM_RECT:
            ItemRect(id, CodeOf(data), (FrameRectF *)result);
            return 0;

        case CTL_FRAME_LIST_MSG_IS_EMPTY:
            ASSERT_TEXT(result, "isEmpty");
            *(u32 *)result = First(id) == 0;
            return 0;

        case CTL_FRAME_LIST_MSG_IS_ITEM_SHOWN:
            ASSERT_TEXT(result, "isShown");
            *(u32 *)result = FrameIsShown(Item(id, CodeOf(data)));
            return 0;

        case CTL_FRAME_LIST_MSG_REORDER_ITEM:
            Reorder(id, (const CtlFrameListReorder *)data);
            return 0;

        case CTL_FRAME_LIST_MSG_SORT_ALL: {
            CtlFrameListInstance * inst = Instance(hdr);
            if (inst->m_sortHandler)
                CtlFrameListSortItems(inst);
            return 0;
        }

        case CTL_FRAME_LIST_MSG_SORT_ITEM: {
            CtlFrameListInstance * inst = Instance(hdr);
            FrameId                item = Item(id, CodeOf(data));
            if (inst->m_sortHandler)
                CtlFrameListPlaceItem(inst, item);
            return 0;
        }

        case CTL_FRAME_LIST_MSG_SET_ARRANGE_PROC: {
            CtlFrameListInstance *  inst = Instance(hdr);
            CtlFrameListArrangeProc proc = (CtlFrameListArrangeProc)data;
            if (proc != inst->arrangeProc) {
                inst->arrangeProc = proc;
                FrameInvalidateLayout(id);
            }
            return 0;
        }

        case CTL_FRAME_LIST_MSG_SET_MEASURE_PROC: {
            CtlFrameListInstance *  inst = Instance(hdr);
            CtlFrameListMeasureProc proc = (CtlFrameListMeasureProc)data;
            if (proc != inst->measureProc) {
                inst->measureProc = proc;
                FrameUpdateLayout(id);
            }
            return 0;
        }

        case CTL_FRAME_LIST_MSG_SET_SORT_HANDLER: {
            CtlFrameListInstance *  inst    = Instance(hdr);
            CtlFrameListSortHandler handler = (CtlFrameListSortHandler)data;
            if (handler != inst->m_sortHandler) {
                inst->m_sortHandler = handler;
                if (handler)
                    CtlFrameListSortItems(inst);
            }
            return 0;
        }

        case CTL_FRAME_LIST_MSG_SHOW_ITEM:
            ShowItem(id, (const CtlFrameListShow *)data);
            return 0;
    }
    // Nothing is passed below the list.
    return 0;
}

//============================================================================
// The selection layer
//============================================================================
static void CtlFrameListSelClear (CtlFrameListSelInstance * sel) {
    if (!sel->hasSelection)
        return;
    FrameId list      = sel->frameId;
    i32     code      = sel->selectedCode;
    sel->hasSelection = 0;
    if (FrameId item = FrameGetChild(list, code)) {
        FrameSend(item, CTL_FRAME_LIST_ITEM_MSG_DESELECT, nullptr, nullptr);
        if (!FrameIsValid(list))
            return;
    }
    FrameNotify(list, CTL_FRAME_LIST_NOTIFY_UNSELECTED, (void *)(intptr_t)code, nullptr);
}

static void CtlFrameListSelSet (CtlFrameListSelInstance * sel, i32 code) {
    if (sel->hasSelection && sel->selectedCode == code)
        return;
    FrameId list = sel->frameId;
    CtlFrameListSelClear(sel);
    if (!FrameIsValid(list))
        return;
    // Checked before the selection is taken, so that a refused item leaves none.
    FrameId item = Item(list, code);
    ASSERT_TEXT(FrameIsShown(item), "FrameIsShown(itemFrameId)");
    sel->hasSelection = 1;
    sel->selectedCode = code;
    FrameSend(item, CTL_FRAME_LIST_ITEM_MSG_SELECT, nullptr, nullptr);
    if (FrameIsValid(list))
        FrameNotify(list, CTL_FRAME_LIST_NOTIFY_SELECTED, (void *)(intptr_t)code, nullptr);
}

static FrameId NearestShown (FrameId list, FrameId item, bool forward) {
    FrameId walk = forward ? Next(list, item) : Prev(list, item);
    while (walk && !FrameIsShown(walk))
        walk = forward ? Next(list, walk) : Prev(list, walk);
    return walk;
}

// The selected item is being removed or hidden.
static void CtlFrameListSelItemGone (CtlFrameListSelInstance * sel) {
    FrameId list = sel->frameId;
    FrameId item = FrameGetChild(list, sel->selectedCode);
    if (!item || !FrameTestStyles(list, CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR)) {
        CtlFrameListSelClear(sel);
        return;
    }
    FrameId heir = NearestShown(list, item, true);
    if (!heir)
        heir = NearestShown(list, item, false);
    if (heir)
        CtlFrameListSelSet(sel, FrameGetChildCode(heir));
    else
        CtlFrameListSelClear(sel);
}

static bool IsSelected (const CtlFrameListSelInstance * sel, i32 code) {
    return sel->hasSelection && sel->selectedCode == code;
}

i32 CtlFrameListSelectProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlFrameListProc;
            return 0;

        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!*hdr->param, "!*hdr.param");
            CtlFrameListSelInstance * sel = (CtlFrameListSelInstance *)MEM_ALLOCZ(sizeof(CtlFrameListSelInstance));
            sel->frameId                  = id;
            *hdr->param                   = sel;
            return 0;
        }

        case FRAME_MSG_DESTROY:
            MemFree(SelInstance(hdr));
            *hdr->param = nullptr;
            return 0;

        case FRAME_MSG_NOTIFY: {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            CtlFrameListSelInstance * sel    = SelInstance(hdr);
            if (record->notifyId == CTL_FRAME_LIST_ITEM_NOTIFY_GONE) {
                if (IsSelected(sel, record->childCode))
                    CtlFrameListSelItemGone(sel);
                return 0;
            }
            if (record->notifyId == CTL_FRAME_LIST_ITEM_NOTIFY_WANT_SELECT) {
                CtlFrameListSelSet(sel, record->childCode);
                return 0;
            }
            break;
        }

        case CTL_FRAME_LIST_MSG_DESTROY_ITEMS:
            CtlFrameListSelClear(SelInstance(hdr));
            if (!FrameIsValid(id))
                return 0;
            break;

        case CTL_FRAME_LIST_MSG_ADD_ITEM: {
            i32 answer = FrameCallNext(hdr, data, result);
            if (!FrameIsValid(id) || !FrameTestStyles(id, CTL_FRAME_LIST_STYLE_SELECT_FIRST))
                return answer;
            FrameId first = First(id);
            if (first && first == Last(id))
                CtlFrameListSelSet(SelInstance(hdr), FrameGetChildCode(first));
            return answer;
        }

        case CTL_FRAME_LIST_MSG_REMOVE_ITEM: {
            CtlFrameListSelInstance * sel = SelInstance(hdr);
            if (IsSelected(sel, CodeOf(data))) {
                CtlFrameListSelItemGone(sel);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
        }

        case CTL_FRAME_LIST_MSG_SHOW_ITEM: {
            const CtlFrameListShow *  msg = (const CtlFrameListShow *)data;
            CtlFrameListSelInstance * sel = SelInstance(hdr);
            ASSERT(msg);
            if (!msg->show && IsSelected(sel, msg->childCode)) {
                CtlFrameListSelItemGone(sel);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
        }

        case CTL_FRAME_LIST_MSG_CLEAR_SELECTION:
            CtlFrameListSelClear(SelInstance(hdr));
            return 0;

        case CTL_FRAME_LIST_MSG_GET_SELECTION: {
            ASSERT_TEXT(result, "selection");
            const CtlFrameListSelInstance * sel = SelInstance(hdr);
            *(CtlFrameListSelection *)result    = { sel->hasSelection, sel->hasSelection ? sel->selectedCode : 0 };
            return 0;
        }

        case CTL_FRAME_LIST_MSG_SELECT:
            CtlFrameListSelSet(SelInstance(hdr), CodeOf(data));
            return 0;
    }
    return FrameCallNext(hdr, data, result);
}

//============================================================================
// Wrappers
//============================================================================
FrameId CtlFrameListAddItem (FrameId frameId, u32 style, i32 childCode, FrameProc proc, void * createParam) {
    ASSERT(frameId);
    CtlFrameListAddData add  = { style, childCode, proc, createParam };
    FrameId             item = 0;
    FrameSend(frameId, CTL_FRAME_LIST_MSG_ADD_ITEM, &add, &item);
    return item;
}

void CtlFrameListGetRelatedItem (FrameId frameId, u32 relation, i32 childCode, FrameId * outFrameId,
                                 i32 * outChildCode) {
    ASSERT(frameId);
    CtlFrameListRelated msg = { relation, childCode, outFrameId, outChildCode };
    FrameSend(frameId, CTL_FRAME_LIST_MSG_GET_RELATED_ITEM, &msg, nullptr);
}

void CtlFrameListFindItem (FrameId frameId, u32 relation, i32 childCode, FrameId * outFrameId, i32 * outChildCode) {
    ASSERT(frameId);
    CtlFrameListRelated msg = { relation, childCode, outFrameId, outChildCode };
    FrameSend(frameId, CTL_FRAME_LIST_MSG_FIND_ITEM, &msg, nullptr);
}

FrameId CtlFrameListGetItemFrameId (FrameId frameId, i32 childCode) {
    ASSERT(frameId);
    FrameId item = 0;
    FrameSend(frameId, CTL_FRAME_LIST_MSG_GET_ITEM_FRAME, (void *)(intptr_t)childCode, &item);
    return item;
}

void CtlFrameListGetItemRect (FrameId frameId, i32 childCode, FrameRectF * rect) {
    ASSERT(frameId);
    ASSERT_TEXT(rect, "itemRect");
    *rect = FrameRectF { 0, 0, 0, 0 };
    FrameSend(frameId, CTL_FRAME_LIST_MSG_GET_ITEM_RECT, (void *)(intptr_t)childCode, rect);
}

bool CtlFrameListIsEmpty (FrameId frameId) {
    ASSERT(frameId);
    u32 empty = 0;
    FrameSend(frameId, CTL_FRAME_LIST_MSG_IS_EMPTY, nullptr, &empty);
    return empty != 0;
}

bool CtlFrameListIsItemShown (FrameId frameId, i32 childCode) {
    ASSERT(frameId);
    u32 shown = 0;
    FrameSend(frameId, CTL_FRAME_LIST_MSG_IS_ITEM_SHOWN, (void *)(intptr_t)childCode, &shown);
    return shown != 0;
}

void CtlFrameListReorderItem (FrameId frameId, i32 childCode, u32 relation, i32 siblingCode) {
    ASSERT(frameId);
    CtlFrameListReorder msg = { childCode, relation, siblingCode };
    FrameSend(frameId, CTL_FRAME_LIST_MSG_REORDER_ITEM, &msg, nullptr);
}

void CtlFrameListSortAll (FrameId frameId) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_FRAME_LIST_MSG_SORT_ALL, nullptr, nullptr);
}

void CtlFrameListSortItem (FrameId frameId, i32 childCode) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_FRAME_LIST_MSG_SORT_ITEM, (void *)(intptr_t)childCode, nullptr);
}

void CtlFrameListSetArrangeProc (FrameId frameId, CtlFrameListArrangeProc proc) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_FRAME_LIST_MSG_SET_ARRANGE_PROC, (void *)proc, nullptr);
}

void CtlFrameListSetMeasureProc (FrameId frameId, CtlFrameListMeasureProc proc) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_FRAME_LIST_MSG_SET_MEASURE_PROC, (void *)proc, nullptr);
}

void CtlFrameListSetSortHandler (FrameId frameId, CtlFrameListSortHandler handler) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_FRAME_LIST_MSG_SET_SORT_HANDLER, (void *)handler, nullptr);
}

void CtlFrameListShowItem (FrameId frameId, i32 childCode, bool show) {
    ASSERT(frameId);
    CtlFrameListShow msg = { childCode, show ? 1u : 0u };
    FrameSend(frameId, CTL_FRAME_LIST_MSG_SHOW_ITEM, &msg, nullptr);
}

void CtlFrameListClearSelection (FrameId frameId) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_FRAME_LIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
}

bool CtlFrameListGetSelection (FrameId frameId, i32 * selectedCode) {
    ASSERT(frameId);
    ASSERT_TEXT(selectedCode, "selectedCode");
    CtlFrameListSelection selection = {};
    FrameSend(frameId, CTL_FRAME_LIST_MSG_GET_SELECTION, nullptr, &selection);
    *selectedCode = selection.childCode;
    return selection.hasSelection != 0;
}

void CtlFrameListSelect (FrameId frameId, i32 childCode) {
    ASSERT(frameId);
    FrameSend(frameId, CTL_FRAME_LIST_MSG_SELECT, (void *)(intptr_t)childCode, nullptr);
}
