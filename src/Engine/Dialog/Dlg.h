// Dlg: the engine's dialogs over the standard controls: the message box, a modal box with a markup message, an
// optional icon, one to three push buttons and an optional check box.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Frame/Frame.h"

//============================================================================
// Message box
//============================================================================
enum EDlgMsgStyle {
    DLG_MSG_STYLE_BTN_CANCEL = 0x1000,      // with the other buttons: button 2 answers Escape
    DLG_MSG_STYLE_BTN_CHECK  = 0x2000,      // a check box under the message
    DLG_MSG_STYLE_BTN_NO     = 0x4000,      // with DLG_MSG_STYLE_BTN_YES: buttons 6 and 4
    DLG_MSG_STYLE_BTN_OK     = 0x8000,      // button 5
    DLG_MSG_STYLE_BTN_YES    = 0x10000,
    DLG_MSG_STYLE_ICON_2     = 0x20000,     // the icon is that image of the message-box image list
    DLG_MSG_STYLE_ICON_1     = 0x40000,
    DLG_MSG_STYLE_ICON_0     = 0x80000,
    DLG_MSG_STYLE_KEEP_OPEN  = 0x100000,    // a pressed button leaves the box open
    DLG_MSG_STYLE_WIDE       = 0x400000,    // measured against a wider text
};
// Child codes.
enum EDlgMsgChild {
    DLG_MSG_CHILD_ICON   = 0,
    DLG_MSG_CHILD_TEXT   = 1,       // a scrolling view whose page is a markup text
    DLG_MSG_CHILD_CANCEL = 2,
    DLG_MSG_CHILD_CHECK  = 3,
    DLG_MSG_CHILD_NO     = 4,
    DLG_MSG_CHILD_OK     = 5,
    DLG_MSG_CHILD_YES    = 6,
};
enum EDlgMsgMsg {
    DLG_MSG_GET_SKIN        = 84,   // result: DlgMsgSkin; the box asks itself once its children exist
    DLG_MSG_IS_CHECKED      = 85,   // result: u32; DLG_MSG_STYLE_BTN_CHECK only
    DLG_MSG_SET_TEXT        = 86,   // data: coded text
    DLG_MSG_SET_CANCEL_TEXT = 87,   // data: coded text
    DLG_MSG_SET_CHECKED     = 88,   // data: 0 or not 0 (the value itself); DLG_MSG_STYLE_BTN_CHECK only
    DLG_MSG_SET_CHECK_TEXT  = 89,   // data: coded text
    DLG_MSG_SET_NO_TEXT     = 90,   // data: coded text
    DLG_MSG_SET_OK_TEXT     = 91,   // data: coded text
    DLG_MSG_SET_YES_TEXT    = 92,   // data: coded text
    DLG_MSG_SET_ICON        = 93,   // data: CtlImgTexture, passed to the icon
};
// The answer: the box closes itself after each of them but DLG_MSG_NOTIFY_CHECK, unless a handler destroyed it
// or its style has DLG_MSG_STYLE_KEEP_OPEN.
enum EDlgMsgNotify {
    DLG_MSG_NOTIFY_LINK   = 7,      // data: the markup text's anchor note
    DLG_MSG_NOTIFY_CANCEL = 8,
    DLG_MSG_NOTIFY_CHECK  = 9,      // data: 1 checked, 0 unchecked (the value itself)
    DLG_MSG_NOTIFY_NO     = 10,
    DLG_MSG_NOTIFY_OK     = 11,
    DLG_MSG_NOTIFY_YES    = 12,
};
// Classes a skin pushes onto the buttons and onto the message text; null for none.
struct DlgMsgSkin {
    FrameProc buttonClass;
    FrameProc textClass;
};

// Create param: a record whose first word is the coded message text or null.
i32  DlgMsgProc (const FrameMsgHdr * hdr, void * data, void * result);
// The icons' image list; the box keeps its own duplicate until the next call or the quit event.
void DlgMsgSetImageList (HFrameImageList imageList);
