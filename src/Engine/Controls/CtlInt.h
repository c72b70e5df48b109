// CtlInt: what the controls share among themselves and with the controls built over them: the input-method
// windows the edit control hosts.
#pragma once

#include "Engine/Controls/Ctl.h"

//============================================================================
// Input-method windows: children of the focused edit
//============================================================================
// Both take the input layer's report as message 84: the candidate list as a FrameImeBlock, the reading string
// as a FrameImeReading.
#define CTL_IME_MSG_REPORT 84u
i32 CtlImeCandProc (const FrameMsgHdr * hdr, void * data, void * result);
i32 CtlImeReadingProc (const FrameMsgHdr * hdr, void * data, void * result);
