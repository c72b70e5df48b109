// GuildCli: the guild client: guilds, members, invitations and the alliance kept in its property slot.
#pragma once

#include "Base/Rtl/Types.h"

// Registers the create and destroy procedures of the guild client's context
// (the property slot PROP_SLOT_GUILD); run once by the start-up table before main.
void GuildCliRegister ();
