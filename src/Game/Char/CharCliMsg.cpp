// CharCliMsg: the character client's send definitions on the game channel, and the registration of all its tables.
#include "Game/Char/CharCliMsg.h"

#include "Game/Char/CharCliInt.h"
#include "Net/Msg/Msg.h"

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send14[] = { 14, 0x10, 0x404, 0x404 };
static const u32 s_send15[] = { 15, 0x10, 0x404, 0x404 };
static const u32 s_send16[] = { 16, 0x10, 0x102b, 0x6, 0x102b, 0x6 };
static const u32 s_send17[] = { 17, 0x404 };
static const u32 s_send18[] = { 18, 0x404 };
static const u32 s_send19[] = { 19 };
static const u32 s_send20[] = { 20, 0x404, 0x104 };
static const u32 s_send21[] = { 21, 0x10, 0x404 };
static const u32 s_send22[] = { 22, 0x10, 0x10 };
static const u32 s_send23[] = { 23, 0x10 };
static const u32 s_send24[] = { 24, 0x404 };
static const u32 s_send25[] = { 25, 0x10, 0x404 };
static const u32 s_send26[] = { 26, 0x10, 0x12, 0x404 };
static const u32 s_send27[] = { 27, 0x12, 0x404 };
static const u32 s_send28[] = { 28, 0x10, 0x404, 0x404, 0x10 };
static const u32 s_send29[] = { 29, 0x10, 0x404, 0x404 };
static const u32 s_send30[] = { 30, 0x204 };
static const u32 s_send31[] = { 31, 0x204 };
static const u32 s_send32[] = { 32, 0x104 };
static const u32 s_send33[] = { 33, 0x10, 0x404 };
static const u32 s_send34[] = { 34, 0x10, 0x404 };
static const u32 s_send35[] = { 35, 0x104, 0x10 };
static const u32 s_send36[] = { 36, 0x10, 0x404 };
static const u32 s_send37[] = { 37, 0x10, 0x404, 0x404 };
static const u32 s_send38[] = { 38, 0x10, 0x104 };
static const u32 s_send39[] = { 39, 0x10, 0x404, 0x404, 0x104 };
static const u32 s_send40[] = { 40 };
static const u32 s_send41[] = { 41, 0x404 };
static const u32 s_send42[] = { 42, 0x404 };
static const u32 s_send43[] = { 43, 0x404, 0x102b, 0x6 };
static const u32 s_send44[] = { 44, 0x404, 0x104 };
static const u32 s_send46[] = { 46 };
static const u32 s_send47[] = { 47, 0x404 };
static const u32 s_send48[] = { 48, 0x404 };
static const u32 s_send49[] = { 49, 0x10, 0x404 };
static const u32 s_send50[] = { 50, 0x104 };
static const u32 s_send51[] = { 51, 0x10 };
static const u32 s_send52[] = { 52, 0x404, 0x104, 0x42b, 0x6 };
static const u32 s_send53[] = { 53, 0x404, 0x104, 0x404 };
static const u32 s_send54[] = { 54, 0x404, 0x2017, 0x617 };
static const u32 s_send55[] = { 55, 0x404, 0x42b, 0x6 };
static const u32 s_send56[] = { 56, 0x404, 0x104, 0x104, 0x104, 0x104, 0x104, 0x204, 0x104 };
static const u32 s_send57[] = { 57, 0x10, 0x104 };
static const u32 s_send58[] = { 58, 0x404, 0x42b, 0x6 };
static const u32 s_send59[] = { 59, 0x404 };
static const u32 s_send60[] = { 60, 0x404 };
static const u32 s_send61[] = { 61, 0x12, 0x404, 0x12, 0x404 };
static const u32 s_send62[] = { 62, 0x12, 0x404 };
static const u32 s_send63[] = { 63, 0x10, 0x104 };
static const u32 s_send64[] = { 64, 0x404, 0x404 };
static const u32 s_send65[] = { 65, 0x10, 0x104 };
static const u32 s_send66[] = { 66, 0x10 };
static const u32 s_send67[] = { 67, 0x104 };
static const u32 s_send68[] = { 68, 0x404 };
static const u32 s_send69[] = { 69, 0x1000b, 0x6 };
static const u32 s_send70[] = { 70, 0x404, 0x404, 0x10, 0x104 };
static const u32 s_send71[] = { 71, 0x12, 0x404 };
static const u32 s_send72[] = { 72, 0x12, 0x404 };
static const u32 s_send73[] = { 73, 0x10 };
static const u32 s_send74[] = { 74, 0x104, 0x404, 0x102b, 0x6, 0x404, 0x102b, 0x6 };
static const u32 s_send75[] = { 75, 0x104 };
static const u32 s_send76[] = { 76, 0x104, 0x104, 0x404, 0x102b, 0x6, 0x404, 0x102b, 0x6 };
static const u32 s_send77[] = { 77, 0x104, 0x404, 0x102b, 0x6, 0x100b, 0x6, 0x404, 0x102b, 0x6, 0x100b, 0x6 };
static const u32 s_send78[] = { 78, 0x104, 0x7a17 };
static const u32 s_send79[] = { 79, 0x104, 0x204, 0x104 };
static const u32 s_send80[] = { 80, 0x10, 0x104, 0x204, 0x104 };
static const u32 s_send81[] = { 81, 0x10, 0x104 };
static const u32 s_send82[] = { 82, 0x10, 0x404 };
static const u32 s_send83[] = { 83, 0x404 };
static const u32 s_send84[] = { 84, 0x404, 0x404, 0x104, 0x104, 0x104, 0x104, 0x104 };
static const u32 s_send85[] = { 85, 0x404 };
static const u32 s_send86[] = { 86, 0x204, 0x404 };
static const u32 s_send87[] = { 87, 0x404, 0x404 };
static const u32 s_send88[] = { 88, 0x404 };
static const u32 s_send89[] = { 89 };
static const u32 s_send90[] = { 90 };
static const u32 s_send91[] = { 91, 0x404 };
static const u32 s_send92[] = { 92, 0x10, 0x404, 0x404, 0x404 };
static const u32 s_send93[] = { 93, 0x10, 0x82b, 0x6 };
static const u32 s_send94[] = { 94, 0x10, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_send95[] = { 95, 0x10, 0x404, 0x404, 0x404 };
static const u32 s_send96[] = { 96, 0x104, 0x104 };
static const u32 s_send97[] = { 97, 0x2017 };
static const u32 s_send98[] = { 98, 0x2017, 0x104 };
static const u32 s_send192[] = { 192, 0x2017, 0x104 };
static const u32 s_send193[] = { 193, 0x10, 0x10 };

static const MsgSendDef s_sendDefs[] = {
    { s_send14, arrsize(s_send14) },
    { s_send15, arrsize(s_send15) },
    { s_send16, arrsize(s_send16) },
    { s_send17, arrsize(s_send17) },
    { s_send18, arrsize(s_send18) },
    { s_send19, arrsize(s_send19) },
    { s_send20, arrsize(s_send20) },
    { s_send21, arrsize(s_send21) },
    { s_send22, arrsize(s_send22) },
    { s_send23, arrsize(s_send23) },
    { s_send24, arrsize(s_send24) },
    { s_send25, arrsize(s_send25) },
    { s_send26, arrsize(s_send26) },
    { s_send27, arrsize(s_send27) },
    { s_send28, arrsize(s_send28) },
    { s_send29, arrsize(s_send29) },
    { s_send30, arrsize(s_send30) },
    { s_send31, arrsize(s_send31) },
    { s_send32, arrsize(s_send32) },
    { s_send33, arrsize(s_send33) },
    { s_send34, arrsize(s_send34) },
    { s_send35, arrsize(s_send35) },
    { s_send36, arrsize(s_send36) },
    { s_send37, arrsize(s_send37) },
    { s_send38, arrsize(s_send38) },
    { s_send39, arrsize(s_send39) },
    { s_send40, arrsize(s_send40) },
    { s_send41, arrsize(s_send41) },
    { s_send42, arrsize(s_send42) },
    { s_send43, arrsize(s_send43) },
    { s_send44, arrsize(s_send44) },
    { s_send46, arrsize(s_send46) },
    { s_send47, arrsize(s_send47) },
    { s_send48, arrsize(s_send48) },
    { s_send49, arrsize(s_send49) },
    { s_send50, arrsize(s_send50) },
    { s_send51, arrsize(s_send51) },
    { s_send52, arrsize(s_send52) },
    { s_send53, arrsize(s_send53) },
    { s_send54, arrsize(s_send54) },
    { s_send55, arrsize(s_send55) },
    { s_send56, arrsize(s_send56) },
    { s_send57, arrsize(s_send57) },
    { s_send58, arrsize(s_send58) },
    { s_send59, arrsize(s_send59) },
    { s_send60, arrsize(s_send60) },
    { s_send61, arrsize(s_send61) },
    { s_send62, arrsize(s_send62) },
    { s_send63, arrsize(s_send63) },
    { s_send64, arrsize(s_send64) },
    { s_send65, arrsize(s_send65) },
    { s_send66, arrsize(s_send66) },
    { s_send67, arrsize(s_send67) },
    { s_send68, arrsize(s_send68) },
    { s_send69, arrsize(s_send69) },
    { s_send70, arrsize(s_send70) },
    { s_send71, arrsize(s_send71) },
    { s_send72, arrsize(s_send72) },
    { s_send73, arrsize(s_send73) },
    { s_send74, arrsize(s_send74) },
    { s_send75, arrsize(s_send75) },
    { s_send76, arrsize(s_send76) },
    { s_send77, arrsize(s_send77) },
    { s_send78, arrsize(s_send78) },
    { s_send79, arrsize(s_send79) },
    { s_send80, arrsize(s_send80) },
    { s_send81, arrsize(s_send81) },
    { s_send82, arrsize(s_send82) },
    { s_send83, arrsize(s_send83) },
    { s_send84, arrsize(s_send84) },
    { s_send85, arrsize(s_send85) },
    { s_send86, arrsize(s_send86) },
    { s_send87, arrsize(s_send87) },
    { s_send88, arrsize(s_send88) },
    { s_send89, arrsize(s_send89) },
    { s_send90, arrsize(s_send90) },
    { s_send91, arrsize(s_send91) },
    { s_send92, arrsize(s_send92) },
    { s_send93, arrsize(s_send93) },
    { s_send94, arrsize(s_send94) },
    { s_send95, arrsize(s_send95) },
    { s_send96, arrsize(s_send96) },
    { s_send97, arrsize(s_send97) },
    { s_send98, arrsize(s_send98) },
    { s_send192, arrsize(s_send192) },
    { s_send193, arrsize(s_send193) },
};

//============================================================================
// Registration
//============================================================================
void CharCliMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), nullptr, 0);
    CharCliRecvARegister();
    CharCliRecvBRegister();
}
