// FriendSeam: the event handlers the friend list registers, kept for the fuzz targets to call as the event engine would.
#pragma once

#include "Engine/Event/Event.h"

// The handler last registered for the event id and not removed since; null
// for none.
EventHandlerProc FuzzEventHandler (unsigned id);

// Hands a posted record {code, 0, bytes} + data to the EVENT_POST handler, as
// a turn of the main context delivers it.
void FuzzEventPost (u32 code, const void * data, unsigned bytes);
