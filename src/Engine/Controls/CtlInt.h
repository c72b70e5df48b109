// CtlInt: what the controls share among themselves and with the controls built over them: their instances'
// life, the edit control's instance and its text helpers, the input-method windows the edit control hosts, and
// the 3-D model control's instance.
#pragma once

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Controls/Ctl.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Model/Model.h"

#include <new>

//============================================================================
// A control's instance lives in the frame's slot from message 9 to message 11
//============================================================================
template <class T>
T * CtlInstanceCreate (const FrameMsgHdr * hdr) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    T * inst    = new (MEM_ALLOC(sizeof(T))) T();
    *hdr->param = inst;
    return inst;
}
template <class T>
void CtlInstanceDestroy (const FrameMsgHdr * hdr, T * inst) {
    inst->~T();
    MemFree(inst);
    *hdr->param = nullptr;
}

//============================================================================
// Input-method windows: children of the focused edit
//============================================================================
enum ECtlEditChild {
    CTL_EDIT_CHILD_CANDIDATES = 1,
    CTL_EDIT_CHILD_READING    = 2,
    CTL_EDIT_CHILD_CAPS_LOCK  = 3,
};
// Both take the input layer's report as message 84: the candidate list as a FrameImeBlock, the reading string
// as a FrameImeReading.
#define CTL_IME_MSG_REPORT 84u
i32 CtlImeCandProc (const FrameMsgHdr * hdr, void * data, void * result);
i32 CtlImeReadingProc (const FrameMsgHdr * hdr, void * data, void * result);

//============================================================================
// Edit control instance
//============================================================================
struct CtlEditClause {
    u32 start;
    u32 end;
    u32 attribute;      // 0 input, 1 target converted, 2 converted, 3 target not converted
};

struct CtlEditInstance {
    FrameId               frameId          = 0;
    u32                   cursorIndex      = 0;
    u32                   selectionIndex   = 0;     // the anchor; equal to the caret: no selection
    TArray<CtlEditClause> clauses { 21 };
    u32                   composing        = 0;
    bool                  imeConnected     = false;
    u32                   blinkSelection   = 0;
    u32                   imeIndicator     = 0;
    u32                   imeConversion    = 0;
    float                 caretX           = 0;
    float                 caretY           = 0;
    bool                  placed           = false;
    bool                  keyboardShown    = false;
    bool                  keyboardPending  = false;
    float                 scroll           = 0;
    u32                   m_maxCharCount   = 65535; // with the terminator
    u32                   readOnly         = 0;
    TArray<wchar_t>       m_text { 128 };           // always terminated
    TArray<wchar_t>       hint { 128 };             // the coded hint, then the decoded one
    i32                   hintDecodedStart = -1;
    TArray<u32>           highlights { 64 };        // one value per character
    float                 pressX           = 0;
    float                 pressY           = 0;
    float                 clientWidth      = 0;     // as last placed
    float                 clientHeight     = 0;
    bool                  multiLine        = false; // the instance is the multi-line variant's
};

CtlEditInstance * CtlEditGetInstance (const FrameMsgHdr * hdr);
// The multi-line variant (CTL_EDIT_STYLE_MULTILINE): its instance, and the messages it handles in place of the
// single line's (true when it did, with the answer to return).
CtlEditInstance * CtlEditMlCreate ();
void              CtlEditMlDestroy (CtlEditInstance * inst);
bool              CtlEditMlProc (const FrameMsgHdr * hdr, CtlEditInstance * inst, void * data, void * result,
                                 i32 * answer);
// The caret's index under a point of the client area.
u32               CtlEditMlHitTest (const FrameMsgHdr * hdr, CtlEditInstance * inst, float x, float y);
u32               CtlEditLength (const CtlEditInstance * inst);
bool              CtlEditHasSelection (const CtlEditInstance * inst);
// Null while no decoded hint exists or the hint is not to be shown.
const wchar_t *   CtlEditShownHint (const CtlEditInstance * inst);
// The caret's two-pixel span around x, kept inside [0, width] (CtlEditDraw.cpp).
void              CtlEditCaretSpan (float x, float width, float * x0, float * x1);
// Where the caret and the other end of the selection show; true while the selection blinks (CtlEditDraw.cpp).
bool              CtlEditVisualSelection (const CtlEditInstance * inst, bool hint, u32 length, bool focused,
                                          u32 * caret, u32 * anchor);

// The character as the style lets it in: 0 refuses it.
wchar_t CtlEditFilterChar (u32 style, wchar_t c, wchar_t prev, wchar_t next);
// How many characters may still be put in, the selection counted as replaced.
u32     CtlEditCapacity (const CtlEditInstance * inst);
// Removes the selection; true when something was removed.
bool    CtlEditDeleteSelection (CtlEditInstance * inst);
void    CtlEditDeleteRange (CtlEditInstance * inst, u32 start, u32 end);
void    CtlEditInsert (CtlEditInstance * inst, u32 index, const wchar_t * text, u32 count);
// Refilters the text (filter on: only for the styles that depend on neighbours) and cuts it to capacity.
void    CtlEditMaxLengthRule (CtlEditInstance * inst, u32 style, bool filter, bool imeUpdate);
u32     CtlEditNextWordStart (const CtlEditInstance * inst, u32 index);
u32     CtlEditWordStartBefore (const CtlEditInstance * inst, u32 index);
// The caret's selection to the input-method layer, when this is its focused edit.
void    CtlEditImeSelection (const CtlEditInstance * inst, u32 style);
void    CtlEditImeCommand (u32 command, u32 value);
void    CtlEditCopy (const CtlEditInstance * inst, u32 style);
// True when something was inserted.
bool    CtlEditPaste (CtlEditInstance * inst, u32 style);
// The caret's index under a point of the client area.
u32     CtlEditHitTest (const FrameMsgHdr * hdr, CtlEditInstance * inst, float x);
void    CtlEditBuildContent (const FrameMsgHdr * hdr, CtlEditInstance * inst, const FrameBuildContent * build);
void    CtlEditMeasure (const FrameMsgHdr * hdr, CtlEditInstance * inst, const FrameMeasureData * measure);
// Places the input-method windows under the caret and tells the input method where the caret is.
void    CtlEditPlaceImeWindows (CtlEditInstance * inst, u32 style);
// The control's typed characters and keys.
void    CtlEditOnChar (const FrameMsgHdr * hdr, CtlEditInstance * inst, const FrameKeyMsg * key);
void    CtlEditOnKey (const FrameMsgHdr * hdr, CtlEditInstance * inst, const FrameKeyMsg * key);

//============================================================================
// 3-D model control instance
//============================================================================
class Ctl3dModel : public CtlInstanceBase {
public:
    ~Ctl3dModel () override;
    void OnMessage (const FrameMsgHdr * hdr, void * data, void * result) override;

    Vec3             m_eye     = { 0, 0, 0 };
    Vec3             m_target  = { 0, 0, 0 };
    HGrLight         m_light   = nullptr;
    HGrLightZone     m_zone    = nullptr;
    HModel           m_model   = nullptr;
    TArray<HGrModel> m_grModels { 64 };

private:
    void ReleaseLight ();
    void ReleaseModel ();
    void SetLight (const Ctl3dModelLight * light);
    void SetModelFile (const wchar_t * fileName);
    void Render (const FrameRender3d * render);
};
