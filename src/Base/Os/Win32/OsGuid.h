// OsGuid: new GUIDs from the system, and the computer and user names.
#pragma once

#include "Base/Rtl/Guid.h"

// A new GUID; false and the all-zero GUID when the system cannot make one.
bool OsCreateGuid (Guid * guid);

// Wide names of at most chars characters; empty when the system gives none.
void OsGetComputerName (size_t chars, wchar_t * name);
void OsGetUserName (size_t chars, wchar_t * name);
