// GuildCli: the guild client's context in its property slot.
#include "Game/Guild/GuildCli.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

// LEAST STAND-IN: an empty record; the guild client keeps its guilds, members, invitations, events and the alliance here.
struct GuildCliContext {
    u32 reserved;
};

static void * GuildCliContextCreate () {
    return MemAlloc(sizeof(GuildCliContext), MEM_ZERO, __FILE__, __LINE__);
}

static void GuildCliContextDestroy (void * object) {
    MemFree(object);
}

void GuildCliRegister () {
    PropRegisterCreateProc(PROP_SLOT_GUILD, GuildCliContextCreate);
    PropRegisterDestroyProc(PROP_SLOT_GUILD, GuildCliContextDestroy);
}
