// MissionCli: the mission client's services to the rest of the program.
#pragma once

#include "Base/Rtl/Types.h"

// The server-sent configuration: true when the named entry's value (or the
// default, when the server sent no such entry) is not 0.
bool MissionCliConfigGetValue (const wchar_t * name, u32 defaultValue);
