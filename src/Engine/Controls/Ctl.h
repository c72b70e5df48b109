// Ctl: the standard controls over the frame system: layout nodes, the default control and dialog classes with
// the tab order, the wheel accumulator, the static text, the buttons, the selectable text, the scroll bar, the
// input-method windows, the edit control with its auto-complete and multi-line forms, the scrolling view, the frame
// list, the markup text, the image controls, the model controls, the page control, the slider, the progress bar,
// the multi-column list and the drop list.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Frame/Frame.h"

//============================================================================
// Layout nodes: rows, columns, child frames and spaces docked one after the
// other into the free space their group leaves
//============================================================================
namespace Ui {

// The base's axis filter leaves the flags as they are.
class CLayoutAxisFilter {
public:
    virtual ~CLayoutAxisFilter () {}
    virtual u32 FilterAxis (u32 flags) const { return flags; }
};

class CLayout : public CLayoutAxisFilter {
public:
    enum EPlacement {
        BOTTOM          = 0x1,
        CENTER          = 0x2,
        LEFT            = 0x4,
        RIGHT           = 0x8,
        TOP             = 0x10,
        FILL_H          = 0x20,
        FILL_V          = 0x40,
        STACK_H         = 0x80,     // takes its width from the free space (inside a CODE_ROW)
        STACK_V         = 0x100,    // takes its height from the free space (inside a CODE_COLUMN)
        HORIZONTAL_MASK = 0x2e,
        VERTICAL_MASK   = 0x53,
    };
    enum ENodeType {
        CODE_COLUMN = 0,    // children stacked along y
        CODE_FRAME  = 1,
        CODE_SPACE  = 2,
        CODE_ROW    = 3,    // children side by side along x
    };
    // Bits of m_dimsFlags; only one of the first three.
    enum EDimsFlags {
        DIMS_MAX        = 0x1,
        DIMS_MIN        = 0x2,
        DIMS_EXACT      = 0x4,
        DIMS_KEEP_SPACE = 0x8,      // a hidden child frame keeps its space
    };
    // The dimsType argument of SetDims.
    enum EDimsType {
        DIMS_TYPE_MAX   = 0,        // 0 on an axis: unbounded
        DIMS_TYPE_MIN   = 1,
        DIMS_TYPE_EXACT = 2,        // 0 on an axis leaves that axis free
    };

    class SizeNode {
    public:
        virtual void SetDims (const Vec2 & dims, u32 dimsType);
        virtual void SetMargins (const FrameRectF & margins);
        virtual void SetKeepSpace (bool keep);
        virtual ~SizeNode () {}

        union {
            i32   m_childCode;      // frame node
            float m_size;           // space node
        };
        Vec2  m_dims;
        u8    m_dimsFlags;
        float m_margins[4];         // left, bottom, right, top
        u32   m_marginFlags;
        u32   m_nodeType;
    };

    CLayout ();
    ~CLayout () override;
    CLayout (const CLayout &)             = delete;
    CLayout & operator= (const CLayout &) = delete;

    // Clears the horizontal bits without STACK_H and the vertical bits without STACK_V.
    u32 FilterAxis (u32 flags) const override;

    void SetFrame (FrameId frameId);
    // Placement codes: hPlace 0 left, 1 centre, 2 right, 3 fill; vPlace 0 top, 1 centre, 2 bottom, 3 fill.
    // A CODE_COLUMN: its children stack along y.
    SizeNode * BeginRow (u32 hPlace, u32 vPlace, bool stack);
    // A CODE_ROW: its children stand side by side along x.
    SizeNode * BeginColumn (u32 hPlace, u32 vPlace, bool stack);
    // The child need not exist yet.
    SizeNode * AddFrame (i32 childCode, u32 hPlace, u32 vPlace, bool stack);
    SizeNode * AddSpace (float size, u32 hPlace, u32 vPlace);
    // Closes the innermost open group.
    void       End ();
    void       Clear ();
    // Places the children inside the rect of the frame's client coordinates; every call measures afresh.
    void       Arrange (const FrameRectF & rect);
    // An available 0 on an axis is unbounded; an empty layout measures {0, 0}.
    void       Measure (Vec2 * dims, const Vec2 & available);

    FrameId            m_frameId;
    TArray<SizeNode *> m_nodes;     // pre-order; null closes a group

private:
    SizeNode * AddNode (u32 type, u32 flags);
    bool       IsPresent (const SizeNode * node) const;
    Vec2       MeasureNode (unsigned * index, const Vec2 & avail, u32 axis);
    void       ArrangeNode (unsigned * index, FrameRectF * rect, u32 axis);
};

}   // namespace Ui

//============================================================================
// Control framework
//============================================================================
#define CTL_STYLE_TAB_STOP 0x1000u

// The bottom class of every control; its base is FrameDefProc.
i32 CtlDefProc (const FrameMsgHdr * hdr, void * data, void * result);
// The bottom class of every dialog.
i32 CtlDefDlgProc (const FrameMsgHdr * hdr, void * data, void * result);

enum ECtlTabFlags {
    CTL_TAB_BACKWARD        = 0x1,
    CTL_TAB_SKIP_SUBTREE    = 0x2,  // the start frame's own subtree is left out
};
// Non-zero accepts the frame and ends the walk.
typedef u32 (*CtlTabStopProc)(FrameId frameId, void * user);
// Walks the tab order of the nearest dialog from the start frame, offering each control that is enabled and
// visible; containers after their children, dialogs closed loops.
void CtlDefFindTabStop (FrameId start, u32 flags, CtlTabStopProc proc, void * user);
// Focuses a frame with CTL_STYLE_TAB_STOP and accepts it.
u32  CtlDefFocusIfTabStop (FrameId frameId, void * user);

// Wheel deltas to whole steps, the remainder kept.
class CWheelAccumulator {
public:
    enum { FLAG_RESET_ON_REVERSAL = 0x1 };
    void  Init (float step, u8 flags);
    // A signed multiple of the step.
    float Add (float delta);

    float m_accumulated = 0.0f;
    float m_step        = 0.0f;
    u8    m_flags       = 0;
};

//============================================================================
// Text control
//============================================================================
enum ECtlTextStyle {
    CTLTEXT_STYLE_CENTER_X  = 0x4000,
    CTLTEXT_STYLE_RIGHT     = 0x8000,
    CTLTEXT_STYLE_BOTTOM    = 0x10000,
    CTLTEXT_STYLE_CENTER_Y  = 0x20000,
    CTLTEXT_STYLE_ONE_LINE  = 0x80000,      // an empty control measures one line high
    CTLTEXT_STYLE_MODEL     = 0x100000,     // keeps its text models and colours them
};
enum ECtlTextMsg {
    CTLTEXT_MSG_GET_CODED_TEXT  = 84,   // result: TArray<wchar_t>
    CTLTEXT_MSG_GET_COLOR       = 85,   // result: u32
    CTLTEXT_MSG_GET_TEXT        = 86,   // result: TArray<wchar_t>
    CTLTEXT_MSG_SET_MODEL_COLOR = 87,   // data: ARGB (the value itself); CTLTEXT_STYLE_MODEL only
    CTLTEXT_MSG_SET_COLOR       = 88,   // data: ARGB (the value itself)
    CTLTEXT_MSG_SET_ATTRIBUTES  = 89,   // data: the attribute word (the value itself)
    CTLTEXT_MSG_SET_CODED_TEXT  = 90,   // data: coded string
    CTLTEXT_MSG_SET_TEXT        = 91,   // data: wide text
};
// Notification: the text was decoded; data the slot.
#define CTLTEXT_NOTIFY_DECODED 7

// Create param: a coded string or null.
i32  CtlTextProc (const FrameMsgHdr * hdr, void * data, void * result);
void CtlTextGetCodedText (FrameId frameId, TArray<wchar_t> * codedText);
u32  CtlTextGetColor (FrameId frameId);
// Empty while nothing is decoded.
void CtlTextGetText (FrameId frameId, TArray<wchar_t> * decodedText);
void CtlTextSetCodedText (FrameId frameId, const wchar_t * codedText);
void CtlTextSetText (FrameId frameId, const wchar_t * text);

//============================================================================
// Button: push button, check box and radio button
//============================================================================
enum ECtlBtnStyle {
    CTLBTN_STYLE_CANCEL         = 0x2000,   // Escape, preferred
    CTLBTN_STYLE_ENTER          = 0x4000,   // Enter and numpad Enter preferred, Space plain
    CTLBTN_STYLE_CHECKBOX       = 0x10000,
    CTLBTN_STYLE_CLICK_ON_PRESS = 0x20000,
    CTLBTN_STYLE_NO_MARK        = 0x40000,
    CTLBTN_STYLE_RADIO          = 0x80000,
    CTLBTN_STYLE_GROUP          = 0x100000, // the first radio button of a group
    CTLBTN_STYLE_WIDTH_3        = 0x200000, // minimum width 3, 4.5 (both bits) or 6 times the height
    CTLBTN_STYLE_WIDTH_4_5      = 0x400000,
    CTLBTN_STYLE_WIDTH_6        = 0x600000,
    CTLBTN_STYLE_DEFAULT        = 0x800000, // Enter, numpad Enter and Space, plain
};
enum ECtlBtnMsg {
    CTLBTN_MSG_CLICK        = 84,
    CTLBTN_MSG_SET_CHECKED  = 85,   // data: 0 or not 0 (the value itself); no notification
    CTLBTN_MSG_IS_CHECKED   = 86,   // result: u32
    CTLBTN_MSG_IS_PUSHED    = 87,   // result: u32
    CTLBTN_MSG_SET_IMAGE    = 88,   // data: image index (the value itself)
    CTLBTN_MSG_SET_LIST     = 89,   // data: image list or null; the button keeps a duplicate
    CTLBTN_MSG_SET_TEXT     = 90,   // data: coded text
    CTLBTN_MSG_FLASH        = 91,   // data: float period in seconds, or null to stop
    CTLBTN_MSG_SET_TEXT_PLAIN = 92, // data: wide text
    CTLBTN_MSG_DRAW_TEXT    = 93,   // data: CtlBtnTextRecord
    CTLBTN_MSG_GET_METRICS  = 94,   // result: CtlBtnMetrics, zero when no skin answers
};
enum ECtlBtnNotify {
    CTLBTN_NOTIFY_CLICKED   = 7,
    CTLBTN_NOTIFY_CHECKED   = 8,
    CTLBTN_NOTIFY_UNCHECKED = 9,
};
// The answer of a skin class above the button.
struct CtlBtnMetrics {
    float markHeight;
    float markWidth;
    float markGap;
    u32   imageFit;
    float insetLeft, insetBottom, insetRight, insetTop;
};
struct CtlBtnTextRecord {
    const wchar_t * text;
    FrameRectF      rect;
    u32             layoutFlags;
    u32             renderFlags;
    u32             skip;           // the flash phase: nothing is drawn
};

// Create param: a record whose first word is a coded caption or null.
i32  CtlBtnProc (const FrameMsgHdr * hdr, void * data, void * result);
void CtlBtnClick (FrameId frameId);
bool CtlBtnIsChecked (FrameId frameId);
bool CtlBtnIsPushed (FrameId frameId);
void CtlBtnSetText (FrameId frameId, const wchar_t * codedText);
void CtlBtnSetTextPlain (FrameId frameId, const wchar_t * text);
// The image list (the button keeps its own duplicate; null for none) and the image of it to show.
void CtlBtnSetIcon (FrameId frameId, HFrameImageList list, u32 index);

//============================================================================
// Text button and selectable text
//============================================================================
enum ECtlTextBtnStyle {
    CTLTEXTBTN_STYLE_ON_PRESS   = 0x2000,   // activates on press instead of release
    CTLTEXTBTN_STYLE_MODEL      = 0x4000,   // keeps its text models and colours them with the model colour
};
enum ECtlTextBtnMsg {
    CTLTEXTBTN_MSG_CLICK            = 84,   // when not pressed: activated
    CTLTEXTBTN_MSG_GET_COLOR        = 85,   // result: u32
    CTLTEXTBTN_MSG_GET_HOVER_COLOR  = 86,   // result: u32
    CTLTEXTBTN_MSG_GET_TEXT         = 87,   // data: CtlTextBtnGetTextData
    CTLTEXTBTN_MSG_GET_TEXT_LENGTH  = 88,   // result: u32
    CTLTEXTBTN_MSG_SET_COLOR        = 89,   // data: ARGB (the value itself)
    CTLTEXTBTN_MSG_SET_STYLE_VALUE  = 90,   // data: the attribute word (the value itself)
    CTLTEXTBTN_MSG_SET_HOVER_COLOR  = 91,   // data: ARGB (the value itself)
    CTLTEXTBTN_MSG_SET_MODEL_COLOR  = 92,   // data: ARGB (the value itself)
    CTLTEXTBTN_MSG_SET_TEXT         = 93,   // data: coded string
    CTLTEXTBTN_MSG_SET_PLAIN_TEXT   = 94,   // data: CtlTextBtnGetTextData
};
enum ECtlTextBtnNotify {
    CTLTEXTBTN_NOTIFY_ACTIVATED = 7,
    CTLTEXTBTN_NOTIFY_HOVER     = 8,        // data: 1 entered, 0 left
    CTLTEXTBTN_NOTIFY_DECODED   = 9,        // data: the slot
};
// A buffer of maxChars characters, the terminator included.
struct CtlTextBtnGetTextData {
    wchar_t * text;
    u32       maxChars;
};

// Create param: a coded string or null.
i32  CtlTextBtnProc (const FrameMsgHdr * hdr, void * data, void * result);
// Always terminated; empty while nothing is decoded.
void CtlTextBtnGetText (FrameId frameId, wchar_t * buffer, u32 maxChars);
void CtlTextBtnSetStyleValue (FrameId frameId, u32 value);
void CtlTextBtnSetText (FrameId frameId, const wchar_t * codedText);
void CtlTextBtnSetPlainText (FrameId frameId, const wchar_t * text, u32 maxChars);

enum ECtlTextSelStyle {
    CTLTEXTSEL_STYLE_ON_RELEASE   = 0x2000,
    CTLTEXTSEL_STYLE_ONE_LINE     = 0x4000, // an empty control measures one line high
    CTLTEXTSEL_STYLE_HOVER_SELECT = 0x8000, // asks to be selected when the pointer moves over it
};
enum ECtlTextSelMsg {
    CTLTEXTSEL_MSG_DESELECT          = 84,
    CTLTEXTSEL_MSG_SELECT            = 85,
    CTLTEXTSEL_MSG_GET_NUMBER        = 86,  // result: CtlTextSelectableNumber
    CTLTEXTSEL_MSG_GET_STATE         = 87,  // result: u32 selectable
    CTLTEXTSEL_MSG_GET_SELECTION     = 88,  // result: u32 selected
    CTLTEXTSEL_MSG_GET_TEXT          = 89,  // result: TArray<wchar_t>
    CTLTEXTSEL_MSG_SET_NUMBER        = 90,  // data: CtlTextSelectableNumber
    CTLTEXTSEL_MSG_SET_SELECTABLE    = 91,  // data: 0 or 1 (the value itself)
    CTLTEXTSEL_MSG_SET_CODED_TEXT    = 92,  // data: coded string or null
    CTLTEXTSEL_MSG_SET_TEXT          = 93,  // data: wide text or null
    CTLTEXTSEL_MSG_DRAW_TEXT         = 94,  // data: CtlTextSelectableDraw
    CTLTEXTSEL_MSG_DRAW_TEXT_NUMBER  = 95,  // data: CtlTextSelectableDraw
    CTLTEXTSEL_MSG_DRAW_BACKGROUND   = 96,  // data: FrameBuildContent
};
enum ECtlTextSelNotify {
    CTLTEXTSEL_NOTIFY_UNSELECT    = 7,      // lost selectability or was disabled while selected
    CTLTEXTSEL_NOTIFY_WANT_SELECT = 8,      // the owner answers with CTLTEXTSEL_MSG_SELECT
    CTLTEXTSEL_NOTIFY_ACTIVATED   = 9,      // data: the mouse message data
    CTLTEXTSEL_NOTIFY_DECODED     = 10,     // data: the slot
};
struct CtlTextSelectableNumber {
    i32   number;           // -1: none
    float columnWidth;
};
struct CtlTextSelectableDraw {
    const wchar_t *    text;
    u32                length;
    FrameRectF         rect;
    u32                layoutFlags;
    u32                attributes;
    FrameTextParams *  params;
    TArray<HGrModel> * models;
};

// Create param: a coded string or null.
i32  CtlTextSelectableProc (const FrameMsgHdr * hdr, void * data, void * result);
// -1, 0 or 1; digit runs compare as numbers, but only after the rest of the texts agree.
i32  CtlTextSelectableCompare (const wchar_t * a, const wchar_t * b);
// True when a sorts after b.
bool CtlTextSelectableCompareFrames (FrameId a, FrameId b);
u32  CtlTextSelectableGetState (FrameId frameId);
u32  CtlTextSelectableGetSelection (FrameId frameId);
// An empty string when nothing is decoded.
void CtlTextSelectableGetText (FrameId frameId, TArray<wchar_t> * text);
void CtlTextSelectableSetNumber (FrameId frameId, i32 number, float columnWidth);

//============================================================================
// Scroll bar: tells its parent what the user asked for; the parent sets the
// position
//============================================================================
enum ECtlScrollStyle {
    CTL_SCROLL_STYLE_HORIZONTAL = 0x2000,   // along x; without it along y, the start at the top
    CTL_SCROLL_STYLE_REVERSE    = 0x4000,   // range.min at the end arrow; line and page requests swapped
    CTL_SCROLL_STYLE_NO_TRACK   = 0x8000,   // the two arrows alone
};
enum ECtlScrollMsg {
    CTL_SCROLL_MSG_GET_METRICS  = 84,   // result: CtlScrollMetrics; the scroll bar asks, a skin answers
    CTL_SCROLL_MSG_GET_ELEMENT  = 85,   // result: u32 CtlScrollElement under the held press
    CTL_SCROLL_MSG_GET_SIZE     = 86,   // result: u32
    CTL_SCROLL_MSG_GET_POS      = 87,   // result: i32
    CTL_SCROLL_MSG_GET_RANGE    = 88,   // result: CtlScrollRange
    CTL_SCROLL_MSG_SMOOTH       = 89,   // data: i32 delta (the value itself)
    CTL_SCROLL_MSG_SHOW_SPAN    = 90,   // data: CtlScrollRange, the half-open span [min, max)
    CTL_SCROLL_MSG_SET_SIZE     = 91,   // data: u32 page size (the value itself); 0 counts as 1
    CTL_SCROLL_MSG_SET_POS      = 92,   // data: i32 (the value itself)
    CTL_SCROLL_MSG_SET_RANGE    = 93,   // data: CtlScrollRange
};
enum ECtlScrollNotify {
    CTL_SCROLL_NOTIFY_LINE_NEXT = 7,    // one line towards range.max
    CTL_SCROLL_NOTIFY_LINE_PREV = 8,    // one line towards range.min
    CTL_SCROLL_NOTIFY_PAGE_NEXT = 9,
    CTL_SCROLL_NOTIFY_PAGE_PREV = 10,
    CTL_SCROLL_NOTIFY_POS       = 11,   // data: the i32 position to take (the value itself)
};
// What a press hits.
enum CtlScrollElement {
    CTL_SCROLL_ELEMENT_NONE        = 0,
    CTL_SCROLL_ELEMENT_END_ARROW   = 1,
    CTL_SCROLL_ELEMENT_START_ARROW = 2,
    CTL_SCROLL_ELEMENT_PAGE_AFTER  = 3,     // between the thumb and the end arrow
    CTL_SCROLL_ELEMENT_PAGE_BEFORE = 4,
    CTL_SCROLL_ELEMENT_THUMB       = 5,
};
// The parts a skin draws for message 1, in layer 4 but the thumb in layer 5.
enum ECtlScrollPart {
    CTL_SCROLL_PART_END_ARROW   = 1,
    CTL_SCROLL_PART_START_ARROW = 2,
    CTL_SCROLL_PART_TRACK       = 3,
    CTL_SCROLL_PART_THUMB       = 4,
};
// Inclusive, max >= min.
struct CtlScrollRange {
    i32 min;
    i32 max;
};
// A zero keeps the default: the bar's breadth for the arrow length.
struct CtlScrollMetrics {
    float breadth;
    float arrowLength;
};

i32              CtlScrollProc (const FrameMsgHdr * hdr, void * data, void * result);
CtlScrollRange * CtlScrollGetRange (CtlScrollRange * range, FrameId frameId);
// The page is smaller than the range.
bool             CtlScrollIsNeeded (FrameId frameId);

//============================================================================
// Input-method windows: the candidate list and the reading string that the
// edit control shows under itself while an input method composes
//============================================================================
enum ECtlImeMsg {
    CTL_IME_CAND_MSG_SETUP        = 85,     // result: CtlImeCandSetup pre-filled with the defaults, sent to itself
    CTL_IME_READING_MSG_DRAW_TEXT = 85,     // data: FrameTextRecord, sent to itself
};
// What a skin class above the candidate window may replace: its children's procedures and its metrics.
struct CtlImeCandSetup {
    FrameProc nextPageProc;
    FrameProc prevPageProc;
    FrameProc entryProc;
    FrameProc scrollProc;
    FrameProc indicatorProc;
    float     prevPageGap;          // left of the previous-page button
    float     scrollGap;            // left of the scroll bar
    float     indicatorGap;         // left of the page indicator
    float     numberWidthH;         // the entries' number column in horizontal layout
    float     minWidthV;            // the window's least width in vertical layout
    float     numberWidthV;         // the entries' number column in vertical layout
};

//============================================================================
// Edit control: one line of text with caret, selection, clipboard and the
// input method
//============================================================================
enum ECtlEditStyle {
    CTL_EDIT_STYLE_ALPHA          = 0x2000,     // letters
    CTL_EDIT_STYLE_LOWER          = 0x4000,     // with CTL_EDIT_STYLE_UPPER: word capitals
    CTL_EDIT_STYLE_UPPER          = 0x8000,
    CTL_EDIT_STYLE_NO_PASTE       = 0x10000,
    CTL_EDIT_STYLE_ENABLE_IME     = 0x20000,
    CTL_EDIT_STYLE_MULTILINE      = 0x80000,
    CTL_EDIT_STYLE_MULTIWORD      = 0x100000,   // single spaces between words; a trailing one is not read back
    CTL_EDIT_STYLE_NO_NEWLINE     = 0x200000,
    CTL_EDIT_STYLE_NO_WHITESPACE  = 0x400000,
    CTL_EDIT_STYLE_NUMERIC        = 0x800000,   // digits 0-9
    CTL_EDIT_STYLE_PASSWORD       = 0x1000000,
    CTL_EDIT_STYLE_KEEP_SELECTION = 0x2000000,  // focus changes leave caret and selection alone
};
enum ECtlEditMsg {
    CTL_EDIT_MSG_GET_READ_ONLY    = 84,     // result: u32
    CTL_EDIT_MSG_GET_TEXT         = 85,     // data: the buffer size (the value itself); result: wchar_t buffer
    CTL_EDIT_MSG_GET_TEXT_LENGTH  = 86,     // result: u32
    CTL_EDIT_MSG_SET_IMAGES       = 87,     // data: CtlEditImages
    CTL_EDIT_MSG_SET_MAX_LENGTH   = 88,     // data: capacity with the terminator (the value itself)
    CTL_EDIT_MSG_SET_READ_ONLY    = 89,     // data: word (the value itself)
    CTL_EDIT_MSG_SET_HINT         = 90,     // data: coded text or null
    CTL_EDIT_MSG_SET_SELECTION    = 91,     // data: CtlEditSelection
    CTL_EDIT_MSG_SET_TEXT         = 92,     // data: text
    CTL_EDIT_MSG_DRAW_TEXT        = 93,     // data: FrameTextRecord, sent to itself
    CTL_EDIT_MSG_GET_CAPS_WARNING = 94,     // result: CtlEditCapsWarning, sent to itself
    CTL_EDIT_MSG_GET_IME_PROCS    = 95,     // result: CtlEditImeProcs, sent to itself
};
enum ECtlEditNotify {
    CTL_EDIT_NOTIFY_CHANGED    = 7,
    CTL_EDIT_NOTIFY_FOCUS      = 8,
    CTL_EDIT_NOTIFY_FOCUS_LOST = 9,
    CTL_EDIT_NOTIFY_ENTER      = 10,
    CTL_EDIT_NOTIFY_ESCAPE     = 11,
    CTL_EDIT_NOTIFY_TAB        = 12,
};
struct CtlEditImages {
    u32         count;
    const u32 * values;     // one highlight value per character
};
struct CtlEditSelection {
    u32 cursorIndex;
    u32 selectionTermIndex;
};
struct CtlEditCapsWarning {
    const wchar_t * codedText;
    FrameProc       extraProc;
};
struct CtlEditImeProcs {
    FrameProc candidates;
    FrameProc reading;
    FrameProc scrollBar;
};

i32  CtlEditProc (const FrameMsgHdr * hdr, void * data, void * result);
// bufferChars with the terminator.
void CtlEditGetText (FrameId frameId, u32 bufferChars, wchar_t * buffer);
u32  CtlEditGetTextLength (FrameId frameId);
void CtlEditSetImages (FrameId frameId, u32 count, const u32 * values);
void CtlEditSetMaxLength (FrameId frameId, u32 capacity);
void CtlEditSetSelection (FrameId frameId, u32 cursorIndex, u32 selectionIndex);
void CtlEditSetText (FrameId frameId, const wchar_t * text);
// Whether edit controls may open the on-screen keyboard.
void CtlEditSetGlobalValue (u32 enabled);

//============================================================================
// Auto-complete edit: an edit control that lists the owner's candidate texts
// beginning with what was typed and completes the text inline
//============================================================================
enum ECtlEditAutoCompleteStyle {
    CTL_EDIT_AUTOCOMPLETE_STYLE_SHOW_EMPTY = 0x4000000,     // the list shows while the text is empty, too
};
enum ECtlEditAutoCompleteMsg {
    CTL_EDIT_AUTOCOMPLETE_MSG_SET_CANDIDATES = 96,  // data: CtlEditAutoCompleteCandidates
    CTL_EDIT_AUTOCOMPLETE_MSG_GET_LIST_SETUP = 97,  // result: CtlEditAutoCompleteSetup pre-filled, sent to itself
};
// Consecutive zero-terminated coded texts; empty ones are skipped, and a last one without its terminator ends
// at the block's length.
struct CtlEditAutoCompleteCandidates {
    const wchar_t * block;
    u32             reserved;
    u32             length;     // of the block, in wide characters
};
// What a skin class above the control may replace: the list's procedures and where it hangs.
struct CtlEditAutoCompleteSetup {
    FrameProc itemProc;         // the selectable text's
    FrameProc viewProc;         // the scrolling view's
    float     xOffset;          // of the list's left edge from the control's
    float     extraWidth;
    float     gapAbove;         // when the list opens above the control
    float     gapBelow;
    float     maxHeight;
};

// Its base is CtlEditProc.
i32 CtlEditAutoCompleteProc (const FrameMsgHdr * hdr, void * data, void * result);

//============================================================================
// Scrolling view: one page larger than the view seen through a clipping
// container, with an optional header and the scroll bars it needs
//============================================================================
enum ECtlViewStyle {
    CTL_VIEW_STYLE_ALIGN_BOTTOM     = 0x2000,   // a page lower than the viewport sits at its bottom
    CTL_VIEW_STYLE_ALIGN_RIGHT      = 0x4000,   // a page narrower than the viewport sits at its right
    CTL_VIEW_STYLE_SCROLL_ON_BOTTOM = 0x8000,   // a horizontal bar is allowed, along the bottom edge
    CTL_VIEW_STYLE_SCROLL_ON_LEFT   = 0x10000,  // a vertical bar is allowed, along the left edge
    CTL_VIEW_STYLE_SCROLL_ON_RIGHT  = 0x20000,  // a vertical bar is allowed, along the right edge
    CTL_VIEW_STYLE_SCROLL_ON_TOP    = 0x40000,  // a horizontal bar is allowed, along the top edge
    CTL_VIEW_STYLE_SCROLL_ALWAYS    = 0x80000,  // the allowed bars exist even when the page fits
};
// The view's own ids count down, so that every other control message can reach the page through the view.
enum ECtlViewMsg {
    CTL_VIEW_MSG_GET_HEADER           = 0x7FFFFFFF, // result: FrameId, 0 for none
    CTL_VIEW_MSG_GET_HORZ_SCROLL_DATA = 0x7FFFFFFE, // result: CtlViewScrollData
    CTL_VIEW_MSG_GET_SKIN             = 0x7FFFFFFD, // result: FrameProc; asked by the view, answered above it or the page
    CTL_VIEW_MSG_GET_PAGE             = 0x7FFFFFFC, // result: FrameId, 0 for none
    CTL_VIEW_MSG_GET_SCROLL_DATA      = 0x7FFFFFFB, // result: CtlViewScrollData of the vertical bar
    CTL_VIEW_MSG_SET_LAYOUT_VALUE     = 0x7FFFFFFA, // data: 0 hides the bars that exist (the value itself)
    CTL_VIEW_MSG_ENSURE_VISIBLE       = 0x7FFFFFF9, // data: FrameRectF in page coordinates
    CTL_VIEW_MSG_CREATE_HEADER        = 0x7FFFFFF8, // data: CtlViewCreateData
    CTL_VIEW_MSG_SET_HORZ_SCROLL_POS  = 0x7FFFFFF7, // data: i32 (the value itself)
    CTL_VIEW_MSG_SET_PARAM            = 0x7FFFFFF6, // data: i32 line step (the value itself)
    CTL_VIEW_MSG_CREATE_PAGE          = 0x7FFFFFF5, // data: CtlViewCreateData
    CTL_VIEW_MSG_SET_SCROLL_POS       = 0x7FFFFFF4, // data: i32 (the value itself)
    CTL_VIEW_MSG_SHOW_HEADER          = 0x7FFFFFF3, // data: 0 or 1 (the value itself)
};
// Notification: a layout changed the page's size; data CtlViewResizeInfo.
#define CTL_VIEW_NOTIFY_RESIZED 0x7FFFFFFFu

// Child codes of the view.
enum ECtlViewChild {
    CTL_VIEW_CHILD_CONTAINER   = 0,     // the page is its child 0
    CTL_VIEW_CHILD_HEADER      = 1,
    CTL_VIEW_CHILD_HORZ_SCROLL = 2,
    CTL_VIEW_CHILD_VERT_SCROLL = 3,
};

// The page or the header to create; also the view's create param (or null).
struct CtlViewCreateData {
    u32       style;
    FrameProc proc;
    void *    createParam;
};
// One scroll bar as the view reports it; all zero when it does not exist.
struct CtlViewScrollData {
    u32            size;
    CtlScrollRange range;
    i32            pos;
};
struct CtlViewResizeInfo {
    Vec2              pageBefore;
    CtlViewScrollData horzBefore;
    CtlViewScrollData vertBefore;
    Vec2              pageAfter;
    CtlViewScrollData horzAfter;
    CtlViewScrollData vertAfter;
};

i32     CtlViewProc (const FrameMsgHdr * hdr, void * data, void * result);
// The class of the view's clipping container.
i32     CtlViewContainerProc (const FrameMsgHdr * hdr, void * data, void * result);
FrameId CtlViewGetHeader (FrameId frameId);
void    CtlViewGetHorzScrollData (FrameId frameId, CtlViewScrollData * scrollData);
FrameId CtlViewGetPage (FrameId frameId);
void    CtlViewGetScrollData (FrameId frameId, CtlViewScrollData * scrollData);
void    CtlViewSetLayoutValue (FrameId frameId, bool showBars);
// Scrolls the least that brings the rect, in page coordinates, into the viewport.
void    CtlViewEnsureVisible (FrameId frameId, const FrameRectF & rect);
void    CtlViewCreateHeader (FrameId frameId, u32 style, FrameProc proc, void * createParam);
void    CtlViewSetHorzScrollPos (FrameId frameId, i32 pos);
// The line step of the arrows and the wheel.
void    CtlViewSetParam (FrameId frameId, i32 step);
void    CtlViewCreatePage (FrameId frameId, u32 style, FrameProc proc, void * createParam);
void    CtlViewSetScrollPos (FrameId frameId, i32 pos);
void    CtlViewShowHeader (FrameId frameId, bool show);

//============================================================================
// Frame list: child frames as items in child order, optionally sorted,
// stacked from the top; a selection layer can go above it
//============================================================================
enum ECtlFrameListStyle {
    CTL_FRAME_LIST_STYLE_LAYOUT_HIDDEN   = 0x2000,  // hidden items keep their place
    CTL_FRAME_LIST_STYLE_NATURAL_WIDTH   = 0x4000,  // the list measures as wide as its widest item
    CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR = 0x8000, // a selected item going away hands the selection on
    CTL_FRAME_LIST_STYLE_SELECT_FIRST    = 0x10000, // the first item added to an empty list is selected
};
enum ECtlFrameListMsg {
    CTL_FRAME_LIST_MSG_DESTROY_ITEMS    = 84,
    CTL_FRAME_LIST_MSG_ADD_ITEM         = 85,   // data: CtlFrameListAddData, result: FrameId, 0 when it failed
    CTL_FRAME_LIST_MSG_REMOVE_ITEM      = 86,   // data: i32 child code (the value itself)
    CTL_FRAME_LIST_MSG_GET_RELATED_ITEM = 87,   // data: CtlFrameListRelated
    CTL_FRAME_LIST_MSG_FIND_ITEM        = 88,   // data: CtlFrameListRelated; shown items only
    CTL_FRAME_LIST_MSG_GET_ITEM_FRAME   = 89,   // data: i32 child code (the value itself), result: FrameId
    CTL_FRAME_LIST_MSG_GET_ITEM_RECT    = 90,   // data: i32 child code (the value itself), result: FrameRectF
    CTL_FRAME_LIST_MSG_IS_EMPTY         = 91,   // result: u32
    CTL_FRAME_LIST_MSG_IS_ITEM_SHOWN    = 92,   // data: i32 child code (the value itself), result: u32
    CTL_FRAME_LIST_MSG_REORDER_ITEM     = 93,   // data: CtlFrameListReorder
    CTL_FRAME_LIST_MSG_SORT_ALL         = 94,
    CTL_FRAME_LIST_MSG_SORT_ITEM        = 95,   // data: i32 child code (the value itself)
    CTL_FRAME_LIST_MSG_SET_ARRANGE_PROC = 96,   // data: CtlFrameListArrangeProc
    CTL_FRAME_LIST_MSG_SET_MEASURE_PROC = 97,   // data: CtlFrameListMeasureProc
    CTL_FRAME_LIST_MSG_SET_SORT_HANDLER = 98,   // data: CtlFrameListSortHandler
    CTL_FRAME_LIST_MSG_SHOW_ITEM        = 99,   // data: CtlFrameListShow
    // The selection layer's.
    CTL_FRAME_LIST_MSG_CLEAR_SELECTION  = 100,
    CTL_FRAME_LIST_MSG_GET_SELECTION    = 101,  // result: CtlFrameListSelection
    CTL_FRAME_LIST_MSG_SELECT           = 102,  // data: i32 child code (the value itself)
};
// Messages the selection layer sends to an item.
enum ECtlFrameListItemMsg {
    CTL_FRAME_LIST_ITEM_MSG_DESELECT = 84,
    CTL_FRAME_LIST_ITEM_MSG_SELECT   = 85,
};
enum ECtlFrameListNotify {
    CTL_FRAME_LIST_NOTIFY_ITEM       = 7,   // data: CtlFrameListItemNotify
    CTL_FRAME_LIST_NOTIFY_UNSELECTED = 8,   // data: the i32 child code that stopped being selected (the value itself)
    CTL_FRAME_LIST_NOTIFY_SELECTED   = 9,   // data: the i32 child code newly selected (the value itself)
};
// What an item tells the selection layer.
enum ECtlFrameListItemNotify {
    CTL_FRAME_LIST_ITEM_NOTIFY_GONE        = 7, // the item stops being selectable
    CTL_FRAME_LIST_ITEM_NOTIFY_WANT_SELECT = 8,
};
enum ECtlFrameListRelation {
    CTL_FRAME_LIST_REL_NEXT  = 0,
    CTL_FRAME_LIST_REL_PREV  = 1,
    CTL_FRAME_LIST_REL_FIRST = 2,
    CTL_FRAME_LIST_REL_LAST  = 3,
};

// True when the first item must come after the second; false for equal items.
typedef bool (*CtlFrameListSortHandler)(FrameId first, FrameId second);
// Places the items (in child order) in a list of the size given.
typedef void (*CtlFrameListArrangeProc)(const TArray<FrameId> & items, const Vec2 & size);
// Writes the list's desired size for the offered one.
typedef void (*CtlFrameListMeasureProc)(const TArray<FrameId> & items, const FrameMeasureData * measure);

struct CtlFrameListAddData {
    u32       style;
    i32       childCode;
    FrameProc proc;
    void *    createParam;
};
// Each out may be null; 0 and 0 when there is no such item.
struct CtlFrameListRelated {
    u32       relation;     // ECtlFrameListRelation
    i32       childCode;
    FrameId * outFrameId;
    i32 *     outChildCode;
};
struct CtlFrameListReorder {
    i32 childCode;
    u32 relation;           // after (0) or before (1) the sibling, to the front (2), to the end (3)
    i32 siblingCode;
};
struct CtlFrameListShow {
    i32 childCode;
    u32 show;
};
struct CtlFrameListSelection {
    u32 hasSelection;
    i32 childCode;
};
// An item's notification as the list passes it on.
struct CtlFrameListItemNotify {
    FrameId itemFrameId;
    i32     childCode;
    u32     notifyId;
    void *  value;
    void *  data;
};

i32     CtlFrameListProc (const FrameMsgHdr * hdr, void * data, void * result);
// The selection layer; its base is CtlFrameListProc.
i32     CtlFrameListSelectProc (const FrameMsgHdr * hdr, void * data, void * result);
FrameId CtlFrameListAddItem (FrameId frameId, u32 style, i32 childCode, FrameProc proc, void * createParam);
void    CtlFrameListGetRelatedItem (FrameId frameId, u32 relation, i32 childCode, FrameId * outFrameId,
                                    i32 * outChildCode);
// The nearest shown item in the relation.
void    CtlFrameListFindItem (FrameId frameId, u32 relation, i32 childCode, FrameId * outFrameId,
                              i32 * outChildCode);
FrameId CtlFrameListGetItemFrameId (FrameId frameId, i32 childCode);
// In root coordinates.
void    CtlFrameListGetItemRect (FrameId frameId, i32 childCode, FrameRectF * rect);
bool    CtlFrameListIsEmpty (FrameId frameId);
bool    CtlFrameListIsItemShown (FrameId frameId, i32 childCode);
void    CtlFrameListReorderItem (FrameId frameId, i32 childCode, u32 relation, i32 siblingCode);
void    CtlFrameListSortAll (FrameId frameId);
void    CtlFrameListSortItem (FrameId frameId, i32 childCode);
void    CtlFrameListSetArrangeProc (FrameId frameId, CtlFrameListArrangeProc proc);
void    CtlFrameListSetMeasureProc (FrameId frameId, CtlFrameListMeasureProc proc);
void    CtlFrameListSetSortHandler (FrameId frameId, CtlFrameListSortHandler handler);
void    CtlFrameListShowItem (FrameId frameId, i32 childCode, bool show);
void    CtlFrameListClearSelection (FrameId frameId);
// False when nothing is selected; the code is written either way (0 for none).
bool    CtlFrameListGetSelection (FrameId frameId, i32 * selectedCode);
void    CtlFrameListSelect (FrameId frameId, i32 childCode);

//============================================================================
// Markup text: a decoded coded string with line breaks, styles, colours,
// indentation, bullets, images and anchors that become text buttons
//============================================================================
enum ECtlTextMlStyle {
    CTLTEXTML_STYLE_ONE_LINE_RUNS   = 0x2000,   // every run laid out on one line, unwrapped
    CTLTEXTML_STYLE_COLLECT_ANCHORS = 0x4000,   // anchors neither drawn nor buttons: reported by notification 7
    CTLTEXTML_STYLE_ANCHOR_ON_PRESS = 0x8000,   // anchor buttons act when pressed
};
enum ECtlTextMlMsg {
    CTLTEXTML_MSG_FLUSH                   = 84,
    CTLTEXTML_MSG_GET_ANCHOR_TEXT         = 85, // data: CtlTextMlAnchorQuery, result: wide buffer
    CTLTEXTML_MSG_GET_ANCHOR_STORED_TEXT  = 86, // data: CtlTextMlAnchorQuery, result: wide buffer
    CTLTEXTML_MSG_GET_TAIL                = 87, // result: TArray<wchar_t>, the decoded text
    CTLTEXTML_MSG_GET_BASE_TEXT           = 88, // result: TArray<wchar_t>, the coded text
    CTLTEXTML_MSG_SET_LINK_COLOR          = 89, // data: pointer to ARGB
    CTLTEXTML_MSG_SET_ANCHOR_ATTRIBUTES   = 90, // data: pointer to u32
    CTLTEXTML_MSG_SET_LINK_HOVER_COLOR    = 91, // data: pointer to ARGB
    CTLTEXTML_MSG_SET_TEXT_COLOR          = 92, // data: pointer to ARGB
    CTLTEXTML_MSG_SET_EDIT_ON_DECODE      = 93, // data: pointer to u32
    CTLTEXTML_MSG_SET_INITIAL_ATTRIBUTES  = 94, // data: pointer to u32
    CTLTEXTML_MSG_SET_CODED_TEXT          = 96, // data: coded string
    CTLTEXTML_MSG_SET_CODED_TEXT_IMAGES   = 97, // data: CtlTextMlImagesMsg
};
enum ECtlTextMlNotify {
    CTLTEXTML_NOTIFY_ANCHORS    = 7,    // data: CtlTextMlAnchors, under CTLTEXTML_STYLE_COLLECT_ANCHORS
    CTLTEXTML_NOTIFY_ANCHOR     = 8,    // data: CtlTextMlAnchorNote
    CTLTEXTML_NOTIFY_EDIT       = 9,    // data: TArray<wchar_t> holding the decoded text, which the parent may change
    CTLTEXTML_NOTIFY_DECODED    = 10,   // data: the slot
};
struct CtlTextMlAnchorQuery {
    u32 anchorId;
    u32 maxChars;       // of the result buffer, the terminator included
};
struct CtlTextMlAnchor {
    u32     anchorId;
    wchar_t text[128];
};
struct CtlTextMlAnchors {
    const CtlTextMlAnchor * anchors;
    u32                     count;
};
// An anchor button's notification 7, or a press on an image inside an anchor.
struct CtlTextMlAnchorNote {
    u32    anchorId;
    void * data;        // the child's notification data
};
struct CtlTextMlImagesMsg {
    const wchar_t *         codedText;
    u32                     imageCount;
    const wchar_t * const * imageFilenames;
};

// Create param: a coded string or null.
i32  CtlTextMlProc (const FrameMsgHdr * hdr, void * data, void * result);
void CtlTextMlFlush (FrameId frameId);
// The shown texts of every anchor button with the id, joined; always terminated.
void CtlTextMlGetAnchorText (FrameId frameId, u32 anchorId, wchar_t * buffer, u32 maxChars);
void CtlTextMlGetAnchorStoredText (FrameId frameId, u32 anchorId, wchar_t * buffer, u32 maxChars);
void CtlTextMlGetTail (FrameId frameId, TArray<wchar_t> * text);
void CtlTextMlGetBaseText (FrameId frameId, TArray<wchar_t> * text);
void CtlTextMlSetLinkHoverColor (FrameId frameId, u32 argb);
void CtlTextMlSetEditOnDecode (FrameId frameId, u32 editOnDecode);
void CtlTextMlSetInitialAttributes (FrameId frameId, u32 attributes);
void CtlTextMlSetCodedText (FrameId frameId, const wchar_t * codedText);
// The list bullet's art file (null releases it), its artwork size, the shown part and the offset from its place.
void CtlTextMlInitResources (const wchar_t * bulletFilename, const Vec2 & artSize, const Vec2 & viewPos,
                             const Vec2 & viewSize, const Vec2 & offset);

//============================================================================
// Image and image-list controls: a picture in a frame, reporting pointer
// events to the parent
//============================================================================
enum ECtlImgStyle {
    CTL_IMG_STYLE_CROP_CENTER = 0x2000,
    CTL_IMG_STYLE_CROP_ORIGIN = 0x4000,     // takes precedence over CTL_IMG_STYLE_CROP_CENTER
    CTL_IMG_STYLE_FIT         = 0x8000,     // only without a crop style
};
enum ECtlImgMsg {
    CTL_IMG_MSG_TEX_TO_FRAME    = 84,   // data: CtlImgConvert, a texture point
    CTL_IMG_MSG_FRAME_TO_TEX    = 85,   // data: CtlImgConvert, a frame point
    CTL_IMG_MSG_SET_TEXTURE     = 86,   // data: CtlImgTexture
    CTL_IMG_MSG_SET_TRANSFORMS  = 87,   // data: CtlImgTransforms
};
enum ECtlImgNotify {
    CTL_IMG_NOTIFY_MOUSE_FOCUS  = 7,    // data: the engine message's data
    CTL_IMG_NOTIFY_MOUSE_DOWN   = 8,
    CTL_IMG_NOTIFY_DRAG_END     = 9,
};
struct CtlImgTexture {
    HGrTexture texture;         // may be null
    FrameUv    extent;
    FrameUv    origin;
    Vec2       naturalSize;
};
struct CtlImgConvert {
    float  x, y;
    Vec2 * out;
};
struct CtlImgTransform {
    u32   slot;                 // the model's texture-transform slot
    float rows[3][4];
};
struct CtlImgTransforms {
    u32                     count;
    const CtlImgTransform * transforms;
};

// Create param: a CtlImgTexture or null.
i32  CtlImgProc (const FrameMsgHdr * hdr, void * data, void * result);
void CtlImgSetTexture (FrameId frameId, HGrTexture texture, const Vec2 & naturalSize, const FrameUv & extent,
                       const FrameUv & origin);

enum ECtlImageListMsg {
    CTL_IMAGE_LIST_MSG_GET_IMAGE = 84,  // result: CtlImageListImage, the list a new duplicate the caller closes
    CTL_IMAGE_LIST_MSG_GET_INDEX = 85,  // result: i32
    CTL_IMAGE_LIST_MSG_SET_INDEX = 86,  // data: the index (the value itself)
    CTL_IMAGE_LIST_MSG_SET_IMAGE = 87,  // data: CtlImageListImage
};
struct CtlImageListImage {
    HFrameImageList imageList;
    i32             index;      // -1: none
};

// Create param: a CtlImageListImage or null.
i32  CtlImageListProc (const FrameMsgHdr * hdr, void * data, void * result);
void CtlImageListSetImage (FrameId frameId, HFrameImageList imageList, i32 index);

//============================================================================
// Model controls: a graphics model in the frame's content (the drag model),
// and an engine model lit and rendered through the frame's own camera
//============================================================================
enum ECtlDragModelMsg {
    CTL_DRAG_MODEL_MSG_SET_MODEL = 84,  // data: pointer to a graphics model handle, which may be null
};

// Create param: null or a pointer to a graphics model handle. The control keeps a duplicate.
i32  CtlDragModelProc (const FrameMsgHdr * hdr, void * data, void * result);
void CtlDragModelSetModel (FrameId frameId, HGrModel model);

enum ECtl3dModelMsg {
    CTL_3D_MODEL_MSG_SET_EYE        = 84,   // data: Vec3
    CTL_3D_MODEL_MSG_SET_LIGHT      = 85,   // data: Ctl3dModelLight
    CTL_3D_MODEL_MSG_SET_MODEL_FILE = 87,   // data: Ctl3dModelFile
    CTL_3D_MODEL_MSG_PLAY_SEQUENCE  = 88,   // data: Ctl3dModelSequence
    CTL_3D_MODEL_MSG_SET_TARGET     = 89,   // data: Vec3
};
// Colours are red, green and blue bytes in one word (0x00RRGGBB). Both intensities 0: no light.
struct Ctl3dModelLight {
    u32   color2;
    float intensity2;
    float direction[3];
    u32   color;
    float intensity;
};
struct Ctl3dModelFile {
    const wchar_t * fileName;
};
struct Ctl3dModelSequence {
    u32 flags;          // ModelPlaySequence's play flags
    u32 sequenceId;
};

// Create param: none. The frame needs FRAME_STYLE_VIEW_3D to be asked to render; the control draws nothing
// until it has both a model and a light, and while its eye and target give no view direction.
i32  Ctl3dModelProc (const FrameMsgHdr * hdr, void * data, void * result);
void Ctl3dModelSetEye (FrameId frameId, const Vec3 * eye);
void Ctl3dModelSetDirectionalLight (FrameId frameId, const Vec3 & direction, u32 color2, float intensity2, u32 color,
                                    float intensity);
void Ctl3dModelSetModelFile (FrameId frameId, const wchar_t * fileName);
void Ctl3dModelPlaySequence (FrameId frameId, u32 sequenceId, u32 flags);

//============================================================================
// Page control: pages shown one at a time, each with a tab button in a row
// above them; a page under its code (0 or more), its tab under ~code
//============================================================================
enum ECtlPageStyle {
    CTL_PAGE_STYLE_HIDE_SINGLE_TAB    = 0x2000,
    CTL_PAGE_STYLE_FIT_CURRENT_HEIGHT = 0x8000,
    CTL_PAGE_STYLE_FIT_CURRENT_WIDTH  = 0x10000,
    CTL_PAGE_STYLE_WRAP_TABS          = 0x20000,
};
enum ECtlPageMsg {
    CTL_PAGE_MSG_ADD             = 84,  // data: CtlPageAddRecord, result: FrameId or null
    CTL_PAGE_MSG_DISABLE         = 85,  // data: page code (the value itself)
    CTL_PAGE_MSG_ENABLE          = 86,  // data: page code (the value itself)
    CTL_PAGE_MSG_GET_CURRENT     = 87,  // result: i32, -1 none
    CTL_PAGE_MSG_GET_PAGE        = 88,  // data: page code, result: FrameId
    CTL_PAGE_MSG_GET_PAGE_CODE   = 89,  // data: button code, result: i32
    CTL_PAGE_MSG_IS_PAGE_ENABLED = 90,  // data: page code, result: u32
    CTL_PAGE_MSG_SELECT          = 91,  // data: page code; no notification
    CTL_PAGE_MSG_GET_METRICS     = 92,  // data: single-tab flag (the value itself), result: CtlPageMetrics
};
enum ECtlPageNotify {
    CTL_PAGE_NOTIFY_SELECTED = 7,       // data: page code
    CTL_PAGE_NOTIFY_PAGE     = 8,       // data: CtlPageNote
};
struct CtlPageMetrics {
    FrameProc pageProc;                 // may be null
    FrameProc tabProc;                  // may be null
    float     tabLeftMargin;
    float     tabSpacing;
    float     tabGap;                   // between the tab row and the pages
    float     tabRowHeight;
    float     minTabWidth;
};
struct CtlPageAddRecord {
    void *    tabParam;
    u32       pageStyle;
    i32       pageCode;                 // 0 or more
    FrameProc pageProc;
    void *    pageParam;
};
struct CtlPageNote {
    i32    pageCode;
    u32    notifyId;
    void * value;
};

i32     CtlPageProc (const FrameMsgHdr * hdr, void * data, void * result);
FrameId CtlPageAdd (FrameId frameId, void * tabParam, u32 pageStyle, i32 pageCode, FrameProc pageProc,
                    void * pageParam);
FrameId CtlPageGetPage (FrameId frameId, i32 pageCode);
i32     CtlPageGetPageCode (FrameId frameId, i32 btnCode);
u32     CtlPageIsPageEnabled (FrameId frameId, i32 pageCode);
// CTL_PAGE_STYLE_HIDE_SINGLE_TAB with at most one tab: no tab row, the pages take the whole height.
bool    CtlPageIsSingleTab (FrameId frameId);

//============================================================================
// Slider: an integer in a range picked by a thumb along a track
//============================================================================
#define CTL_SLIDER_STYLE_VERTICAL 0x2000u   // the value grows upwards
enum ECtlSliderMsg {
    CTL_SLIDER_MSG_SET_RANGE   = 84,    // data: CtlSliderRange; the fraction is kept
    CTL_SLIDER_MSG_SET_VALUE   = 85,    // data: the value itself; no notification
    CTL_SLIDER_MSG_GET_VALUE   = 86,    // result: i32
    CTL_SLIDER_MSG_GET_METRICS = 87,    // result: CtlSliderMetrics
};
enum ECtlSliderNotify {
    CTL_SLIDER_NOTIFY_PRESSED  = 7,     // data: 0
    CTL_SLIDER_NOTIFY_CHANGED  = 8,     // data: the new value, during the user's input
    CTL_SLIDER_NOTIFY_RELEASED = 9,     // data: the final value
};
enum ECtlSliderPart {
    CTL_SLIDER_PART_TRACK = 1,
    CTL_SLIDER_PART_THUMB = 2,
};
struct CtlSliderRange {
    i32 min, max;
};
struct CtlSliderMetrics {
    float thumbWidth, thumbHeight, trackBreadth;
};
// Create param: a CtlSliderRange or null for {0, 0}.
i32 CtlSliderProc (const FrameMsgHdr * hdr, void * data, void * result);

//============================================================================
// Progress bar: curr out of max as a filled part, counting by itself at a rate
//============================================================================
enum ECtlProgressStyle {
    CTL_PROGRESS_STYLE_TEXT_PERCENT   = 0x2000,
    CTL_PROGRESS_STYLE_TEXT_COUNT     = 0x4000,
    CTL_PROGRESS_AUTO_TEXT_STYLE_MASK = 0x6000,
};
enum ECtlProgressMsg {
    CTL_PROGRESS_MSG_GET_CURR     = 84,  // result: u32
    CTL_PROGRESS_MSG_GET_MAX      = 85,  // result: u32
    CTL_PROGRESS_MSG_SET_CURR     = 86,  // data: the value itself
    CTL_PROGRESS_MSG_SET_RATE     = 87,  // data: pointer to the increments per second (float)
    CTL_PROGRESS_MSG_SET_MAX      = 88,  // data: the value itself
    CTL_PROGRESS_MSG_SET_PERCENT  = 89,  // data: the percent itself
    CTL_PROGRESS_MSG_SET_TEXT     = 90,  // data: coded text or null
    CTL_PROGRESS_MSG_DRAW_TEXT    = 91,  // data: FrameTextRecord
    CTL_PROGRESS_MSG_DRAW         = 92,  // data: CtlProgressDrawRecord
    CTL_PROGRESS_MSG_CLEAR        = 93,  // data: code: bit 2 the text layer, bits 0 and 1 the bar's layer
};
#define CTL_PROGRESS_NOTIFY_STOPPED 7    // the automatic counting stopped
#define CTL_PROGRESS_PART_FILL      1
struct CtlProgressDrawRecord {
    FrameBuildContent build;
    u32               curr;
    u32               max;
    const wchar_t *   text;             // null when none is shown
};
i32  CtlProgressProc (const FrameMsgHdr * hdr, void * data, void * result);
u32  CtlProgressGetMax (FrameId frameId);
void CtlProgressSetIncrementsPerSecond (FrameId frameId, float rate);
bool CtlProgressRectIsVertical (const FrameRectF & rect);
void CtlProgressRotateRect (FrameRectF * rect);
void CtlProgressRotateModels (u32 count, const HGrModel * models);

//============================================================================
// Multi-column list: rows of cells in fixed columns scrolled by whole rows,
// an optional header row, one selected row and a vertical scroll bar
//============================================================================
enum ECtlListStyle {
    CTL_LIST_STYLE_HEADER        = 0x2000,  // row 0 heads the columns: never selected, never scrolled away
    CTL_LIST_STYLE_SCROLL_ON_LEFT = 0x4000,
    CTL_LIST_STYLE_NO_SELECTION  = 0x8000,
    CTL_LIST_STYLE_ORIGIN_BOTTOM = 0x10000, // rows stacked from the bottom up; not with the header style
    CTL_LIST_STYLE_OWNER_DRAW    = 0x20000, // the parent measures (notification 12) and draws (10) the cells
    CTL_LIST_STYLE_SCROLL_ALWAYS = 0x40000,
};
#define CTL_LIST_INDEX_HEADER 0u
#define CTL_LIST_CHILD_SCROLL 0
// Cell states: a row whose first cell is unselectable is never selected.
enum ECtlListState {
    CTL_LIST_STATE_UNSELECTABLE = 0x1,
    CTL_LIST_STATE_ONE_LINE     = 0x2,
};
enum ECtlListMsg {
    CTL_LIST_MSG_INSERT_ROW       = 84,     // data: one CtlListItem per column
    CTL_LIST_MSG_CLEAR            = 85,     // every row but the header row
    CTL_LIST_MSG_REMOVE_ROW       = 86,     // data: row (the value itself), (unsigned)-1 the selection
    CTL_LIST_MSG_INVALIDATE       = 87,     // data: CtlListCellRef, (unsigned)-1 for all rows or columns
    CTL_LIST_MSG_FIND_ROW         = 88,     // data: CtlListItem; its index becomes the row found or (unsigned)-1
    CTL_LIST_MSG_HIT_TEST         = 89,     // data: CtlListHitTest
    CTL_LIST_MSG_GET_ITEM         = 90,     // data: CtlListItem, index (unsigned)-1 the selection
    CTL_LIST_MSG_GET_ROW_COUNT    = 91,     // data: u32 * out, the header row counted
    CTL_LIST_MSG_GET_METRICS      = 92,     // result: CtlListMetrics, zero-filled; asked by the list, a skin answers
    CTL_LIST_MSG_GET_TOP_ROW      = 93,     // data: u32 * out
    CTL_LIST_MSG_GET_SELECTION    = 94,     // data: u32 * out, (unsigned)-1 none
    CTL_LIST_MSG_CLICK            = 95,     // data: CtlListClick; notification 11 when the row exists
    CTL_LIST_MSG_MOVE_ROW         = 96,     // data: CtlListMove
    CTL_LIST_MSG_MIDDLE_CLICK     = 97,     // data: CtlListClick; notification 17 when the row exists
    CTL_LIST_MSG_SET_IMAGE_LIST   = 98,     // data: HFrameImageList or null; the list keeps a duplicate
    CTL_LIST_MSG_SET_ITEM         = 99,     // data: CtlListItem
    CTL_LIST_MSG_SET_TOP_ROW      = 100,    // data: row (the value itself)
    CTL_LIST_MSG_ADD_SCROLL_CLASS = 101,    // data: FrameProc added above the scroll bar
    CTL_LIST_MSG_SELECT           = 102,    // data: row or (unsigned)-1 (the value itself); no notification
    CTL_LIST_MSG_DRAW_TEXT        = 103,    // data: FrameTextRecord, sent to itself: an ordinary cell
    CTL_LIST_MSG_DRAW_TEXT_DISABLED = 104,  // a cell of an unselectable row
    CTL_LIST_MSG_DRAW_TEXT_SELECTED = 105,  // a cell of the selected row
};
enum ECtlListNotify {
    CTL_LIST_NOTIFY_DOUBLE_CLICK  = 7,      // data: CtlListPressNote
    CTL_LIST_NOTIFY_ROW_FREED     = 8,      // data: the row (the value itself)
    CTL_LIST_NOTIFY_CLICK         = 9,      // data: CtlListClickNote
    CTL_LIST_NOTIFY_DRAW_CELL     = 10,     // data: CtlListDrawNote
    CTL_LIST_NOTIFY_RELEASED      = 11,     // data: CtlListRowNote
    CTL_LIST_NOTIFY_MEASURE_CELL  = 12,     // data: CtlListMeasureNote
    CTL_LIST_NOTIFY_DRAG_END      = 13,     // data: CtlListDragNote
    CTL_LIST_NOTIFY_DRAG_MOVE     = 14,
    CTL_LIST_NOTIFY_DROP          = 15,
    CTL_LIST_NOTIFY_DRAG_OVER     = 16,
    CTL_LIST_NOTIFY_MIDDLE_RELEASED = 17,   // data: CtlListRowNote
    CTL_LIST_NOTIFY_SELECTED      = 18,     // data: the selection (the value itself), by the user's hand
    CTL_LIST_NOTIFY_CELL_ENTER    = 19,     // data: CtlListCellNote
    CTL_LIST_NOTIFY_CELL_LEAVE    = 20,
};
// One cell's fields in messages; the mask names the fields given or asked for.
struct CtlListItem {
    enum EField {
        FIELD_DATA   = 0x1,
        FIELD_STATE  = 0x2,
        FIELD_IMAGES = 0x4,
        FIELD_INDEX  = 0x8,
        FIELD_VALUE  = 0x10,
        FIELD_TEXT   = 0x20,    // a coded text given; the decoded text read back
        FIELD_STYLE  = 0x40,    // the text drawn with these two words instead of message 103 to 105
    };
    u32       fieldMask;
    u32       dataBytes;
    void *    data;
    u32       state;
    u32       imageCount;
    u32 *     images;
    u32       index;            // the row
    u32       column;
    u32       value;
    u32       textChars;        // of the buffer read into, the terminator included
    wchar_t * text;
    u32       styleColor;
    u32       styleText;
};
struct CtlListMetrics {
    FrameProc scrollProc;       // added above the scroll bar after creation; may be null
    float     leftBorder, bottomBorder, rightBorder, topBorder;
    float     rowSpacing;
    float     columnSpacing;
};
struct CtlListColumns {
    u32           count;        // at least 1
    const float * widths;       // count - 1 shares of the width; the last column takes what remains of 1
};
// The create param (or null: one column).
struct CtlListCreate {
    CtlListColumns      columns;
    u32                 reserved;
    const CtlListItem * headerItems;    // one per column; required with CTL_LIST_STYLE_HEADER
};
struct CtlListCellRef {
    u32 row;
    u32 column;
};
struct CtlListHitTest {
    float x, y;                 // in the list's client coordinates
    u32   row;                  // out, (unsigned)-1 when nothing is hit
    u32   column;
};
struct CtlListClick {
    u32   row;                  // (unsigned)-1: the selection
    float x, y;
};
struct CtlListMove {
    u32 srcIndex;
    u32 dstIndex;
};
struct CtlListPressNote {
    u32  row, column;
    Vec2 point;                 // in the parent
};
struct CtlListClickNote {
    u32   row, column, value;
    Vec2  point;                // in the parent
    Vec2  cellPoint;            // from the cell's bottom-left corner
    float cellWidth, cellHeight;
    u32   buttons;
    u32   modifiers;
};
struct CtlListDrawNote {
    u32                row, column;
    FrameRectF         rect;
    Vec2               size;
    TArray<HGrModel> * models;  // the models the parent draws for the cell go here
};
struct CtlListRowNote {
    u32  row;
    Vec2 point;                 // in the parent
};
struct CtlListMeasureNote {
    u32    row, column;
    float  availWidth, availHeight;
    Vec2 * size;                // out
};
struct CtlListDragNote {
    u32  row;
    u32  value;                 // of the row's first cell
    Vec2 point;                 // in the parent
    Vec2 cellPoint;
};
struct CtlListCellNote {
    u32  row, column, value;
    Vec2 point;                 // in the parent
    Vec2 cellPoint;
};

// Create param: a CtlListCreate or null. Every message, handled or not, goes on to CtlDefProc.
i32 CtlListProc (const FrameMsgHdr * hdr, void * data, void * result);

//============================================================================
// Drop list: one chosen item of a list of coded texts, and a one-column list
// dropped below or above it to pick another
//============================================================================
enum ECtlDropListStyle {
    CTL_DROP_LIST_STYLE_MODAL         = 0x1000, // opened by message 93: a key listener with the focus, typing searches
    CTL_DROP_LIST_STYLE_ROW_TEXT_FLAG = 0x2000, // the dropped rows draw and measure with text flag 0x10
};
enum ECtlDropListMsg {
    CTL_DROP_LIST_MSG_ADD_ITEM        = 84, // data: CtlDropListAddRecord; a selectable item
    CTL_DROP_LIST_MSG_ADD_ITEM_TEXT   = 85, // data: CtlDropListAddRecord; an item that cannot be selected
    CTL_DROP_LIST_MSG_CLEAR           = 86,
    CTL_DROP_LIST_MSG_CLOSE           = 87,
    CTL_DROP_LIST_MSG_GET_COUNT       = 88, // data: pointer to the count (u32)
    CTL_DROP_LIST_MSG_GET_METRICS     = 89, // result: CtlDropListMetrics, zero when no skin answers
    CTL_DROP_LIST_MSG_GET_SELECTION   = 90, // data: pointer to the index (u32), (unsigned)-1 none
    CTL_DROP_LIST_MSG_GET_TEXT        = 91, // data: CtlDropListTextQuery
    CTL_DROP_LIST_MSG_GET_ITEM_DATA   = 92, // data: CtlDropListItemData, the data word written into it
    CTL_DROP_LIST_MSG_OPEN            = 93, // no notification
    CTL_DROP_LIST_MSG_SET_MAX_HEIGHT  = 94, // data: pointer to the height (float)
    CTL_DROP_LIST_MSG_SELECT          = 95, // data: the index itself, (unsigned)-1 the last; no notification
    CTL_DROP_LIST_MSG_SET_SORT        = 96, // data: CtlDropListSortFunc or null
    CTL_DROP_LIST_MSG_SET_ITEM_DATA   = 97, // data: CtlDropListItemData, index (unsigned)-1 the last
    CTL_DROP_LIST_MSG_DRAW_TEXT       = 98, // data: FrameTextRecord, the shown text
};
enum ECtlDropListNotify {
    CTL_DROP_LIST_NOTIFY_SELECTED = 7,      // data: the new index
    CTL_DROP_LIST_NOTIFY_CLOSED   = 8,
    CTL_DROP_LIST_NOTIFY_OPENED   = 9,      // by a press or an arrow key
};
// The child code of the dropped list.
#define CTL_LIST 0

struct CtlDropListAddRecord {
    const wchar_t * text;       // coded
    u32             data;
};
struct CtlDropListTextQuery {
    u32       index;
    u32       maxChars;         // the terminator included
    wchar_t * buffer;
};
struct CtlDropListItemData {
    u32 index;
    u32 data;
};
// A skin's answer: the dropped list's procedure (null: the plain one) and where the list sits against the control.
struct CtlDropListMetrics {
    FrameProc listProc;
    float     xOffset;
    float     widthAddition;
    float     yOffsetBelow;
    float     yOffsetAbove;
};
// Non-zero when A comes after B; texts decoded.
typedef u32 (*CtlDropListSortFunc)(const wchar_t * textA, u32 dataA, const wchar_t * textB, u32 dataB);

// Create param: null or coded texts one after the other, each ended by its 0, the run ended by an empty text;
// each becomes a selectable item with data word 0.
i32  CtlDropListProc (const FrameMsgHdr * hdr, void * data, void * result);
void CtlDropListAddItem (FrameId frameId, const wchar_t * codedText, u32 data);
void CtlDropListAddItemText (FrameId frameId, const wchar_t * codedText, u32 data);
u32  CtlDropListGetCount (FrameId frameId);
// (unsigned)-1 when none.
u32  CtlDropListGetSelection (FrameId frameId);
u32  CtlDropListGetItemData (FrameId frameId, u32 index);
bool CtlDropListIsOpen (FrameId frameId);
void CtlDropListOpen (FrameId frameId);
void CtlDropListSetMaxHeight (FrameId frameId, float height);
void CtlDropListSetItemData (FrameId frameId, u32 index, u32 data);
