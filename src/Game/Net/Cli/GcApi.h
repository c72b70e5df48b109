// GcApi: the network client's start and stop (declared with the public face in Game/Net/Cli/NetGameClient.h).
#pragma once

#include "Base/Rtl/Types.h"

// Sets the flush queue's interval; when the queue is then due it is flushed
// at once.
void GcSetSendDelay (unsigned ms);

// The server-sent configuration value of a name, or the default; start-up
// hands over the mission client's reader (null: the defaults stand).
typedef u32 (*GcConfigIntProc)(const wchar_t * name, u32 defaultValue);
void GcSetConfigReader (GcConfigIntProc proc);
