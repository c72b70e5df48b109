// ConstTournament: the names of tournament tickets.
#include "Game/Const/Const.h"

#include "Base/Rtl/Assert.h"

// Types 0 and 1, then a run of ids for types 2..31.
#define CONST_TICKET_RUN_TYPE 2
#define CONST_TICKET_RUN_TEXT 81892

struct TicketNames {
    u32 text[CONST_TICKET_TYPES];
};

static constexpr TicketNames MakeTicketNames () {
    TicketNames names = { { 59135, 75506 } };
    for (unsigned type = CONST_TICKET_RUN_TYPE; type < CONST_TICKET_TYPES; ++type)
        names.text[type] = CONST_TICKET_RUN_TEXT + type - CONST_TICKET_RUN_TYPE;
    return names;
}

static constexpr TicketNames s_ticketNames = MakeTicketNames();
static const u32 (&s_ticketName)[CONST_TICKET_TYPES] = s_ticketNames.text;

u32 ConstTournamentGetTicketName (unsigned ticketType) {
    ASSERT(ticketType < arrsize(s_ticketName));
    return s_ticketName[ticketType];
}
