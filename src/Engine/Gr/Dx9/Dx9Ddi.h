// Dx9Ddi: the Direct3D 9 back-end's registered entry, its dispatcher and test seams.
#pragma once

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdi.h"

struct DxContext;

// The back-end's command entry (GrDdiEntryProc), for GrDdiRegisterBackend(GR_INTERFACE_DX9, ...).
DdiResult Dx9DdiEntry (u32 deviceIndex, u32 bytes, const void * records);

// Runs one record for the device (context null before command 12 and for adapter queries) and writes
// into consumed the bytes it covers (a draw batch covers its sub-commands).
DdiResult Dx9DdiDispatch (u32 deviceIndex, DxContext * context, const DdiCommand * record, u32 * consumed);
