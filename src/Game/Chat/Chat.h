// Chat: the chat client's channels.
#pragma once

#include "Base/Rtl/Types.h"

// Every channel code but 7 is shown.
bool ChatChannelIsVisible (u32 code);
