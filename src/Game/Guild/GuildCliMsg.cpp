// GuildCliMsg: the game-channel message definitions of the guild client and their handlers.
#include "Game/Guild/GuildCliMsg.h"

#include "Net/Msg/Msg.h"

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send179[] = { 179, 0x404, 0x1417 };
static const u32 s_send180[] = { 180, 0x404, 0x1417 };
static const u32 s_send181[] = { 181, 0x404, 0x2017, 0x104 };
static const u32 s_send182[] = { 182, 0x404, 0x1005, 0x104 };
static const u32 s_send183[] = { 183, 0x404, 0x1005, 0x104 };
static const u32 s_send184[] = { 184, 0x404, 0x1417 };
static const u32 s_send185[] = { 185, 0x404, 0x204 };
static const u32 s_send186[] = { 186, 0x404, 0x1417 };
static const u32 s_send187[] = { 187, 0x404 };
static const u32 s_send188[] = { 188, 0x404 };
static const u32 s_send189[] = { 189, 0x404, 0x1417 };
static const u32 s_send190[] = { 190, 0x404, 0x10017 };
static const u32 s_send191[] = { 191, 0x404, 0x104, 0x2017 };

static const MsgSendDef s_sendDefs[] = {
    { s_send179, arrsize(s_send179) },
    { s_send180, arrsize(s_send180) },
    { s_send181, arrsize(s_send181) },
    { s_send182, arrsize(s_send182) },
    { s_send183, arrsize(s_send183) },
    { s_send184, arrsize(s_send184) },
    { s_send185, arrsize(s_send185) },
    { s_send186, arrsize(s_send186) },
    { s_send187, arrsize(s_send187) },
    { s_send188, arrsize(s_send188) },
    { s_send189, arrsize(s_send189) },
    { s_send190, arrsize(s_send190) },
    { s_send191, arrsize(s_send191) },
};

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv278[] = { 278, 0x204, 0x1005, 0x104, 0x404 };
static const u32 s_recv279[] = { 279, 0x1005 };
static const u32 s_recv280[] = { 280, 0x204, 0x1005, 0x104 };
static const u32 s_recv281[] = { 281 };
static const u32 s_recv282[] = {
    282, 0x204, 0x104, 0x104, 0x404, 0x2017, 0x617, 0x104, 0x104, 0x104, 0x104, 0x104, 0x204, 0x104,
};
static const u32 s_recv283[] = { 283, 0x404, 0x104 };
static const u32 s_recv284[] = { 284 };
static const u32 s_recv285[] = { 285, 0x104 };
static const u32 s_recv286[] = { 286, 0x204, 0x404 };
static const u32 s_recv287[] = { 287, 0x404, 0x4017 };
static const u32 s_recv288[] = {
    288, 0x204, 0x1005, 0x2017, 0x617, 0x104, 0x104, 0x104, 0x104, 0x104, 0x104, 0x204, 0x104, 0x104, 0x404, 0x104,
};
static const u32 s_recv289[] = {
    289, 0x204, 0x1005, 0x2017, 0x617, 0x104, 0x104, 0x104, 0x104, 0x104, 0x104, 0x104, 0x204, 0x104, 0x104, 0x404,
    0x404, 0x404, 0x404, 0x104,
};
static const u32 s_recv290[] = { 290, 0x204, 0x104, 0x404 };
static const u32 s_recv291[] = { 291, 0x1005, 0x2017, 0x617, 0x1417, 0x404, 0x404, 0x104 };
static const u32 s_recv292[] = { 292, 0x1005, 0x104 };
static const u32 s_recv293[] = { 293, 0x204, 0x404 };
static const u32 s_recv294[] = { 294, 0x204, 0x104 };
static const u32 s_recv295[] = { 295, 0x1417, 0x1417, 0x1417, 0x4017, 0x404, 0x404, 0x404, 0x404, 0x104 };
static const u32 s_recv296[] = { 296, 0x1417 };
static const u32 s_recv297[] = { 297, 0x1417 };
static const u32 s_recv298[] = { 298, 0x1417 };
static const u32 s_recv299[] = { 299, 0x404, 0x4017 };
static const u32 s_recv300[] = { 300, 0x404, 0x404 };
static const u32 s_recv301[] = { 301, 0x104 };
static const u32 s_recv302[] = { 302, 0x204 };
static const u32 s_recv303[] = { 303, 0x10017, 0x1417 };
static const u32 s_recv304[] = { 304, 0x204, 0x404 };
static const u32 s_recv305[] = { 305 };
static const u32 s_recv306[] = { 306, 0x404, 0x104 };
static const u32 s_recv307[] = { 307, 0x404 };
static const u32 s_recv308[] = { 308 };

//============================================================================
// Handlers
//
// Each takes the record of its message (GuildCliRecvMsg<id>) and returns
// true to keep the connection reading.
//============================================================================
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv278 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv279 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv280 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv281 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv282 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv283 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv284 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv285 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv286 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv287 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv288 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv289 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv290 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv291 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv292 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv293 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv294 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv295 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv296 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv297 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv298 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv299 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv300 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv301 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv302 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv303 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv304 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv305 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv306 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv307 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the guild client's handler comes later.
static bool Recv308 (const void * record, void * userContext) { return true; }

static const MsgRecvDef s_recvDefs[] = {
    { s_recv278, arrsize(s_recv278), Recv278 },
    { s_recv279, arrsize(s_recv279), Recv279 },
    { s_recv280, arrsize(s_recv280), Recv280 },
    { s_recv281, arrsize(s_recv281), Recv281 },
    { s_recv282, arrsize(s_recv282), Recv282 },
    { s_recv283, arrsize(s_recv283), Recv283 },
    { s_recv284, arrsize(s_recv284), Recv284 },
    { s_recv285, arrsize(s_recv285), Recv285 },
    { s_recv286, arrsize(s_recv286), Recv286 },
    { s_recv287, arrsize(s_recv287), Recv287 },
    { s_recv288, arrsize(s_recv288), Recv288 },
    { s_recv289, arrsize(s_recv289), Recv289 },
    { s_recv290, arrsize(s_recv290), Recv290 },
    { s_recv291, arrsize(s_recv291), Recv291 },
    { s_recv292, arrsize(s_recv292), Recv292 },
    { s_recv293, arrsize(s_recv293), Recv293 },
    { s_recv294, arrsize(s_recv294), Recv294 },
    { s_recv295, arrsize(s_recv295), Recv295 },
    { s_recv296, arrsize(s_recv296), Recv296 },
    { s_recv297, arrsize(s_recv297), Recv297 },
    { s_recv298, arrsize(s_recv298), Recv298 },
    { s_recv299, arrsize(s_recv299), Recv299 },
    { s_recv300, arrsize(s_recv300), Recv300 },
    { s_recv301, arrsize(s_recv301), Recv301 },
    { s_recv302, arrsize(s_recv302), Recv302 },
    { s_recv303, arrsize(s_recv303), Recv303 },
    { s_recv304, arrsize(s_recv304), Recv304 },
    { s_recv305, arrsize(s_recv305), Recv305 },
    { s_recv306, arrsize(s_recv306), Recv306 },
    { s_recv307, arrsize(s_recv307), Recv307 },
    { s_recv308, arrsize(s_recv308), Recv308 },
};

//============================================================================
// Registration
//============================================================================
void GuildCliMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}
