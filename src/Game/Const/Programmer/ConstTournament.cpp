// ConstTournament: the names of tournament tickets and the texts of tournament states.
#include "Game/Const/Const.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Text/Text.h"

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

// By state 0..4; the server may add states before the client knows them.
static const u32 s_stateText[]   = { 73504, 73499, 73500, 73501, 73497 };
#define CONST_TOURN_STATE_OTHER_TEXT 73496

const wchar_t * ConstTournamentFormatState (u32 state, u32 num1, u32 num2) {
    u32 text = state < arrsize(s_stateText) ? s_stateText[state] : CONST_TOURN_STATE_OTHER_TEXT;
    return TextBuildParams(text, TEXT_PARAM_NUM1, num1, TEXT_PARAM_NUM1 + 1, num2, TEXT_PARAM_END);
}
