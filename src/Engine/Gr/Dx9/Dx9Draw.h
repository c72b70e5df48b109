// Dx9Draw: the Direct3D 9 back-end's draw batches, lights, draw state and shader constant caches.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/GrDdi.h"

// Runs a draw batch whose sub-commands follow the header up to its total.
DdiResult Dx9DrawBatch (DxContext * context, const DdiCmdDrawBatch & cmd);
// Stores one light of the device.
DdiResult Dx9DrawSetLight (DxContext * context, const DdiCmdSetLight & cmd);

// The draw state's constant default (device creation and reset).
void Dx9DrawResetState (DxContext * context);
// The next item sets its vertex declaration again.
void Dx9DrawForgetVertexFormat (DxContext * context);

// Vertex constants: register word = register | count << 16; registers up to 52 go through the cache.
void Dx9DrawSetVsConstant (DxContext * context, u32 regWord, const float vector[4]);
void Dx9DrawSetVsConstants (DxContext * context, u32 regWord, const float * vectors);
// Pixel constants c0 to c7, through the cache.
void Dx9DrawSetPsConstant (DxContext * context, u32 reg, const float vector[4]);
