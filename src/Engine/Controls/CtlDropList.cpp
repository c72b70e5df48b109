// CtlDropList: the drop list: shows the chosen item of a list of coded texts and, while open, a one-column list
// child below or above itself to pick another from; items may be kept sorted by their decoded texts.
#include "Engine/Controls/Ctl.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlInt.h"
#include "Engine/Gr/GrProc.h"

#include <stdint.h>
#include <utility>

#define CTL_DROP_LIST_NONE          ((u32)-1)
#define CTL_DROP_LIST_TYPED_CHARS   32
#define CTL_DROP_LIST_TYPED_TIMER   0
#define CTL_DROP_LIST_TYPED_SECONDS 1.0f
#define CTL_DROP_LIST_NC_RIGHT      16.0f
#define CTL_DROP_LIST_SORT_STACK    32
#define CTL_DROP_LIST_SORT_SMALL    16 // ranges this short are finished by insertion
// Popup, closed by a press outside, and laid out again with the drop list.
#define CTL_DROP_LIST_LIST_STYLE    0x128u

struct CtlDropListItem {
    u32             slot   = 0;
    i32             offset = -1; // of the decoded text in text; -1 while not decoded
    u32             data   = 0;
    TArray<wchar_t> text { 128 }; // the coded text and its 0, then the decoded text and its 0
    u32             selectable = 0;
};

struct CtlDropListInstance {
    TArray<CtlDropListItem> items { 8 };
    wchar_t                 typed[CTL_DROP_LIST_TYPED_CHARS];
    u32                     typedCount = 0;
    float                   maxHeight  = 2000;
    u32                     selection  = CTL_DROP_LIST_NONE;
    CtlDropListSortFunc     sortFunc   = nullptr;
    FrameId                 frameId    = 0;
};

// One counter for the process, so that a decoded text finds the one item that asked for it.
static u32 s_decodeSlot;

static CtlDropListInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "prop");
    return (CtlDropListInstance *)*hdr->param;
}

static const wchar_t * Decoded (const CtlDropListItem & item) {
    if (item.offset < 0 || (u32)item.offset >= item.text.Count())
        return nullptr;
    return item.text.Data() + item.offset;
}

static FrameId ListOf (const CtlDropListInstance * prop) {
    return FrameGetChild(prop->frameId, CTL_LIST);
}

static bool MathRectIsValid (const FrameRectF & rect) {
    return rect.x0 <= rect.x1 && rect.y0 <= rect.y1;
}

static FrameId RootOf (FrameId frameId) {
    for (FrameId parent = FrameGetParent(frameId); parent; parent = FrameGetParent(parent))
        frameId = parent;
    return frameId;
}

//============================================================================
// Items and their texts
//============================================================================
// The item's text is asked for last: a decode that is already at hand comes back at once.
static void Decode (CtlDropListInstance * prop, u32 index) {
    CtlDropListItem & item = prop->items[index];
    item.slot              = ++s_decodeSlot;
    FrameDecodeText(prop->frameId, item.text.Data(), item.slot);
}

static void AddItem (CtlDropListInstance * prop, const wchar_t * coded, u32 data, u32 selectable) {
    CtlDropListItem * item = prop->items.PushSlot();
    item->data             = data;
    item->selectable       = selectable;
    item->text.Append(coded, StrLen(coded) + 1);
    Decode(prop, prop->items.Count() - 1);
}

//============================================================================
// Sorting: the decoded items are ordered among the places they hold; an item still waiting for its text keeps
// its place, and the selection stays on its item
//============================================================================
struct CtlDropListSortRange {
    i32 lo, hi;
};

// What a comparison reads of an item, gathered once so that the sort does not go through the items.
struct CtlDropListSortKey {
    const wchar_t * text;
    u32             data;
    u32             index;
};

static inline bool After (CtlDropListSortFunc func, const CtlDropListSortKey & a, const CtlDropListSortKey & b) {
    return func(a.text, a.data, b.text, b.data) != 0;
}

static void InsertKeys (CtlDropListSortFunc func, CtlDropListSortKey * keys, i32 lo, i32 hi) {
    for (i32 i = lo + 1; i <= hi; ++i) {
        const CtlDropListSortKey key = keys[i];
        i32                      j   = i;
        for (; j > lo && After(func, keys[j - 1], key); --j)
            keys[j] = keys[j - 1];
        keys[j] = key;
    }
}

// Quicksort around the middle key; the larger part waits on the stack, so at most 32 wait.
static void SortKeys (CtlDropListSortFunc func, CtlDropListSortKey * keys, u32 count) {
    if (count < 2)
        return;
    CtlDropListSortRange stack[CTL_DROP_LIST_SORT_STACK];
    u32                  depth = 0;
    i32                  lo    = 0;
    i32                  hi    = (i32)count - 1;
    for (;;) {
        while (lo < hi) {
            if (hi - lo < CTL_DROP_LIST_SORT_SMALL) {
                InsertKeys(func, keys, lo, hi);
                break;
            }
            const CtlDropListSortKey pivot = keys[lo + (hi - lo) / 2];
            i32                      i     = lo;
            i32                      j     = hi;
            while (i <= j) {
                // The bounds hold even under a sort function that is not a strict order.
                while (i < hi && After(func, pivot, keys[i]))
                    ++i;
                while (j > lo && After(func, keys[j], pivot))
                    --j;
                if (i > j)
                    break;
                std::swap(keys[i], keys[j]);
                ++i;
                --j;
            }
            if (j - lo < hi - i) {
                if (i < hi) {
                    ASSERT_TEXT(depth < CTL_DROP_LIST_SORT_STACK, "depth < arrsize(stack)");
                    stack[depth++] = { i, hi };
                }
                hi = j;
            }
            else {
                if (lo < j) {
                    ASSERT_TEXT(depth < CTL_DROP_LIST_SORT_STACK, "depth < arrsize(stack)");
                    stack[depth++] = { lo, j };
                }
                lo = i;
            }
        }
        if (!depth)
            break;
        --depth;
        lo = stack[depth].lo;
        hi = stack[depth].hi;
    }
}

// Scratch of the sort, kept from one sort to the next: a list sorted again as each text arrives would otherwise
// allocate it again every time.
static TArray<u32>                s_sortPlaces(64);
static TArray<CtlDropListSortKey> s_sortKeys(64);
static TArray<wchar_t>            s_sortPool(1024);
static TArray<u32>                s_sortFrom(64);
static bool                       s_sorting;

static void CtlDropListSort (CtlDropListInstance * prop) {
    ASSERT_TEXT(prop->sortFunc, "prop->sortFunc");
    // A sort function does not sort drop lists itself.
    ASSERT_TEXT(!s_sorting, "!s_sorting");
    const u32                    count  = prop->items.Count();
    TArray<u32> &                places = s_sortPlaces;
    TArray<CtlDropListSortKey> & keys   = s_sortKeys;
    // The texts side by side: the comparisons read them from one block rather than from every item's own.
    TArray<wchar_t> & pool  = s_sortPool;
    u32               chars = 0;
    for (const CtlDropListItem & item : prop->items)
        chars += Decoded(item) ? item.text.Count() - (u32)item.offset : 0;
    places.Resize(count, 0);
    keys.Resize(count, 0);
    pool.Resize(chars, 0);
    for (u32 index = 0; index < count; ++index) {
        const CtlDropListItem & item = prop->items[index];
        if (const wchar_t * text = Decoded(item)) {
            places.Add(index);
            keys.Add(CtlDropListSortKey { (const wchar_t *)(uintptr_t)pool.Count(), item.data, index });
            pool.Append(text, item.text.Count() - (u32)item.offset);
        }
    }
    if (places.Count() < 2)
        return;
    for (CtlDropListSortKey & key : keys)
        key.text = pool.Data() + (uintptr_t)key.text;
    s_sorting = true;
    SortKeys(prop->sortFunc, keys.Data(), keys.Count());
    s_sorting = false;

    // from[i]: the index of the item that goes to i. The items then follow their cycles, each moved once.
    TArray<u32> & from = s_sortFrom;
    from.SetCount(count);
    for (u32 index = 0; index < count; ++index)
        from[index] = index;
    u32 selection = prop->selection;
    for (u32 k = 0; k < places.Count(); ++k) {
        from[places[k]] = keys[k].index;
        if (keys[k].index == prop->selection)
            selection = places[k];
    }
    for (u32 start = 0; start < count; ++start) {
        if (from[start] == start)
            continue;
        CtlDropListItem held = std::move(prop->items[start]);
        u32             at   = start;
        while (from[at] != start) {
            const u32 next  = from[at];
            prop->items[at] = std::move(prop->items[next]);
            from[at]        = at;
            at              = next;
        }
        prop->items[at] = std::move(held);
        from[at]        = at;
    }
    prop->selection = selection;
}

//============================================================================
// The dropped list
//============================================================================
static CtlDropListMetrics GetMetrics (FrameId frameId) {
    CtlDropListMetrics metrics = {};
    FrameSend(frameId, CTL_DROP_LIST_MSG_GET_METRICS, nullptr, &metrics);
    return metrics;
}

static void DrawSolid (FrameId frameId, const FrameRectF & rect, u32 color, u32 layer) {
    HGrMaterial material = GrBuildSolidColorMaterial(&color, FRAME_MATERIAL_FLAGS, 0);
    FrameSetLayerModel(frameId, rect, material, FrameUv { 1, 1 }, FrameUv { 0, 0 }, layer, nullptr);
    HandleClose(material);
}

static i32 CtlDropListDefaultListProc (const FrameMsgHdr * hdr, void * data, void * result) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlListProc;
            return 0;
        case FRAME_MSG_DRAW_ELEMENT: {
            const FrameDrawElement * add = (const FrameDrawElement *)data;
            if (add->element != 0 || add->model)
                break;
            DrawSolid(hdr->frameId, FrameRectF { add->x0, add->y0, add->x1, add->y1 }, 0xFF000000u, add->layer);
            return 0;
        }
    }
    return FrameCallNext(hdr, data, result);
}

// The row of the list under a point of its client area; none outside it.
static u32 RowAt (FrameId list, const Vec2 & point) {
    FrameRectInfo info;
    FrameGetRectInfo(&info, list);
    if (!(point.x >= 0 && point.y >= 0 && point.x < info.width && point.y < info.height))
        return CTL_DROP_LIST_NONE;
    CtlListHitTest hit = { point.x, point.y, CTL_DROP_LIST_NONE, CTL_DROP_LIST_NONE };
    FrameSend(list, CTL_LIST_MSG_HIT_TEST, &hit, nullptr);
    return hit.row;
}

// Above the list: with no button held the row under the pointer shows as chosen.
static i32 CtlDropListHoverProc (const FrameMsgHdr * hdr, void * data, void * result) {
    if (hdr->msgId == FRAME_MSG_MOUSE_MOVE) {
        const FrameMouseMsg * mouse = (const FrameMouseMsg *)data;
        if (!mouse->buttons) {
            u32 row = RowAt(hdr->frameId, Vec2 { mouse->x, mouse->y });
            if (row != CTL_DROP_LIST_NONE)
                FrameSend(hdr->frameId, CTL_LIST_MSG_SELECT, (void *)(uintptr_t)row, nullptr);
            if (!FrameIsValid(hdr->frameId))
                return 0;
        }
    }
    return FrameCallNext(hdr, data, result);
}

// False when the drop list did not survive.
static bool CtlDropListOpenList (CtlDropListInstance * prop, u32 style) {
    const FrameId id = prop->frameId;
    ASSERT_TEXT(!FrameGetChild(id, CTL_LIST), "!FrameGetChild(frameId, CTL_LIST)");
    CtlDropListMetrics metrics = GetMetrics(id);
    if (!FrameIsValid(id))
        return false;
    FrameId list = FrameCreate(id, CTL_DROP_LIST_LIST_STYLE, CTL_LIST,
                               metrics.listProc ? metrics.listProc : CtlDropListDefaultListProc, nullptr, nullptr);
    if (!FrameIsValid(id))
        return false;
    if (!list)
        return true;
    FrameAddClass(list, CtlDropListHoverProc, 0);
    const u32 rowState = (style & CTL_DROP_LIST_STYLE_ROW_TEXT_FLAG) ? CTL_LIST_STATE_ONE_LINE : 0;
    for (u32 index = 0; index < prop->items.Count() && FrameIsValid(list); ++index) {
        const CtlDropListItem & item = prop->items[index];
        CtlListItem             row  = {};
        row.fieldMask                = CtlListItem::FIELD_STATE | CtlListItem::FIELD_TEXT;
        row.state                    = rowState | (item.selectable ? 0 : CTL_LIST_STATE_UNSELECTABLE);
        row.text                     = (wchar_t *)item.text.Data();
        FrameSend(list, CTL_LIST_MSG_INSERT_ROW, &row, nullptr);
    }
    if (prop->selection != CTL_DROP_LIST_NONE && FrameIsValid(list))
        FrameSend(list, CTL_LIST_MSG_SELECT, (void *)(uintptr_t)prop->selection, nullptr);
    return FrameIsValid(id);
}

static void CloseList (CtlDropListInstance * prop, u32 style) {
    FrameId list = ListOf(prop);
    if (!list)
        return;
    if (style & CTL_DROP_LIST_STYLE_MODAL)
        FrameRemoveKeyListener(prop->frameId);
    FrameDestroy(list);
}

// Below the control when the list's bottom stays on the root, else above it.
static void PlaceList (CtlDropListInstance * prop, const FrameClientResizedData * placed) {
    const FrameId id   = prop->frameId;
    FrameRectF    rect = { placed->x0, placed->y0, placed->x1, placed->y1 };
    ASSERT_TEXT(MathRectIsValid(rect), "MathRectIsValid(rect)");
    CtlDropListMetrics metrics = GetMetrics(id);
    FrameId            list    = ListOf(prop);
    if (!list)
        return;
    const float w = rect.x1 - rect.x0;
    Vec2        size;
    FrameMeasure(list, Vec2 { w, prop->maxHeight }, &size);
    const Vec2 dims  = { w - metrics.xOffset + metrics.widthAddition, size.y };
    Vec2       below = { rect.x0 + metrics.xOffset, rect.y0 - size.y + metrics.yOffsetBelow };
    Vec2       inRoot;
    FrameMapPoint(id, RootOf(id), below, &inRoot);
    if (inRoot.y >= 0)
        FrameSetRect(list, below, dims);
    else
        FrameSetRect(list, Vec2 { rect.x0 + metrics.xOffset, rect.y1 + metrics.yOffsetAbove }, dims);
}

//============================================================================
// Selection
//============================================================================
// False when the drop list did not survive the notification.
static bool Select (CtlDropListInstance * prop, u32 index, bool notify) {
    if (index == prop->selection)
        return true;
    const FrameId id = prop->frameId;
    prop->selection  = index;
    FrameClearContent(id);
    if (notify) {
        FrameNotify(id, CTL_DROP_LIST_NOTIFY_SELECTED, (void *)(uintptr_t)index, nullptr);
        if (!FrameIsValid(id))
            return false;
    }
    if (FrameId list = ListOf(prop))
        FrameSend(list, CTL_LIST_MSG_SELECT, (void *)(uintptr_t)index, nullptr);
    return FrameIsValid(id);
}

// A row picked in the list becomes the selection and the list closes.
static bool Pick (CtlDropListInstance * prop, u32 style, u32 row) {
    if (row >= prop->items.Count())
        return true;
    if (!Select(prop, row, true))
        return false;
    CloseList(prop, style);
    return FrameIsValid(prop->frameId);
}

// The first item whose decoded text begins with what was typed, ignoring ASCII case.
static u32 FindTyped (const CtlDropListInstance * prop) {
    for (u32 index = 0; index < prop->items.Count(); ++index) {
        const wchar_t * text = Decoded(prop->items[index]);
        if (text && !StrCmpI(text, prop->typed, prop->typedCount))
            return index;
    }
    return prop->selection;
}

//============================================================================
// Keys
//============================================================================
// False when the key goes on to default processing; *alive false when the control did not survive.
static bool CtlDropListKey (CtlDropListInstance * prop, u32 style, const FrameKeyMsg * key, bool * alive) {
    const FrameId id    = prop->frameId;
    const bool    open  = ListOf(prop) != 0;
    const u32     count = prop->items.Count();
    u32           index = prop->selection;
    bool          consumed;
    *alive = true;
    switch (key->key) {
        case KEY_ESCAPE:
        case KEY_ENTER:
        case KEY_PAD_ENTER:
            if (!open)
                return false;
            CloseList(prop, style);
            *alive = FrameIsValid(id);
            return true;

        case KEY_DOWN:
        case KEY_RIGHT:
            if (!open) {
                *alive = CtlDropListOpenList(prop, style);
                if (*alive) {
                    FrameNotify(id, CTL_DROP_LIST_NOTIFY_OPENED, nullptr, nullptr);
                    *alive = FrameIsValid(id);
                }
                return true;
            }
            if (index == CTL_DROP_LIST_NONE)
                index = 0;
            else if (index + 1 < count)
                ++index;
            consumed = true;
            break;

        case KEY_LEFT:
        case KEY_UP:
            if (!open)
                return false;
            if (index == CTL_DROP_LIST_NONE)
                index = count - 1;
            else if (index)
                --index;
            consumed = true;
            break;

        default: {
            if (!(style & CTL_DROP_LIST_STYLE_MODAL) || !open)
                return false;
            if (prop->typedCount < CTL_DROP_LIST_TYPED_CHARS)
                prop->typed[prop->typedCount++] = key->key == KEY_SPACE ? L' ' : (wchar_t)(key->key & 0xFFFF);
            index = FindTyped(prop);
            FrameKillTimer(id, CTL_DROP_LIST_TYPED_TIMER);
            FrameSetTimer(id, CTL_DROP_LIST_TYPED_TIMER, CTL_DROP_LIST_TYPED_SECONDS);
            consumed = true;
            break;
        }
    }
    ASSERT_TEXT(consumed, "consumed");
    // Without items there is nothing to move to.
    if (index >= count)
        index = prop->selection;
    *alive = Select(prop, index, true);
    return consumed;
}

//============================================================================
// Drawing and measuring
//============================================================================
static void DrawPart (FrameId frameId, bool open, const FrameDrawElement * add) {
    const float side = add->y1 - add->y0;
    DrawSolid(frameId, FrameRectF { add->x1 - side, add->y0, add->x1, add->y1 }, open ? 0xFF8080FFu : 0xFF404040u,
              add->layer);
    DrawSolid(frameId, FrameRectF { add->x0, add->y0, add->x1 - side, add->y1 }, 0xFF202020u, add->layer);
}

static void Rebuild (CtlDropListInstance * prop, const FrameBuildContent * build) {
    if (prop->selection >= prop->items.Count())
        return;
    const wchar_t * text = Decoded(prop->items[prop->selection]);
    if (!text)
        return;
    FrameSendText(prop->frameId, CTL_DROP_LIST_MSG_DRAW_TEXT, text, StrLen(text),
                  FrameRectF { 0, 0, build->width, build->height }, FRAME_TEXT_CENTER_Y | FRAME_TEXT_ONE_LINE, 0, 0, 0,
                  0);
}

static void Measure (CtlDropListInstance * prop, const FrameMeasureData * measure) {
    const FrameId id     = prop->frameId;
    const float   height = FrameGetFontHeight(id);
    float         width  = height;
    FrameRectF    rect   = { 0, 0, measure->availWidth, measure->availHeight };
    for (const CtlDropListItem & item : prop->items) {
        if (const wchar_t * text = Decoded(item)) {
            Vec2 dims = FrameMeasureText(id, text, (u32)-1, rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
            if (dims.x > width)
                width = dims.x;
        }
    }
    measure->size[0] = width;
    measure->size[1] = height;
}

//============================================================================
// Decoding
//============================================================================
static void TextDecoded (CtlDropListInstance * prop, const FrameTextDecoded * decoded) {
    CtlDropListItem * found = nullptr;
    for (CtlDropListItem & item : prop->items) {
        if (item.slot == decoded->slot) {
            found = &item;
            break;
        }
    }
    // The items were cleared or decoded again since the text was asked for.
    if (!found)
        return;
    ASSERT_TEXT(found->offset == -1, "ptr->offset == (unsigned)-1");
    found->offset = (i32)found->text.Count();
    found->text.Append(decoded->text, StrLen(decoded->text) + 1);
    if (prop->sortFunc)
        CtlDropListSort(prop);
    FrameClearContent(prop->frameId);
    FrameUpdateLayout(prop->frameId);
}

// The language changed: every text is decoded again under a new slot.
static void DecodeAll (CtlDropListInstance * prop) {
    for (u32 index = 0; index < prop->items.Count(); ++index) {
        CtlDropListItem & item = prop->items[index];
        if (!item.text.Count())
            continue;
        if (item.offset >= 0)
            item.text.Trim((u32)item.offset);
        item.offset = -1;
        Decode(prop, index);
    }
}

//============================================================================
// Pointer
//============================================================================
// False when the drop list did not survive.
static bool OnMouseDown (CtlDropListInstance * prop, u32 style) {
    const FrameId id = prop->frameId;
    if (ListOf(prop)) {
        CloseList(prop, style);
        return FrameIsValid(id);
    }
    if (!CtlDropListOpenList(prop, style))
        return false;
    FrameNotify(id, CTL_DROP_LIST_NOTIFY_OPENED, nullptr, nullptr);
    return FrameIsValid(id);
}

static u32 RowUnder (const CtlDropListInstance * prop, FrameId list, const FrameMouseMsg * mouse) {
    Vec2 point;
    FrameMapPoint(prop->frameId, list, Vec2 { mouse->x, mouse->y }, &point);
    return RowAt(list, point);
}

//============================================================================
// The class
//============================================================================
i32 CtlDropListProc (const FrameMsgHdr * hdr, void * data, void * result) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlDefProc;
            return 0;

        case FRAME_MSG_CREATE: {
            CtlDropListInstance * prop = CtlInstanceCreate<CtlDropListInstance>(hdr);
            prop->frameId              = id;
            const wchar_t * texts      = data ? *(const wchar_t * const *)data : nullptr;
            for (; texts && *texts && FrameIsValid(id); texts += StrLen(texts) + 1)
                AddItem(prop, texts, 0, 1);
            if (!FrameIsValid(id))
                return 0;
            if (prop->items.Count())
                prop->selection = 0;
            FrameRegister(id, FRAME_MSG_FONT_SET);
            FrameSetGamepadFlags(id, FRAME_GAMEPAD_NAVIGABLE | FRAME_GAMEPAD_SNAP, 0);
            break;
        }

        case FRAME_MSG_DESTROY: {
            CtlDropListInstance * prop = Instance(hdr);
            if (hdr->style & CTL_DROP_LIST_STYLE_MODAL)
                FrameRemoveKeyListener(id);
            CtlInstanceDestroy(hdr, prop);
            break;
        }

        case FRAME_MSG_DRAW_ELEMENT: {
            const FrameDrawElement * add = (const FrameDrawElement *)data;
            if (add->element != 0 || add->model)
                break;
            DrawPart(id, ListOf(Instance(hdr)) != 0, add);
            return 0;
        }

        case FRAME_MSG_BUILD_CONTENT:
            Rebuild(Instance(hdr), (const FrameBuildContent *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_NC_EXTENTS:
            ASSERT_TEXT(result, "extents");
            *(FrameNcExtents *)result = { 0, 0, CTL_DROP_LIST_NC_RIGHT, 0 };
            return 0;

        case FRAME_MSG_KEY_DOWN: {
            bool alive = true;
            if (CtlDropListKey(Instance(hdr), hdr->style, (const FrameKeyMsg *)data, &alive))
                return 0;
            if (!alive)
                return 0;
            break;
        }

        case FRAME_MSG_FOCUS:
            if (!data) {
                CloseList(Instance(hdr), hdr->style);
                if (!FrameIsValid(id))
                    return 0;
            }
            FrameClearContent(id);
            break;

        case FRAME_MSG_MOUSE_DOWN:
            if (((const FrameMouseMsg *)data)->button != 0)
                break;
            OnMouseDown(Instance(hdr), hdr->style);
            return 0;

        case FRAME_MSG_MOUSE_MOVE: {
            const FrameMouseMsg * mouse = (const FrameMouseMsg *)data;
            CtlDropListInstance * prop  = Instance(hdr);
            FrameId               list  = ListOf(prop);
            if (!list || !(mouse->buttons & 1))
                break;
            u32 row = RowUnder(prop, list, mouse);
            if (row != CTL_DROP_LIST_NONE)
                FrameSend(list, CTL_LIST_MSG_SELECT, (void *)(uintptr_t)row, nullptr);
            if (!FrameIsValid(id))
                return 0;
            break;
        }

        case FRAME_MSG_MOUSE_UP: {
            const FrameMouseMsg * mouse = (const FrameMouseMsg *)data;
            CtlDropListInstance * prop  = Instance(hdr);
            FrameId               list  = ListOf(prop);
            if (mouse->button != 0 || !list)
                break;
            u32 row = RowUnder(prop, list, mouse);
            if (row != CTL_DROP_LIST_NONE && !Pick(prop, hdr->style, row))
                return 0;
            break;
        }

        case FRAME_MSG_NOTIFY: {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            // The list may go with the drop list, after its instance.
            if (!*hdr->param || record->childCode != CTL_LIST || FrameGetParent(record->childId) != id)
                break;
            CtlDropListInstance * prop = Instance(hdr);
            switch (record->notifyId) {
                case FRAME_NOTIFY_CREATED:
                    FrameClearContent(id);
                    FrameInvalidateLayout(id);
                    break;
                case FRAME_NOTIFY_DESTROYING:
                    FrameNotify(id, CTL_DROP_LIST_NOTIFY_CLOSED, nullptr, nullptr);
                    if (!FrameIsValid(id))
                        return 0;
                    FrameClearContent(id);
                    FrameInvalidateLayout(id);
                    break;
                case CTL_LIST_NOTIFY_RELEASED:
                case CTL_LIST_NOTIFY_MIDDLE_RELEASED:
                    ASSERT(record->data);
                    if (!Pick(prop, hdr->style, *(const u32 *)record->data))
                        return 0;
                    break;
            }
            break;
        }

        case FRAME_MSG_SHOW:
            if (!data) {
                CloseList(Instance(hdr), hdr->style);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;

        case FRAME_MSG_CLIENT_RESIZED:
            PlaceList(Instance(hdr), (const FrameClientResizedData *)data);
            if (!FrameIsValid(id))
                return 0;
            break;

        case FRAME_MSG_MEASURE: {
            i32 answer = FrameCallNext(hdr, data, result);
            if (FrameIsValid(id))
                Measure(Instance(hdr), (const FrameMeasureData *)data);
            return answer;
        }

        case FRAME_MSG_TEXT_STYLE:
            FrameClearContent(id);
            FrameUpdateLayout(id);
            break;

        case FRAME_MSG_TEXT_DECODED:
            TextDecoded(Instance(hdr), (const FrameTextDecoded *)data);
            return 0;

        case FRAME_MSG_TIMER:
            if (((const FrameMsgTimer *)data)->code == CTL_DROP_LIST_TYPED_TIMER)
                Instance(hdr)->typedCount = 0;
            break;

        case FRAME_MSG_FONT_SET:
            DecodeAll(Instance(hdr));
            return 0;

        case CTL_DROP_LIST_MSG_ADD_ITEM:
        case CTL_DROP_LIST_MSG_ADD_ITEM_TEXT: {
            const CtlDropListAddRecord * add = (const CtlDropListAddRecord *)data;
            ASSERT_TEXT(add && add->text, "text");
            AddItem(Instance(hdr), add->text, add->data, hdr->msgId == CTL_DROP_LIST_MSG_ADD_ITEM ? 1 : 0);
            return 0;
        }

        case CTL_DROP_LIST_MSG_CLEAR: {
            CtlDropListInstance * prop = Instance(hdr);
            CloseList(prop, hdr->style);
            if (!FrameIsValid(id))
                return 0;
            prop->items.Clear();
            prop->selection = CTL_DROP_LIST_NONE;
            FrameClearContent(id);
            FrameUpdateLayout(id);
            return 0;
        }

        case CTL_DROP_LIST_MSG_CLOSE:
            CloseList(Instance(hdr), hdr->style);
            return 0;

        case CTL_DROP_LIST_MSG_GET_COUNT:
            ASSERT_TEXT(data, "count");
            *(u32 *)data = Instance(hdr)->items.Count();
            return 0;

        case CTL_DROP_LIST_MSG_GET_SELECTION:
            ASSERT_TEXT(data, "selection");
            *(u32 *)data = Instance(hdr)->selection;
            return 0;

        case CTL_DROP_LIST_MSG_GET_TEXT: {
            const CtlDropListTextQuery * query = (const CtlDropListTextQuery *)data;
            CtlDropListInstance *        prop  = Instance(hdr);
            ASSERT_TEXT(query && query->buffer, "msg->buffer");
            ASSERT_TEXT(query->index < prop->items.Count(), "msg->index < prop->items.Count()");
            if (!query->maxChars)
                return 0;
            const wchar_t * text = Decoded(prop->items[query->index]);
            StrCopy(query->buffer, text ? text : L"", query->maxChars);
            return 0;
        }

        case CTL_DROP_LIST_MSG_GET_ITEM_DATA: {
            CtlDropListItemData * msg  = (CtlDropListItemData *)data;
            CtlDropListInstance * prop = Instance(hdr);
            ASSERT(msg);
            ASSERT_TEXT(msg->index < prop->items.Count(), "msg->index < prop->items.Count()");
            msg->data = prop->items[msg->index].data;
            return 0;
        }

        case CTL_DROP_LIST_MSG_OPEN: {
            CtlDropListInstance * prop = Instance(hdr);
            if (ListOf(prop))
                return 0;
            if (!CtlDropListOpenList(prop, hdr->style))
                return 0;
            if (hdr->style & CTL_DROP_LIST_STYLE_MODAL) {
                FrameAddKeyListener(id, FRAME_KEY_PREFERRED);
                FrameSetFocus(id);
            }
            return 0;
        }

        case CTL_DROP_LIST_MSG_SET_MAX_HEIGHT: {
            ASSERT_TEXT(data, "height");
            CtlDropListInstance * prop = Instance(hdr);
            prop->maxHeight            = *(const float *)data;
            if (ListOf(prop))
                FrameInvalidateLayout(id);
            return 0;
        }

        case CTL_DROP_LIST_MSG_SELECT: {
            CtlDropListInstance * prop      = Instance(hdr);
            u32                   selection = (u32)(uintptr_t)data;
            if (selection == CTL_DROP_LIST_NONE)
                selection = prop->items.Count() - 1;
            ASSERT_TEXT(selection == CTL_DROP_LIST_NONE || selection < prop->items.Count(),
                        "selection == (unsigned)-1 || selection < prop->items.Count()");
            Select(prop, selection, false);
            return 0;
        }

        case CTL_DROP_LIST_MSG_SET_SORT: {
            CtlDropListInstance * prop = Instance(hdr);
            CtlDropListSortFunc   func = (CtlDropListSortFunc)data;
            if (func == prop->sortFunc)
                return 0;
            prop->sortFunc = func;
            if (func) {
                CtlDropListSort(prop);
                FrameClearContent(id);
            }
            return 0;
        }

        case CTL_DROP_LIST_MSG_SET_ITEM_DATA: {
            CtlDropListItemData * msg  = (CtlDropListItemData *)data;
            CtlDropListInstance * prop = Instance(hdr);
            ASSERT(msg);
            u32 index = msg->index == CTL_DROP_LIST_NONE ? prop->items.Count() - 1 : msg->index;
            ASSERT_TEXT(msg->index == CTL_DROP_LIST_NONE || msg->index < prop->items.Count(),
                        "msg.index == (unsigned)-1 || msg.index < prop->items.Count()");
            // The last item of none is none.
            if (index < prop->items.Count())
                prop->items[index].data = msg->data;
            return 0;
        }

        case CTL_DROP_LIST_MSG_DRAW_TEXT:
            FrameSetLayerTextEx(id, *(const FrameTextRecord *)data);
            return 0;
    }
    return FrameCallNext(hdr, data, result);
}

//============================================================================
// Wrappers
//============================================================================
void CtlDropListAddItem (FrameId frameId, const wchar_t * codedText, u32 data) {
    ASSERT_TEXT(codedText, "text");
    CtlDropListAddRecord add = { codedText, data };
    FrameSend(frameId, CTL_DROP_LIST_MSG_ADD_ITEM, &add, nullptr);
}

void CtlDropListAddItemText (FrameId frameId, const wchar_t * codedText, u32 data) {
    ASSERT_TEXT(codedText, "text");
    CtlDropListAddRecord add = { codedText, data };
    FrameSend(frameId, CTL_DROP_LIST_MSG_ADD_ITEM_TEXT, &add, nullptr);
}

u32 CtlDropListGetCount (FrameId frameId) {
    u32 count = 0;
    FrameSend(frameId, CTL_DROP_LIST_MSG_GET_COUNT, &count, nullptr);
    return count;
}

u32 CtlDropListGetSelection (FrameId frameId) {
    u32 selection = CTL_DROP_LIST_NONE;
    FrameSend(frameId, CTL_DROP_LIST_MSG_GET_SELECTION, &selection, nullptr);
    return selection;
}

u32 CtlDropListGetItemData (FrameId frameId, u32 index) {
    CtlDropListItemData msg = { index, 0 };
    FrameSend(frameId, CTL_DROP_LIST_MSG_GET_ITEM_DATA, &msg, nullptr);
    return msg.data;
}

bool CtlDropListIsOpen (FrameId frameId) {
    ASSERT_TEXT(frameId, "frameId");
    return FrameGetChild(frameId, CTL_LIST) != 0;
}

void CtlDropListOpen (FrameId frameId) {
    FrameSend(frameId, CTL_DROP_LIST_MSG_OPEN, nullptr, nullptr);
}

void CtlDropListSetMaxHeight (FrameId frameId, float height) {
    FrameSend(frameId, CTL_DROP_LIST_MSG_SET_MAX_HEIGHT, &height, nullptr);
}

void CtlDropListSetItemData (FrameId frameId, u32 index, u32 data) {
    CtlDropListItemData msg = { index, data };
    FrameSend(frameId, CTL_DROP_LIST_MSG_SET_ITEM_DATA, &msg, nullptr);
}
