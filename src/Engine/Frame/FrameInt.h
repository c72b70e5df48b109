// FrameInt: what the parts of the frame system share and nobody else sees.
#pragma once

#include "Engine/Frame/Frame.h"

// The new id of a frame; the frame's id field is set by the caller.
u32  IdMgrAdd (FrameRecord * frame);
// The id names nothing from here on.
void IdMgrRemove (u32 id);

// Forgets every broadcast registration of the frame.
void FrameBroadcastForget (u32 frameId);
