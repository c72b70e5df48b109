// Dx9Draw: the Direct3D 9 back-end's draw batches and lights.
#pragma once

#include "Engine/Gr/Dx9/Dx9Int.h"

// Runs a draw batch whose sub-commands follow the header up to its total.
DdiResult Dx9DrawBatch (DxContext * context, const DdiCmdDrawBatch & cmd);
// Stores one light of the device.
DdiResult Dx9DrawSetLight (DxContext * context, const DdiCmdSetLight & cmd);
