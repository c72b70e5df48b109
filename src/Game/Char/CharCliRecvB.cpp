// CharCliRecvB: the character client's handlers of the game server's messages 141 to 253 (markers, map drawings, progress, agent actions, pets, professions, notes, objectives, scores, dialogs, skills, stats and titles).
#include "Game/Char/CharCliMsg.h"

#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharCliList.h"
#include "Game/Char/CharData.h"
#include "Net/Msg/Msg.h"

#include <string.h>

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv141[] = { 141, 0x404, 0x12, 0x204, 0x104, 0x404, 0x404, 0x817 };
static const u32 s_recv142[] = { 142, 0x404 };
static const u32 s_recv143[] = { 143, 0x404, 0x104 };
static const u32 s_recv144[] = { 144, 0x404, 0x404 };
static const u32 s_recv145[] = { 145, 0x204, 0x404, 0x102b, 0x6 };
static const u32 s_recv146[] = { 146, 0x404, 0x404 };
static const u32 s_recv147[] = { 147, 0x10, 0x404 };
static const u32 s_recv148[] = { 148, 0x202b, 0x6, 0x202b, 0x6, 0x202b, 0x6, 0x202b, 0x6, 0x202b, 0x6 };
static const u32 s_recv149[] = { 149, 0x204, 0x404 };
static const u32 s_recv150[] = { 150, 0x404, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv151[] = { 151, 0x104, 0x8017 };
static const u32 s_recv152[] = { 152, 0x104, 0x404, 0x404, 0x404 };
static const u32 s_recv153[] = { 153, 0x204, 0x104 };
static const u32 s_recv154[] = { 154, 0x10, 0x404 };
static const u32 s_recv155[] = { 155, 0x10, 0x2017 };
static const u32 s_recv156[] = { 156, 0x10, 0x404 };
static const u32 s_recv157[] = { 157, 0x10, 0x404, 0x404 };
static const u32 s_recv158[] = { 158, 0x10, 0x2017, 0x104, 0x7a17 };
static const u32 s_recv159[] = { 159, 0x404, 0x10, 0x404 };
static const u32 s_recv160[] = { 160, 0x404, 0x10, 0x10, 0x404 };
static const u32 s_recv161[] = { 161, 0x12, 0x204, 0x10, 0x204, 0x104, 0x104 };
static const u32 s_recv162[] = { 162, 0x404, 0x10, 0x404 };
static const u32 s_recv163[] = { 163, 0x404, 0x10, 0x10, 0x404 };
static const u32 s_recv164[] = { 164, 0x10, 0x12, 0x204, 0x404, 0x404, 0x404, 0x104 };
static const u32 s_recv165[] = { 165, 0x10, 0x7a17 };
static const u32 s_recv166[] = { 166, 0x10, 0x104, 0x104 };
static const u32 s_recv167[] = { 167, 0x10, 0x404, 0x404 };
static const u32 s_recv168[] = { 168, 0x12, 0x204, 0x404 };
static const u32 s_recv169[] = { 169, 0x10, 0x404 };
static const u32 s_recv170[] = { 170, 0x10, 0x404, 0x404 };
static const u32 s_recv171[] = { 171 };
static const u32 s_recv172[] = { 172, 0x10, 0x104 };
static const u32 s_recv173[] = { 173, 0x404, 0x104 };
static const u32 s_recv174[] = { 174, 0x10, 0x404 };
static const u32 s_recv175[] = { 175, 0x2017 };
static const u32 s_recv176[] = { 176, 0x204, 0x104 };
static const u32 s_recv177[] = { 177, 0x204, 0x204 };
static const u32 s_recv178[] = { 178, 0x10, 0x10, 0x2017, 0x404, 0x404, 0x404 };
static const u32 s_recv179[] = { 179, 0x10 };
static const u32 s_recv180[] = { 180, 0x10, 0x2017 };
static const u32 s_recv181[] = { 181, 0x1000b, 0x6 };
static const u32 s_recv182[] = { 182, 0x10, 0x404 };
static const u32 s_recv183[] = { 183, 0x10, 0x104, 0x104, 0x104 };
static const u32 s_recv184[] = { 184 };
static const u32 s_recv185[] = { 185, 0x8017, 0x404 };
static const u32 s_recv186[] = { 186 };
static const u32 s_recv187[] = { 187, 0x404, 0x404, 0x8017 };
static const u32 s_recv188[] = { 188, 0x404 };
static const u32 s_recv189[] = { 189, 0x404, 0x8017 };
static const u32 s_recv190[] = { 190, 0x10 };
static const u32 s_recv191[] = { 191, 0x402b, 0x6 };
static const u32 s_recv192[] = { 192, 0x404, 0x404, 0x404, 0x8017, 0x8017 };
static const u32 s_recv193[] = { 193, 0x404, 0x404 };
static const u32 s_recv194[] = { 194, 0x404, 0x404 };
static const u32 s_recv195[] = { 195, 0x104, 0x404 };
static const u32 s_recv196[] = { 196, 0x10 };
static const u32 s_recv197[] = { 197, 0x104, 0x7a17 };
static const u32 s_recv198[] = { 198, 0x104, 0x404 };
static const u32 s_recv199[] = { 199, 0x104, 0x404, 0x102b, 0x6 };
static const u32 s_recv200[] = { 200, 0x104, 0x404, 0x404 };
static const u32 s_recv201[] = { 201, 0x104, 0x104 };
static const u32 s_recv202[] = { 202, 0x104, 0x404 };
static const u32 s_recv203[] = { 203, 0x104 };
static const u32 s_recv204[] = { 204, 0x104 };
static const u32 s_recv205[] = { 205, 0x104, 0x404, 0x104, 0x104 };
static const u32 s_recv206[] = { 206, 0x404, 0x404 };
static const u32 s_recv207[] = { 207, 0x10, 0x404 };
static const u32 s_recv208[] = { 208, 0x10 };
static const u32 s_recv209[] = { 209, 0x10, 0x204, 0x404, 0x404 };
static const u32 s_recv210[] = { 210, 0x10, 0x204, 0x404 };
static const u32 s_recv211[] = { 211, 0x802b, 0x6 };
static const u32 s_recv212[] = { 212 };
static const u32 s_recv213[] = { 213 };
static const u32 s_recv214[] = { 214, 0x204, 0x204, 0x404 };
static const u32 s_recv215[] = { 215, 0x82b, 0x6 };
static const u32 s_recv216[] = { 216, 0x42b, 0x6 };
static const u32 s_recv217[] = { 217, 0x10, 0x104, 0x204, 0x404 };
static const u32 s_recv218[] = { 218, 0x10, 0x82b, 0x6, 0x82b, 0x6, 0x104 };
static const u32 s_recv219[] = { 219, 0x802b, 0x6 };
static const u32 s_recv220[] = { 220, 0x204, 0x404 };
static const u32 s_recv221[] = { 221, 0x204, 0x404 };
static const u32 s_recv222[] = { 222, 0x204 };
static const u32 s_recv223[] = { 223, 0x10, 0x404 };
static const u32 s_recv224[] = { 224, 0x104, 0x102b, 0x6 };
static const u32 s_recv225[] = { 225, 0x104 };
static const u32 s_recv226[] = { 226, 0x10, 0x204, 0x404 };
static const u32 s_recv227[] = { 227, 0x10, 0x204, 0x404 };
static const u32 s_recv228[] = { 228, 0x10, 0x204, 0x404 };
static const u32 s_recv229[] = { 229, 0x10, 0x204, 0x404, 0x404 };
static const u32 s_recv230[] = { 230, 0x10, 0x204, 0x404 };
static const u32 s_recv231[] = { 231, 0x10, 0x204, 0x404 };
static const u32 s_recv232[] = { 232, 0x10, 0x204, 0x404, 0x404, 0x404 };
static const u32 s_recv233[] = {
    233, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404,
};
static const u32 s_recv234[] = { 234, 0x404 };
static const u32 s_recv235[] = { 235, 0x404 };
static const u32 s_recv236[] = { 236, 0x404 };
static const u32 s_recv237[] = { 237, 0x404 };
static const u32 s_recv238[] = { 238, 0x404, 0x404 };
static const u32 s_recv239[] = { 239, 0x404, 0x404 };
static const u32 s_recv240[] = { 240, 0x10, 0x404 };
static const u32 s_recv241[] = { 241, 0x10, 0x404 };
static const u32 s_recv242[] = { 242, 0x404 };
static const u32 s_recv243[] = { 243, 0x404, 0x404, 0x404, 0x817 };
static const u32 s_recv244[] = { 244, 0x204, 0x404 };
static const u32 s_recv245[] = { 245, 0x404, 0x404 };
static const u32 s_recv246[] = {
    246, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x817, 0x817,
};
static const u32 s_recv247[] = { 247, 0x404, 0x404 };
static const u32 s_recv248[] = { 248, 0x10 };
static const u32 s_recv249[] = { 249, 0x102b, 0x6 };
static const u32 s_recv250[] = { 250, 0x202b, 0x6 };
static const u32 s_recv251[] = { 251, 0x204, 0x404, 0x404 };
static const u32 s_recv252[] = { 252, 0x404, 0x404 };
static const u32 s_recv253[] = { 253, 0x2017, 0x104 };

//============================================================================
// Handlers
//
// Each takes the record of its message (CharCliRecvMsg<id>) and returns
// true to keep the connection reading.
//============================================================================
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv141 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv142 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv143 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv144 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv145 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv146 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv147 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv148 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv149 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv150 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv151 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv152 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv153 (const void * record, void * userContext) { return true; }
static bool Recv154 (const void * record, void * userContext) {
    const CharCliRecvMsg154 * msg = (const CharCliRecvMsg154 *)record;
    CharCliOnAgentWord(msg->f1, msg->f2);
    return true;
}
static bool Recv155 (const void * record, void * userContext) {
    const CharCliRecvMsg155 * msg = (const CharCliRecvMsg155 *)record;
    CharCliOnAgentName(msg->f1, msg->f2, arrsize(msg->f2));
    return true;
}
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv156 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv157 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv158 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv159 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv160 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv161 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv162 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv163 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv164 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv165 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv166 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv167 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv168 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv169 (const void * record, void * userContext) { return true; }
static bool Recv170 (const void * record, void * userContext) {
    const CharCliRecvMsg170 * msg = (const CharCliRecvMsg170 *)record;
    CharCliOnMinionAdd(msg->f1, msg->f2, msg->f3);
    return true;
}
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv171 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv172 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv173 (const void * record, void * userContext) { return true; }
static bool Recv174 (const void * record, void * userContext) {
    const CharCliRecvMsg174 * msg = (const CharCliRecvMsg174 *)record;
    CharCliOnAgentClassOverride(msg->f1, msg->f2);
    return true;
}
static bool Recv175 (const void * record, void * userContext) {
    const CharCliRecvMsg175 * msg = (const CharCliRecvMsg175 *)record;
    CharCliOnControlledName(msg->f1, arrsize(msg->f1));
    return true;
}
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv176 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv177 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv178 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv179 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv180 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv181 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv182 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv183 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv184 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv185 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv186 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv187 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv188 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv189 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv190 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv191 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv192 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv193 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv194 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv195 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv196 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv197 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv198 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv199 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv200 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv201 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv202 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv203 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv204 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv205 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv206 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv207 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv208 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv209 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv210 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv211 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv212 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv213 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv214 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv215 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv216 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv217 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv218 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv219 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv220 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv221 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv222 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv223 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv224 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv225 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv226 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv227 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv228 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv229 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv230 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv231 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv232 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv233 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv234 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv235 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv236 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv237 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv238 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv239 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv240 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv241 (const void * record, void * userContext) { return true; }
static bool Recv242 (const void * record, void * userContext) {
    const CharCliRecvMsg242 * msg = (const CharCliRecvMsg242 *)record;
    CharCliOnOwnTeam(msg->f1);
    return true;
}
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv243 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv244 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv245 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv246 (const void * record, void * userContext) { return true; }
static bool Recv247 (const void * record, void *) {
    const CharCliRecvMsg247 * msg = (const CharCliRecvMsg247 *)record;
    CharCliOnTradeValue(msg->f1, msg->f2);
    return true;
}
static bool Recv248 (const void * record, void * userContext) {
    const CharCliRecvMsg248 * msg = (const CharCliRecvMsg248 *)record;
    CharCliOnAgentForget(msg->f1);
    return true;
}
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv249 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv250 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv251 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv252 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv253 (const void * record, void * userContext) { return true; }

static const MsgRecvDef s_recvDefs[] = {
    { s_recv141, arrsize(s_recv141), Recv141 },
    { s_recv142, arrsize(s_recv142), Recv142 },
    { s_recv143, arrsize(s_recv143), Recv143 },
    { s_recv144, arrsize(s_recv144), Recv144 },
    { s_recv145, arrsize(s_recv145), Recv145 },
    { s_recv146, arrsize(s_recv146), Recv146 },
    { s_recv147, arrsize(s_recv147), Recv147 },
    { s_recv148, arrsize(s_recv148), Recv148 },
    { s_recv149, arrsize(s_recv149), Recv149 },
    { s_recv150, arrsize(s_recv150), Recv150 },
    { s_recv151, arrsize(s_recv151), Recv151 },
    { s_recv152, arrsize(s_recv152), Recv152 },
    { s_recv153, arrsize(s_recv153), Recv153 },
    { s_recv154, arrsize(s_recv154), Recv154 },
    { s_recv155, arrsize(s_recv155), Recv155 },
    { s_recv156, arrsize(s_recv156), Recv156 },
    { s_recv157, arrsize(s_recv157), Recv157 },
    { s_recv158, arrsize(s_recv158), Recv158 },
    { s_recv159, arrsize(s_recv159), Recv159 },
    { s_recv160, arrsize(s_recv160), Recv160 },
    { s_recv161, arrsize(s_recv161), Recv161 },
    { s_recv162, arrsize(s_recv162), Recv162 },
    { s_recv163, arrsize(s_recv163), Recv163 },
    { s_recv164, arrsize(s_recv164), Recv164 },
    { s_recv165, arrsize(s_recv165), Recv165 },
    { s_recv166, arrsize(s_recv166), Recv166 },
    { s_recv167, arrsize(s_recv167), Recv167 },
    { s_recv168, arrsize(s_recv168), Recv168 },
    { s_recv169, arrsize(s_recv169), Recv169 },
    { s_recv170, arrsize(s_recv170), Recv170 },
    { s_recv171, arrsize(s_recv171), Recv171 },
    { s_recv172, arrsize(s_recv172), Recv172 },
    { s_recv173, arrsize(s_recv173), Recv173 },
    { s_recv174, arrsize(s_recv174), Recv174 },
    { s_recv175, arrsize(s_recv175), Recv175 },
    { s_recv176, arrsize(s_recv176), Recv176 },
    { s_recv177, arrsize(s_recv177), Recv177 },
    { s_recv178, arrsize(s_recv178), Recv178 },
    { s_recv179, arrsize(s_recv179), Recv179 },
    { s_recv180, arrsize(s_recv180), Recv180 },
    { s_recv181, arrsize(s_recv181), Recv181 },
    { s_recv182, arrsize(s_recv182), Recv182 },
    { s_recv183, arrsize(s_recv183), Recv183 },
    { s_recv184, arrsize(s_recv184), Recv184 },
    { s_recv185, arrsize(s_recv185), Recv185 },
    { s_recv186, arrsize(s_recv186), Recv186 },
    { s_recv187, arrsize(s_recv187), Recv187 },
    { s_recv188, arrsize(s_recv188), Recv188 },
    { s_recv189, arrsize(s_recv189), Recv189 },
    { s_recv190, arrsize(s_recv190), Recv190 },
    { s_recv191, arrsize(s_recv191), Recv191 },
    { s_recv192, arrsize(s_recv192), Recv192 },
    { s_recv193, arrsize(s_recv193), Recv193 },
    { s_recv194, arrsize(s_recv194), Recv194 },
    { s_recv195, arrsize(s_recv195), Recv195 },
    { s_recv196, arrsize(s_recv196), Recv196 },
    { s_recv197, arrsize(s_recv197), Recv197 },
    { s_recv198, arrsize(s_recv198), Recv198 },
    { s_recv199, arrsize(s_recv199), Recv199 },
    { s_recv200, arrsize(s_recv200), Recv200 },
    { s_recv201, arrsize(s_recv201), Recv201 },
    { s_recv202, arrsize(s_recv202), Recv202 },
    { s_recv203, arrsize(s_recv203), Recv203 },
    { s_recv204, arrsize(s_recv204), Recv204 },
    { s_recv205, arrsize(s_recv205), Recv205 },
    { s_recv206, arrsize(s_recv206), Recv206 },
    { s_recv207, arrsize(s_recv207), Recv207 },
    { s_recv208, arrsize(s_recv208), Recv208 },
    { s_recv209, arrsize(s_recv209), Recv209 },
    { s_recv210, arrsize(s_recv210), Recv210 },
    { s_recv211, arrsize(s_recv211), Recv211 },
    { s_recv212, arrsize(s_recv212), Recv212 },
    { s_recv213, arrsize(s_recv213), Recv213 },
    { s_recv214, arrsize(s_recv214), Recv214 },
    { s_recv215, arrsize(s_recv215), Recv215 },
    { s_recv216, arrsize(s_recv216), Recv216 },
    { s_recv217, arrsize(s_recv217), Recv217 },
    { s_recv218, arrsize(s_recv218), Recv218 },
    { s_recv219, arrsize(s_recv219), Recv219 },
    { s_recv220, arrsize(s_recv220), Recv220 },
    { s_recv221, arrsize(s_recv221), Recv221 },
    { s_recv222, arrsize(s_recv222), Recv222 },
    { s_recv223, arrsize(s_recv223), Recv223 },
    { s_recv224, arrsize(s_recv224), Recv224 },
    { s_recv225, arrsize(s_recv225), Recv225 },
    { s_recv226, arrsize(s_recv226), Recv226 },
    { s_recv227, arrsize(s_recv227), Recv227 },
    { s_recv228, arrsize(s_recv228), Recv228 },
    { s_recv229, arrsize(s_recv229), Recv229 },
    { s_recv230, arrsize(s_recv230), Recv230 },
    { s_recv231, arrsize(s_recv231), Recv231 },
    { s_recv232, arrsize(s_recv232), Recv232 },
    { s_recv233, arrsize(s_recv233), Recv233 },
    { s_recv234, arrsize(s_recv234), Recv234 },
    { s_recv235, arrsize(s_recv235), Recv235 },
    { s_recv236, arrsize(s_recv236), Recv236 },
    { s_recv237, arrsize(s_recv237), Recv237 },
    { s_recv238, arrsize(s_recv238), Recv238 },
    { s_recv239, arrsize(s_recv239), Recv239 },
    { s_recv240, arrsize(s_recv240), Recv240 },
    { s_recv241, arrsize(s_recv241), Recv241 },
    { s_recv242, arrsize(s_recv242), Recv242 },
    { s_recv243, arrsize(s_recv243), Recv243 },
    { s_recv244, arrsize(s_recv244), Recv244 },
    { s_recv245, arrsize(s_recv245), Recv245 },
    { s_recv246, arrsize(s_recv246), Recv246 },
    { s_recv247, arrsize(s_recv247), Recv247 },
    { s_recv248, arrsize(s_recv248), Recv248 },
    { s_recv249, arrsize(s_recv249), Recv249 },
    { s_recv250, arrsize(s_recv250), Recv250 },
    { s_recv251, arrsize(s_recv251), Recv251 },
    { s_recv252, arrsize(s_recv252), Recv252 },
    { s_recv253, arrsize(s_recv253), Recv253 },
};

//============================================================================
// Registration
//============================================================================
void CharCliRecvBRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, nullptr, 0, s_recvDefs, arrsize(s_recvDefs));
}
