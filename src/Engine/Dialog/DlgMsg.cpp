// DlgMsg: the message box: a modal dialog with a markup message in a scrolling view, an optional icon, one to
// three push buttons along the bottom and an optional check box; the pressed button is its answer.
#include "Engine/Dialog/Dlg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/Ctl.h"
#include "Engine/Event/Event.h"

#include <math.h>

// Every button is at least 4.5 times as wide as high, drops its mark and rearranges the box when it changes;
// the tab stop lets Tab walk the row.
#define BTN_STYLE   ((u32)CTLBTN_STYLE_WIDTH_4_5 | (u32)CTLBTN_STYLE_NO_MARK | (u32)FRAME_STYLE_REARRANGE_PARENT | \
                     (u32)FRAME_STYLE_REMEASURE_PARENT | CTL_STYLE_TAB_STOP)
#define CHECK_STYLE ((u32)CTLBTN_STYLE_CHECKBOX | (u32)FRAME_STYLE_REARRANGE_PARENT | \
                     (u32)FRAME_STYLE_REMEASURE_PARENT | CTL_STYLE_TAB_STOP)
#define TEXT_STYLE  ((u32)CTL_VIEW_STYLE_SCROLL_ON_RIGHT | (u32)FRAME_STYLE_REARRANGE_PARENT | \
                     (u32)FRAME_STYLE_REMEASURE_PARENT)
#define ICON_STYLES (DLG_MSG_STYLE_ICON_0 | DLG_MSG_STYLE_ICON_1 | DLG_MSG_STYLE_ICON_2)

// Placement flags of the margins.
#define PLACE_BUTTON (FRAME_MARGINS_TAKE_WIDTH | FRAME_MARGINS_RIGHT | FRAME_MARGINS_BOTTOM)
#define PLACE_ICON   (FRAME_MARGINS_TAKE_WIDTH | FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT)
#define PLACE_CHECK  (FRAME_MARGINS_TAKE_HEIGHT | FRAME_MARGINS_LEFT | FRAME_MARGINS_BOTTOM)
#define PLACE_TEXT   (FRAME_MARGINS_TAKE_HEIGHT | FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT)

// Units of the box's layout.
#define BUTTON_MIN_WIDTH   120.0f
#define ICON_SIZE          56.0f
#define ICON_GAP           10.0f    // between the icon and the text
#define ICON_RIGHT         20.0f    // kept free at the right of the text beside an icon
#define CHECK_GAP          10.0f    // between the buttons and the check box
#define TEXT_GAP_CHECK     16.0f    // under the text, above a check box
#define TEXT_GAP           14.0f    // under the text, above the buttons
#define TEXT_TOP           10.0f
#define TEXT_WIDTH         360.0f
#define TEXT_WIDTH_WIDE    560.0f
#define ICON_EXTRA_WIDTH   40.0f
#define MIN_WIDTH          330.0f
#define MIN_HEIGHT         130.0f

// The order the buttons line up from the right edge leftwards.
static const i32 s_buttonOrder[] = { DLG_MSG_CHILD_CANCEL, DLG_MSG_CHILD_OK, DLG_MSG_CHILD_NO, DLG_MSG_CHILD_YES };

static HFrameImageList s_imageList;

//============================================================================
// Image list
//============================================================================
static void OnQuit (const EventInfo *, const void *) {
    s_imageList = HandleCloseSafe(s_imageList);
}

void DlgMsgSetImageList (HFrameImageList imageList) {
    ASSERT_TEXT(imageList, "imageList");
    HFrameImageList kept = HandleDuplicate(imageList);
    HandleCloseSafe(s_imageList);
    s_imageList = kept;
    EventRemoveHandler(EVENT_QUIT, OnQuit);
    EventSetHandler(EVENT_QUIT, OnQuit, 0);
}

//============================================================================
// Children
//============================================================================
static FrameId CreateButton (FrameId box, i32 childCode, u32 hotKeys) {
    return FrameCreate(box, BTN_STYLE | hotKeys, childCode, CtlBtnProc, nullptr, nullptr);
}

// Each set left to right on screen; created in the order of its child codes.
static void CreateButtons (FrameId box, u32 style) {
    const u32 both = CTLBTN_STYLE_ENTER | CTLBTN_STYLE_CANCEL;
    if ((style & DLG_MSG_STYLE_BTN_OK) && (style & DLG_MSG_STYLE_BTN_CANCEL)) {
        CreateButton(box, DLG_MSG_CHILD_CANCEL, CTLBTN_STYLE_CANCEL);
        CreateButton(box, DLG_MSG_CHILD_OK, CTLBTN_STYLE_ENTER);
    }
    else if ((style & DLG_MSG_STYLE_BTN_YES) && (style & DLG_MSG_STYLE_BTN_NO)) {
        bool cancel = (style & DLG_MSG_STYLE_BTN_CANCEL) != 0;
        if (cancel)
            CreateButton(box, DLG_MSG_CHILD_CANCEL, CTLBTN_STYLE_CANCEL);
        CreateButton(box, DLG_MSG_CHILD_NO, cancel ? 0 : CTLBTN_STYLE_CANCEL);
        CreateButton(box, DLG_MSG_CHILD_YES, CTLBTN_STYLE_ENTER);
    }
    else if (style & DLG_MSG_STYLE_BTN_OK)
        CreateButton(box, DLG_MSG_CHILD_OK, both);
    else
        CreateButton(box, DLG_MSG_CHILD_CANCEL, both);
}

static u32 IconIndex (u32 style) {
    if (style & DLG_MSG_STYLE_ICON_2)
        return 2;
    if (style & DLG_MSG_STYLE_ICON_0)
        return 0;
    return 1;
}

static void SetIconImage (FrameId icon, u32 style) {
    if (!s_imageList)
        return;
    CtlImgTexture image = {};
    image.texture       = FrameImageListGetImageRect(s_imageList, IconIndex(style), &image.extent, &image.origin);
    FrameUv dims        = FrameImageListGetImageDims(s_imageList);
    image.naturalSize   = Vec2 { dims.u, dims.v };
    FrameSend(icon, CTL_IMG_MSG_SET_TEXTURE, &image, nullptr);
    HandleClose(image.texture);
}

static void OnCreate (FrameId box, u32 style, const void * createParam) {
    const wchar_t * text = createParam ? *(const wchar_t * const *)createParam : nullptr;
    FrameId         icon = 0;
    if (style & ICON_STYLES)
        icon = FrameCreate(box, 0, DLG_MSG_CHILD_ICON, CtlImgProc, nullptr, nullptr);
    CtlViewCreateData page = { 0, CtlTextMlProc, (void *)text };
    FrameCreate(box, TEXT_STYLE, DLG_MSG_CHILD_TEXT, CtlViewProc, &page, nullptr);
    CreateButtons(box, style);
    if (style & DLG_MSG_STYLE_BTN_CHECK)
        FrameCreate(box, CHECK_STYLE, DLG_MSG_CHILD_CHECK, CtlBtnProc, nullptr, nullptr);
    if (icon && FrameIsValid(icon))
        SetIconImage(icon, style);
}

// A skin's classes go onto the buttons, the check box and the message text.
static void AddSkin (FrameId box) {
    DlgMsgSkin skin = {};
    FrameSend(box, DLG_MSG_GET_SKIN, nullptr, &skin);
    if (!FrameIsValid(box))
        return;
    for (i32 code = DLG_MSG_CHILD_CANCEL; code <= DLG_MSG_CHILD_YES && skin.buttonClass; ++code) {
        if (FrameId child = FrameGetChild(box, code))
            FrameAddClass(child, skin.buttonClass, 0);
    }
    if (skin.textClass) {
        if (FrameId text = FrameGetChild(box, DLG_MSG_CHILD_TEXT))
            FrameAddClass(text, skin.textClass, 0);
    }
}

//============================================================================
// Layout: the buttons along the bottom from the right, the icon at the top left, the check box over the
// buttons and the message text in what is left
//============================================================================
static float PlaceButtons (FrameId box, FrameRectF * free) {
    float tallest = 0;
    for (i32 code : s_buttonOrder) {
        FrameId button = FrameGetChild(box, code);
        if (!button)
            continue;
        FrameMarginsParams params = {};
        params.inputMask          = FRAME_MARGINS_INPUT_MIN_WIDTH;
        params.width              = BUTTON_MIN_WIDTH;
        FrameMarginsPlace(button, PLACE_BUTTON, free, &params);
        if (!FrameIsValid(box))
            return 0;
        tallest = fmaxf(tallest, params.outputHeight);
    }
    return tallest;
}

static void Layout (FrameId box, float width, float height) {
    FrameRectF free    = { 0, 0, width, height };
    float      tallest = PlaceButtons(box, &free);
    if (!FrameIsValid(box))
        return;
    free.x0 = 0;
    free.x1 = width;
    FrameMarginsInset(&free, tallest, FRAME_MARGINS_BOTTOM);

    FrameId icon = FrameGetChild(box, DLG_MSG_CHILD_ICON);
    if (icon) {
        FrameMarginsParams params = {};
        params.inputMask          = FRAME_MARGINS_INPUT_WIDTH | FRAME_MARGINS_INPUT_HEIGHT;
        params.width              = ICON_SIZE;
        params.height             = ICON_SIZE;
        FrameMarginsPlace(icon, PLACE_ICON, &free, &params);
        if (!FrameIsValid(box))
            return;
        FrameMarginsInset(&free, ICON_GAP, FRAME_MARGINS_LEFT);
    }
    float textGap = TEXT_GAP;
    if (FrameId check = FrameGetChild(box, DLG_MSG_CHILD_CHECK)) {
        FrameMarginsInset(&free, CHECK_GAP, FRAME_MARGINS_BOTTOM);
        FrameMarginsPlace(check, PLACE_CHECK, &free, nullptr);
        if (!FrameIsValid(box))
            return;
        textGap = TEXT_GAP_CHECK;
    }
    FrameMarginsInset(&free, textGap, FRAME_MARGINS_BOTTOM);
    FrameMarginsInset(&free, TEXT_TOP, FRAME_MARGINS_TOP);
    if (icon)
        FrameMarginsInset(&free, ICON_RIGHT, FRAME_MARGINS_RIGHT);
    if (FrameId text = FrameGetChild(box, DLG_MSG_CHILD_TEXT))
        FrameMarginsPlace(text, PLACE_TEXT, &free, nullptr);
}

// The size the frame asks for at the width offered, its height unbounded.
static Vec2 MeasureChild (FrameId frameId, float width) {
    Vec2 size = { 0, 0 };
    if (frameId)
        FrameMeasure(frameId, Vec2 { width, 0 }, &size);
    return size;
}

// Rows from the bottom: the buttons, then the check box and the text beside the icon.
static void Measure (FrameId box, u32 style, const FrameMeasureData * measure) {
    float avail = (style & DLG_MSG_STYLE_WIDE) ? TEXT_WIDTH_WIDE : TEXT_WIDTH;
    bool  icon  = FrameGetChild(box, DLG_MSG_CHILD_ICON) != 0;
    if (icon)
        avail += ICON_EXTRA_WIDTH;

    float rowWidth = 0, rowHeight = 0;
    for (i32 code : s_buttonOrder) {
        FrameId button = FrameGetChild(box, code);
        if (!button)
            continue;
        Vec2 size = MeasureChild(button, avail);
        if (!FrameIsValid(box))
            return;
        rowWidth += fmaxf(size.x, BUTTON_MIN_WIDTH);
        rowHeight = fmaxf(rowHeight, size.y);
    }

    float left      = icon ? ICON_SIZE + ICON_GAP : 0;
    float right     = icon ? ICON_RIGHT : 0;
    float bodyWidth = fmaxf(avail - left - right, 0);
    Vec2  check     = MeasureChild(FrameGetChild(box, DLG_MSG_CHILD_CHECK), bodyWidth);
    if (!FrameIsValid(box))
        return;
    Vec2 text = MeasureChild(FrameGetChild(box, DLG_MSG_CHILD_TEXT), bodyWidth);
    if (!FrameIsValid(box))
        return;

    bool  hasCheck   = FrameGetChild(box, DLG_MSG_CHILD_CHECK) != 0;
    float column     = TEXT_TOP + text.y + (hasCheck ? TEXT_GAP_CHECK + check.y + CHECK_GAP : TEXT_GAP);
    float bodyHeight = icon ? fmaxf(ICON_SIZE, column) : column;
    float width      = fmaxf(rowWidth, left + fmaxf(check.x, text.x) + right);
    measure->size[0] = fmaxf(width, MIN_WIDTH);
    measure->size[1] = fmaxf(rowHeight + bodyHeight, MIN_HEIGHT);
}

//============================================================================
// Answers
//============================================================================
static u32 ButtonAnswer (i32 childCode) {
    switch (childCode) {
        case DLG_MSG_CHILD_CANCEL: return DLG_MSG_NOTIFY_CANCEL;
        case DLG_MSG_CHILD_NO:     return DLG_MSG_NOTIFY_NO;
        case DLG_MSG_CHILD_OK:     return DLG_MSG_NOTIFY_OK;
        case DLG_MSG_CHILD_YES:    return DLG_MSG_NOTIFY_YES;
    }
    return 0;
}

// The answer goes to the owner; the box then closes unless the owner destroyed it already or wants it kept.
static void Answer (FrameId box, u32 style, u32 notifyId, void * data) {
    FrameNotify(box, notifyId, data, nullptr);
    if (FrameIsValid(box) && !FrameIsDestroying(box) && !(style & DLG_MSG_STYLE_KEEP_OPEN))
        FrameDestroy(box);
}

static void OnNotify (const FrameMsgHdr * hdr, const FrameNotifyRecord * record) {
    FrameId box = hdr->frameId;
    if (record->childCode == DLG_MSG_CHILD_TEXT) {
        if (record->notifyId == CTLTEXTML_NOTIFY_ANCHOR)
            Answer(box, hdr->style, DLG_MSG_NOTIFY_LINK, record->data);
        return;
    }
    if (record->childCode == DLG_MSG_CHILD_CHECK) {
        if (record->notifyId == CTLBTN_NOTIFY_CHECKED || record->notifyId == CTLBTN_NOTIFY_UNCHECKED) {
            uintptr_t checked = record->notifyId == CTLBTN_NOTIFY_CHECKED;
            FrameNotify(box, DLG_MSG_NOTIFY_CHECK, (void *)checked, nullptr);
        }
        return;
    }
    if (record->notifyId != CTLBTN_NOTIFY_CLICKED)
        return;
    if (u32 answer = ButtonAnswer(record->childCode))
        Answer(box, hdr->style, answer, nullptr);
}

static void SetCaption (FrameId box, i32 childCode, const wchar_t * codedText) {
    if (FrameId child = FrameGetChild(box, childCode))
        CtlBtnSetText(child, codedText);
    if (FrameIsValid(box))
        FrameClearContent(box);
}

static FrameId CheckBox (FrameId box) {
    ASSERT_TEXT(FrameTestStyles(box, DLG_MSG_STYLE_BTN_CHECK), "FrameTestStyles(frameId, DLG_MSG_STYLE_BTN_CHECK)");
    return FrameGetChild(box, DLG_MSG_CHILD_CHECK);
}

//============================================================================
// Class
//============================================================================
i32 DlgMsgProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameId box = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreate * create = (FrameClassCreate *)data;
            create->baseProc          = CtlDefDlgProc;
            *create->style |= FRAME_STYLE_MODAL | FRAME_STYLE_POPUP;
            return 0;
        }
        case FRAME_MSG_CREATE:
            OnCreate(box, hdr->style, data ? *(void **)data : nullptr);
            if (!FrameIsValid(box))
                return 0;
            break;
        case FRAME_MSG_CREATED:
            AddSkin(box);
            if (!FrameIsValid(box))
                return 0;
            break;
        case FRAME_MSG_NOTIFY:
            OnNotify(hdr, (const FrameNotifyRecord *)data);
            if (!FrameIsValid(box))
                return 0;
            break;
        case FRAME_MSG_CLIENT_RESIZED: {
            const FrameClientResizedData * placed = (const FrameClientResizedData *)data;
            Layout(box, placed->width, placed->height);
            if (!FrameIsValid(box))
                return 0;
            break;
        }
        case FRAME_MSG_MEASURE: {
            i32 answer = FrameCallNext(hdr, data, result);
            if (FrameIsValid(box))
                Measure(box, hdr->style, (const FrameMeasureData *)data);
            return answer;
        }
        case DLG_MSG_GET_SKIN:
            // Nobody above answered: no skin.
            return 0;
        case DLG_MSG_IS_CHECKED: {
            ASSERT_TEXT(result, "isChecked");
            FrameId check  = CheckBox(box);
            *(u32 *)result = check && CtlBtnIsChecked(check) ? 1 : 0;
            return 0;
        }
        case DLG_MSG_SET_CHECKED:
            if (FrameId check = CheckBox(box))
                FrameSend(check, CTLBTN_MSG_SET_CHECKED, data, nullptr);
            return 0;
        case DLG_MSG_SET_TEXT:
            if (FrameId view = FrameGetChild(box, DLG_MSG_CHILD_TEXT)) {
                if (FrameId page = CtlViewGetPage(view))
                    CtlTextMlSetCodedText(page, (const wchar_t *)data);
            }
            if (FrameIsValid(box))
                FrameClearContent(box);
            return 0;
        case DLG_MSG_SET_CANCEL_TEXT:
            SetCaption(box, DLG_MSG_CHILD_CANCEL, (const wchar_t *)data);
            return 0;
        case DLG_MSG_SET_CHECK_TEXT:
            SetCaption(box, DLG_MSG_CHILD_CHECK, (const wchar_t *)data);
            return 0;
        case DLG_MSG_SET_NO_TEXT:
            SetCaption(box, DLG_MSG_CHILD_NO, (const wchar_t *)data);
            return 0;
        case DLG_MSG_SET_OK_TEXT:
            SetCaption(box, DLG_MSG_CHILD_OK, (const wchar_t *)data);
            return 0;
        case DLG_MSG_SET_YES_TEXT:
            SetCaption(box, DLG_MSG_CHILD_YES, (const wchar_t *)data);
            return 0;
        case DLG_MSG_SET_ICON:
            if (FrameId icon = FrameGetChild(box, DLG_MSG_CHILD_ICON))
                FrameSend(icon, CTL_IMG_MSG_SET_TEXTURE, data, nullptr);
            if (FrameIsValid(box))
                FrameClearContent(box);
            return 0;
    }
    return FrameCallNext(hdr, data, result);
}
