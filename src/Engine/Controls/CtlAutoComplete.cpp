// CtlAutoComplete: the auto-complete edit, an edit control that shows the owner's candidate texts beginning with
// what was typed in a list hanging under it, completes the text inline with the first of them and lets Up and
// Down walk the list.
#include "Engine/Controls/Ctl.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

#include <math.h>
#include <new>
#include <stddef.h>
#include <stdint.h>

#define CHILD_CANDIDATE_LIST 0
// A popup that closes when a press lands outside it, re-arranging the control whenever its own layout changes,
// with its vertical bar on the right.
#define LIST_STYLE                                                                                 \
    ((u32)CTL_VIEW_STYLE_SCROLL_ON_RIGHT | (u32)FRAME_STYLE_REARRANGE_PARENT | FRAME_STYLE_POPUP | \
     FRAME_STYLE_EPHEMERAL)
// Items start hidden until their decoded text says whether they match; the pointer selects them by hovering and
// chooses one on release.
#define ITEM_STYLE                                                                                  \
    ((u32)CTLTEXTSEL_STYLE_HOVER_SELECT | CTLTEXTSEL_STYLE_ONE_LINE | CTLTEXTSEL_STYLE_ON_RELEASE | \
     (u32)FRAME_STYLE_HIDDEN)
#define TEXT_CHUNK  128
#define TABLE_SLOTS 8

struct CtlAutoCompleteEntry {
    THashLink link;
    wchar_t * text; // the coded text, stored behind the entry
    u32       id;   // also the child code of its list item
    u32       generation;

    const wchar_t * GetString () const { return text; }
};

struct CtlAutoCompleteInstance {
    FrameId                     frameId = 0;
    TArray<wchar_t>             typed { TEXT_CHUNK }; // the edit's text as of the last refresh
    u32                         nextId = 0;
    THash<CtlAutoCompleteEntry> candidates { (u32)offsetof(CtlAutoCompleteEntry, link) };
    u32                         generation = 0;
};

static CtlAutoCompleteInstance * Instance (const FrameMsgHdr * hdr) {
    ASSERT(hdr->param);
    ASSERT_TEXT(*hdr->param, "ptr");
    return (CtlAutoCompleteInstance *)*hdr->param;
}

static FrameId List (FrameId frameId) {
    return FrameGetChild(frameId, CHILD_CANDIDATE_LIST);
}

static CtlEditAutoCompleteSetup AskSetup (FrameId frameId) {
    CtlEditAutoCompleteSetup setup = { CtlTextSelectableProc, CtlViewProc, 0, 0, 0, 0, 100 };
    FrameSend(frameId, CTL_EDIT_AUTOCOMPLETE_MSG_GET_LIST_SETUP, nullptr, &setup);
    return setup;
}

static void ReadEditText (FrameId frameId, TArray<wchar_t> * text) {
    u32 length = CtlEditGetTextLength(frameId);
    text->SetCount(length + 1);
    CtlEditGetText(frameId, length + 1, text->Data());
}

// The item's text begins with the typed one, ASCII case folded.
static bool Matches (const wchar_t * itemText, const wchar_t * text) {
    return !StrCmpI(itemText, text, StrLen(text));
}

//============================================================================
// Candidates
//============================================================================
static CtlAutoCompleteEntry * NewEntry (const wchar_t * text, u32 length, u32 id, u32 generation) {
    void *                 block = MEM_ALLOC(sizeof(CtlAutoCompleteEntry) + (length + 1) * sizeof(wchar_t));
    CtlAutoCompleteEntry * entry = new (block) CtlAutoCompleteEntry();
    entry->text                  = (wchar_t *)(entry + 1);
    MemCopy(entry->text, text, length * sizeof(wchar_t));
    entry->text[length] = 0;
    entry->id           = id;
    entry->generation   = generation;
    return entry;
}

static void DeleteEntry (CtlAutoCompleteInstance * inst, CtlAutoCompleteEntry * entry) {
    inst->candidates.HashRemove(entry);
    entry->~CtlAutoCompleteEntry();
    MemFree(entry);
}

static void AddItem (FrameId list, FrameProc itemProc, const CtlAutoCompleteEntry * entry) {
    CtlFrameListAddItem(list, ITEM_STYLE, (i32)entry->id, itemProc, entry->text);
}

// Ids of the candidates that stay never change, so that their items and any selection among them stay too.
static void SetCandidates (CtlAutoCompleteInstance * inst, const CtlEditAutoCompleteCandidates * set) {
    ASSERT(set);
    ASSERT(set->block || !set->length);
    FrameId id  = inst->frameId;
    u32     gen = inst->generation ^= 1;

    FrameProc       itemProc = nullptr;
    TArray<wchar_t> key(TEXT_CHUNK);
    const wchar_t * at  = set->block;
    const wchar_t * end = set->block + set->length;
    while (at < end) {
        const wchar_t * stop = at;
        while (stop < end && *stop)
            ++stop;
        u32 length = (u32)(stop - at);
        if (length) {
            key.Clear();
            key.Append(at, length);
            key.Add(0);
            if (CtlAutoCompleteEntry * known = inst->candidates.HashFindStrI(key.Data())) {
                known->generation = gen;
            }
            else {
                CtlAutoCompleteEntry * entry = NewEntry(key.Data(), length, inst->nextId++, gen);
                inst->candidates.HashAdd(entry, StrHashI(entry->text));
                if (List(id) && !itemProc) {
                    itemProc = AskSetup(id).itemProc;
                    if (!FrameIsValid(id))
                        return;
                }
                if (FrameId list = List(id)) {
                    AddItem(list, itemProc, entry);
                    if (!FrameIsValid(id))
                        return;
                }
            }
        }
        at = stop + 1;
    }

    CtlAutoCompleteEntry * entry = inst->candidates.Head();
    while (entry) {
        CtlAutoCompleteEntry * next = inst->candidates.Next(entry);
        if (entry->generation != gen) {
            i32 code = (i32)entry->id;
            DeleteEntry(inst, entry);
            FrameId list = List(id);
            if (list && CtlFrameListGetItemFrameId(list, code)) {
                FrameSend(list, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void *)(intptr_t)code, nullptr);
                if (!FrameIsValid(id))
                    return;
            }
        }
        entry = next;
    }
}

//============================================================================
// The list
//============================================================================
static FrameId CreateList (CtlAutoCompleteInstance * inst) {
    FrameId id = inst->frameId;
    ASSERT_TEXT(!List(id), "!FrameGetChild(m_frameId, CHILD_CANDIDATE_LIST)");
    CtlEditAutoCompleteSetup setup = AskSetup(id);
    if (!FrameIsValid(id))
        return 0;
    CtlViewCreateData page = { 0, CtlFrameListSelectProc, nullptr };
    FrameId           list = FrameCreate(id, LIST_STYLE, CHILD_CANDIDATE_LIST, setup.viewProc, &page, nullptr);
    if (!FrameIsValid(id) || !list || !FrameIsValid(list))
        return 0;
    FrameSetDepth(list, -1);
    for (const CtlAutoCompleteEntry * entry = inst->candidates.Head(); entry; entry = inst->candidates.Next(entry)) {
        AddItem(list, setup.itemProc, entry);
        if (!FrameIsValid(id) || !FrameIsValid(list))
            return 0;
    }
    CtlFrameListSetSortHandler(list, CtlTextSelectableCompareFrames);
    return FrameIsValid(list) ? list : 0;
}

static void DestroyList (FrameId frameId) {
    if (FrameId list = List(frameId))
        FrameDestroy(list);
}

// Shows the items whose text begins with the edit's; an item still without its text stays as it is.
static void Filter (CtlAutoCompleteInstance * inst, FrameId list, const wchar_t * text) {
    FrameId         id = inst->frameId;
    TArray<wchar_t> itemText(TEXT_CHUNK);
    for (const CtlAutoCompleteEntry * entry = inst->candidates.Head(); entry; entry = inst->candidates.Next(entry)) {
        FrameId item = CtlFrameListGetItemFrameId(list, (i32)entry->id);
        if (!item)
            continue;
        CtlTextSelectableGetText(item, &itemText);
        if (!itemText[0])
            continue;
        CtlFrameListShowItem(list, (i32)entry->id, Matches(itemText.Data(), text));
        if (!FrameIsValid(id) || !FrameIsValid(list))
            return;
    }
}

// The edit's text becomes the first shown item's, the part the user did not type selected.
static void CompleteInline (FrameId frameId, FrameId list, u32 typedLength) {
    FrameId item = 0;
    i32     code = 0;
    CtlFrameListFindItem(list, CTL_FRAME_LIST_REL_FIRST, 0, &item, &code);
    if (!item)
        return;
    TArray<wchar_t> itemText(TEXT_CHUNK);
    CtlTextSelectableGetText(item, &itemText);
    u32 itemLength = StrLen(itemText.Data());
    if (itemLength < typedLength)
        return;
    CtlEditSetText(frameId, itemText.Data());
    if (!FrameIsValid(frameId))
        return;
    // The edit may take less than the candidate (its capacity, its filters): the selection stays in its text.
    u32 taken  = CtlEditGetTextLength(frameId);
    u32 caret  = itemLength < taken ? itemLength : taken;
    u32 anchor = typedLength < caret ? typedLength : caret;
    CtlEditSetSelection(frameId, caret, anchor);
}

static void Refresh (const FrameMsgHdr * hdr, CtlAutoCompleteInstance * inst) {
    FrameId         id = hdr->frameId;
    TArray<wchar_t> text(TEXT_CHUNK);
    ReadEditText(id, &text);
    const u32  length    = StrLen(text.Data());
    const bool showEmpty = (hdr->style & CTL_EDIT_AUTOCOMPLETE_STYLE_SHOW_EMPTY) != 0;
    if ((length || showEmpty) && FrameHasFocus(id)) {
        if (FrameId list = List(id))
            Filter(inst, list, text.Data());
        else
            CreateList(inst);
        if (!FrameIsValid(id))
            return;
        if (FrameId list = List(id)) {
            if (length > StrLen(inst->typed.Data()))
                CompleteInline(id, list, length);
            else
                CtlFrameListClearSelection(list);
            if (!FrameIsValid(id))
                return;
        }
    }
    else if (!length && !showEmpty) {
        DestroyList(id);
        if (!FrameIsValid(id))
            return;
    }
    inst->typed.Clear();
    inst->typed.Append(text.Data(), length + 1);
}

static void EnsureVisible (FrameId list, FrameId item) {
    FrameRectInfo info;
    FrameGetRectInfo(&info, item);
    CtlViewEnsureVisible(list,
                         FrameRectF { info.x, info.y, info.x + fmaxf(0, info.width), info.y + fmaxf(0, info.height) });
}

// Down walks forwards, Up backwards; walking off the end gives the user's own text back.
static void MoveSelection (CtlAutoCompleteInstance * inst, bool forward) {
    FrameId id   = inst->frameId;
    FrameId list = List(id);
    if (!list)
        return;
    FrameId found    = 0;
    i32     code     = 0;
    i32     selected = 0;
    if (CtlFrameListGetSelection(list, &selected)) {
        CtlFrameListFindItem(list, forward ? CTL_FRAME_LIST_REL_NEXT : CTL_FRAME_LIST_REL_PREV, selected, &found,
                             &code);
        if (!found) {
            CtlFrameListClearSelection(list);
            if (FrameIsValid(id))
                CtlEditSetText(id, inst->typed.Data());
            return;
        }
    }
    else {
        CtlFrameListFindItem(list, forward ? CTL_FRAME_LIST_REL_FIRST : CTL_FRAME_LIST_REL_LAST, 0, &found, &code);
        if (!found)
            return;
    }
    CtlFrameListSelect(list, code);
    if (!FrameIsValid(id) || !FrameIsValid(found))
        return;
    TArray<wchar_t> itemText(TEXT_CHUNK);
    CtlTextSelectableGetText(found, &itemText);
    CtlEditSetText(id, itemText.Data());
    if (FrameIsValid(id) && FrameIsValid(list) && FrameIsValid(found))
        EnsureVisible(list, found);
}

static void OnListItem (CtlAutoCompleteInstance * inst, FrameId list, const CtlFrameListItemNotify * note) {
    FrameId id = inst->frameId;
    if (!note || !FrameIsValid(note->itemFrameId))
        return;
    TArray<wchar_t> itemText(TEXT_CHUNK);
    CtlTextSelectableGetText(note->itemFrameId, &itemText);
    if (note->notifyId == CTLTEXTSEL_NOTIFY_ACTIVATED) {
        CtlEditSetText(id, itemText.Data());
        if (!FrameIsValid(id))
            return;
        CtlEditSetSelection(id, CtlEditGetTextLength(id), 0);
        if (FrameIsValid(id))
            DestroyList(id);
        return;
    }
    if (note->notifyId == CTLTEXTSEL_NOTIFY_DECODED && note->value == nullptr) {
        CtlFrameListSortItem(list, note->childCode);
        if (!FrameIsValid(id) || !FrameIsValid(list))
            return;
        TArray<wchar_t> text(TEXT_CHUNK);
        ReadEditText(id, &text);
        // A text that decoded empty would be a blank row that fills the edit with nothing.
        CtlFrameListShowItem(list, note->childCode, itemText[0] && Matches(itemText.Data(), text.Data()));
    }
}

// Under the control, or above it where under it would leave the screen.
static void PlaceList (FrameId frameId, const FrameClientResizedData * placed) {
    FrameId list = List(frameId);
    if (!list || !placed)
        return;
    CtlEditAutoCompleteSetup setup = AskSetup(frameId);
    if (!FrameIsValid(frameId) || !FrameIsValid(list))
        return;
    const float editX = placed->x0, editY = placed->y0;
    const float editW = placed->x1 - placed->x0, editH = placed->y1 - placed->y0;
    const float width = fmaxf(0, editW - setup.xOffset + setup.extraWidth);
    Vec2        size  = { 0, 0 };
    FrameMeasure(list, Vec2 { width, setup.maxHeight }, &size);
    if (!FrameIsValid(frameId) || !FrameIsValid(list))
        return;
    const float height = size.y;
    const float x      = editX + setup.xOffset;
    float       y      = editY + setup.gapBelow - height;
    FrameId     root   = frameId;
    while (FrameId parent = FrameGetParent(root))
        root = parent;
    Vec2 onRoot = { x, y };
    if (root != frameId)
        FrameMapPoint(frameId, root, Vec2 { x, y }, &onRoot);
    if (onRoot.y < 0)
        y = editY + editH + setup.gapAbove;
    FrameSetRect(list, Vec2 { x, y }, Vec2 { width, height });
}

//============================================================================
// The class
//============================================================================
static void CreateInstance (const FrameMsgHdr * hdr) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    CtlAutoCompleteInstance * inst = new (MEM_ALLOC(sizeof(CtlAutoCompleteInstance))) CtlAutoCompleteInstance();
    inst->frameId                  = hdr->frameId;
    inst->candidates.HashSetSlotCount(TABLE_SLOTS);
    inst->typed.Add(0);
    *hdr->param = inst;
}

static void DestroyInstance (const FrameMsgHdr * hdr) {
    CtlAutoCompleteInstance * inst = Instance(hdr);
    while (CtlAutoCompleteEntry * entry = inst->candidates.Head())
        DeleteEntry(inst, entry);
    inst->~CtlAutoCompleteInstance();
    MemFree(inst);
    *hdr->param = nullptr;
}

i32 CtlEditAutoCompleteProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId id = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            ((FrameClassCreate *)data)->baseProc = CtlEditProc;
            return 0;

        case FRAME_MSG_CREATE:
            CreateInstance(hdr);
            return 0;

        case FRAME_MSG_DESTROY:
            DestroyInstance(hdr);
            return 0;

        case FRAME_MSG_KEY_DOWN: {
            const FrameKeyMsg * key = (const FrameKeyMsg *)data;
            if (key && (key->key == KEY_DOWN || key->key == KEY_UP)) {
                MoveSelection(Instance(hdr), key->key == KEY_DOWN);
                return 0;
            }
            break;
        }

        case FRAME_MSG_FOCUS:
            if (!data) {
                DestroyList(id);
                if (!FrameIsValid(id))
                    return 0;
                break;
            }
            // Made before the edit hears of the focus: a handler of its notification that moves the focus on
            // takes the list away again.
            if ((hdr->style & CTL_EDIT_AUTOCOMPLETE_STYLE_SHOW_EMPTY) && !List(id)) {
                CreateList(Instance(hdr));
                if (!FrameIsValid(id))
                    return 0;
            }
            break;

        case FRAME_MSG_NOTIFY: {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            FrameId                   list   = List(id);
            if (record && list && record->childId == list && record->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                OnListItem(Instance(hdr), list, (const CtlFrameListItemNotify *)record->data);
                if (!FrameIsValid(id))
                    return 0;
            }
            break;
        }

        case FRAME_MSG_NOTIFY_SELF: {
            const FrameNotifyRecord * record = (const FrameNotifyRecord *)data;
            if (!record || record->notifyId != CTL_EDIT_NOTIFY_CHANGED)
                break;
            Refresh(hdr, Instance(hdr));
            if (!FrameIsValid(id))
                return 0;
            i32 answer = FrameCallNext(hdr, data, result);
            // The parent hears of the change as well.
            if (result)
                *(u32 *)result = 0;
            return answer;
        }

        case FRAME_MSG_CLIENT_RESIZED: {
            i32 answer = FrameCallNext(hdr, data, result);
            if (FrameIsValid(id))
                PlaceList(id, (const FrameClientResizedData *)data);
            return answer;
        }

        case CTL_EDIT_AUTOCOMPLETE_MSG_SET_CANDIDATES:
            SetCandidates(Instance(hdr), (const CtlEditAutoCompleteCandidates *)data);
            return 0;

        case CTL_EDIT_AUTOCOMPLETE_MSG_GET_LIST_SETUP:
            // The sender's defaults stand unless a class above answers.
            return 0;
    }
    return FrameCallNext(hdr, data, result);
}
