// CharCliMsg: the game-channel message definitions of the character client and their handlers.
#include "Game/Char/CharCliMsg.h"

#include "Game/Char/CharCliInt.h"
#include "Game/Char/CharData.h"
#include "Net/Msg/Msg.h"

#include <string.h>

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
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv48[] = { 48, 0x2017, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv49[] = { 49, 0x2017 };
static const u32 s_recv50[] = { 50, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv51[] = { 51, 0x4017 };
static const u32 s_recv52[] = { 52, 0x204, 0x10 };
static const u32 s_recv53[] = { 53, 0x10, 0x404, 0x404 };
static const u32 s_recv54[] = { 54, 0x10, 0x404 };
static const u32 s_recv55[] = { 55, 0x10, 0x104, 0x104 };
static const u32 s_recv56[] = { 56, 0x10, 0x104 };
static const u32 s_recv57[] = { 57, 0x10, 0x104 };
static const u32 s_recv58[] = { 58, 0x10, 0x302b, 0x6 };
static const u32 s_recv59[] = { 59, 0x10, 0x104, 0x104, 0x104 };
static const u32 s_recv60[] = { 60, 0x204, 0x404, 0x404 };
static const u32 s_recv61[] = { 61, 0x817, 0x8017, 0x104, 0x404 };
static const u32 s_recv62[] = { 62, 0x10 };
static const u32 s_recv63[] = { 63, 0x10, 0x10, 0x204, 0x404, 0x404 };
static const u32 s_recv64[] = { 64, 0x10, 0x404 };
static const u32 s_recv65[] = { 65, 0x10, 0x10, 0x204, 0x404, 0x404 };
static const u32 s_recv66[] = { 66, 0x10, 0x204, 0x404, 0x404, 0x404 };
static const u32 s_recv67[] = { 67, 0x10, 0x404, 0x404, 0x404 };
static const u32 s_recv68[] = { 68, 0x10, 0x404 };
static const u32 s_recv69[] = { 69, 0x404, 0x404 };
static const u32 s_recv70[] = { 70, 0x404, 0x404, 0x10 };
static const u32 s_recv71[] = { 71, 0x404, 0x404, 0x12, 0x204 };
static const u32 s_recv72[] = { 72, 0x10, 0x104 };
static const u32 s_recv73[] = { 73, 0x404, 0x12, 0x204, 0x204, 0x404, 0x817, 0x817, 0x817, 0x204 };
static const u32 s_recv74[] = { 74, 0x404 };
static const u32 s_recv75[] = { 75, 0x402b, 0x6 };
static const u32 s_recv76[] = { 76, 0x404, 0x8017, 0x8017 };
static const u32 s_recv77[] = { 77, 0x404, 0x12, 0x204, 0x204 };
static const u32 s_recv78[] = { 78, 0x404, 0x404, 0x404 };
static const u32 s_recv80[] = { 80, 0x404, 0x404, 0x817, 0x817, 0x817, 0x204 };
static const u32 s_recv81[] = { 81, 0x404, 0x12, 0x204, 0x204 };
static const u32 s_recv82[] = { 82, 0x404 };
static const u32 s_recv83[] = { 83, 0x404, 0x12, 0x204, 0x204 };
static const u32 s_recv84[] = { 84, 0x404, 0x8017 };
static const u32 s_recv86[] = { 86, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x104, 0x104, 0x817 };
static const u32 s_recv87[] = { 87, 0x404, 0x82b, 0x6 };
static const u32 s_recv88[] = { 88, 0x404, 0x2017 };
static const u32 s_recv89[] = { 89, 0x404, 0x10, 0x404, 0x104, 0x404, 0x404, 0x2017 };
static const u32 s_recv90[] = { 90, 0x404 };
static const u32 s_recv91[] = { 91, 0x404 };
static const u32 s_recv92[] = { 92, 0x10, 0x10, 0x404 };
static const u32 s_recv93[] = { 93, 0x7a17 };
static const u32 s_recv94[] = { 94, 0x204, 0x104 };
static const u32 s_recv95[] = { 95, 0x10, 0x104, 0x817 };
static const u32 s_recv96[] = { 96, 0x104, 0x2017, 0x617 };
static const u32 s_recv97[] = { 97, 0x204, 0x104 };
static const u32 s_recv98[] = { 98, 0x10, 0x404 };
static const u32 s_recv99[] = { 99, 0x10, 0x10 };
static const u32 s_recv100[] = { 100, 0x10, 0x104, 0x104 };
static const u32 s_recv101[] = { 101, 0x10, 0x104 };
static const u32 s_recv102[] = { 102, 0x10, 0x12, 0x204 };
static const u32 s_recv103[] = { 103, 0x12, 0x204 };
static const u32 s_recv104[] = { 104, 0x10, 0x204, 0x404 };
static const u32 s_recv105[] = { 105, 0x10 };
static const u32 s_recv106[] = { 106, 0x404 };
static const u32 s_recv107[] = { 107, 0x104, 0x404 };
static const u32 s_recv108[] = { 108, 0x404, 0x404, 0x404 };
static const u32 s_recv109[] = { 109, 0x10, 0x404, 0x404 };
static const u32 s_recv110[] = { 110, 0x10, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv111[] = { 111, 0x10, 0x404, 0x404 };
static const u32 s_recv112[] = { 112, 0x104 };
static const u32 s_recv113[] = { 113, 0x10 };
static const u32 s_recv114[] = { 114, 0x204, 0x10, 0x404, 0x404 };
static const u32 s_recv115[] = { 115, 0x204, 0x104, 0x104, 0x104, 0x404, 0x404, 0x104, 0x104 };
static const u32 s_recv116[] = {
    116, 0x204, 0x104, 0x104, 0x104, 0x404, 0x404, 0x104, 0x104, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404,
    0x404, 0x404, 0x404, 0x404, 0x2017,
};
static const u32 s_recv117[] = { 117, 0x10 };
static const u32 s_recv118[] = { 118, 0x204 };
static const u32 s_recv119[] = { 119, 0x204 };
static const u32 s_recv120[] = { 120, 0x104, 0x200c, 0x204, 0x104, 0x404, 0x404, 0x104 };
static const u32 s_recv121[] = { 121, 0x204, 0x404 };
static const u32 s_recv122[] = { 122, 0x404, 0x817, 0x817, 0x817, 0x404, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv123[] = { 123, 0x404 };
static const u32 s_recv124[] = { 124, 0x404 };
static const u32 s_recv125[] = { 125, 0x404 };
static const u32 s_recv126[] = { 126, 0x104, 0x8017, 0x404, 0x404 };
static const u32 s_recv128[] = { 128, 0x7a17 };
static const u32 s_recv129[] = { 129, 0x10 };
static const u32 s_recv130[] = { 130, 0x10, 0x204 };
static const u32 s_recv131[] = { 131, 0x10, 0x104, 0x404 };
static const u32 s_recv132[] = { 132, 0x102b, 0x6 };
static const u32 s_recv133[] = { 133, 0x104 };
static const u32 s_recv134[] = { 134, 0x104 };
static const u32 s_recv135[] = {
    135, 0x104, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x204, 0x204, 0x204, 0x204, 0x204, 0x104, 0x104,
    0x104, 0x104, 0x104,
};
static const u32 s_recv136[] = { 136, 0x104 };
static const u32 s_recv137[] = { 137, 0x104, 0x3, 0x12 };
static const u32 s_recv138[] = { 138, 0x402b, 0x6 };
static const u32 s_recv139[] = { 139, 0x404, 0x404, 0x404 };
static const u32 s_recv140[] = { 140, 0x404, 0x404 };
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
static bool Recv48 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv49 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv50 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv51 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv52 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv53 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv54 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv55 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv56 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv57 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv58 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv59 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv60 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv61 (const void * record, void * userContext) { return true; }
static bool Recv62 (const void * record, void * userContext) {
    const CharCliRecvMsg62 * msg = (const CharCliRecvMsg62 *)record;
    CharCliOnAgentRemove(msg->f1);
    return true;
}
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv63 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv64 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv65 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv66 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv67 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv68 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv69 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv70 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv71 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv72 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv73 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv74 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv75 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv76 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv77 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv78 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv80 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv81 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv82 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv83 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv84 (const void * record, void * userContext) { return true; }
static bool Recv86 (const void * record, void * userContext) {
    const CharCliRecvMsg86 * msg = (const CharCliRecvMsg86 *)record;
    const u32 words[CHAR_CLASS_WORDS] = { msg->f2, msg->f3, msg->f4, msg->f5, msg->f6, msg->f7, 0, msg->f8 };
    CharCliOnMonsterClass(msg->f1, words, msg->f9, arrsize(msg->f9));
    return true;
}
static bool Recv87 (const void * record, void * userContext) {
    const CharCliRecvMsg87 * msg = (const CharCliRecvMsg87 *)record;
    // The channel's definition bounds the count; the operation refuses one beyond it.
    static_assert(arrsize(msg->f3) == MONSTER_COMPOSITE_MAX_DWORDS);
    u32 ids[MONSTER_COMPOSITE_MAX_DWORDS] = {};
    memcpy(ids, msg->f3, (msg->f2 <= arrsize(ids) ? msg->f2 : 0) * sizeof(u32));
    CharCliOnMonsterComposite(msg->f1, msg->f2, ids);
    return true;
}
static bool Recv88 (const void * record, void * userContext) {
    const CharCliRecvMsg88 * msg = (const CharCliRecvMsg88 *)record;
    CharCliOnPlayerName(msg->f1, msg->f2, arrsize(msg->f2));
    return true;
}
static bool Recv89 (const void * record, void * userContext) {
    const CharCliRecvMsg89 * msg = (const CharCliRecvMsg89 *)record;
    // {0, 0, 0, appearance, value2, profession, value, 0}; value3 is not the client's.
    u32 profession = CharDataAppearanceGet(CHAR_APPEARANCE_PROFESSION, msg->f3);
    const u32 words[CHAR_CLASS_WORDS] = { 0, 0, 0, msg->f3, msg->f5, profession, msg->f4, 0 };
    CharCliOnPlayerData(msg->f1, msg->f2, words, msg->f7, arrsize(msg->f7));
    return true;
}
static bool Recv90 (const void * record, void * userContext) {
    CharCliOnPlayerRemove(((const CharCliRecvMsg90 *)record)->f1);
    return true;
}
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv91 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv92 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv93 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv94 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv95 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv96 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv97 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv98 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv99 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv100 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv101 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv102 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv103 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv104 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv105 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv106 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv107 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv108 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv109 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv110 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv111 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv112 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv113 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv114 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv115 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv116 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv117 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv118 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv119 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv120 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv121 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv122 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv123 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv124 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv125 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv126 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv128 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv129 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv130 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv131 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv132 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv133 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv134 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv135 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv136 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv137 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv138 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv139 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv140 (const void * record, void * userContext) { return true; }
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
// LEAST STAND-IN: accepts the message; the character client's handler comes later.
static bool Recv247 (const void * record, void * userContext) { return true; }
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
    { s_recv48, arrsize(s_recv48), Recv48 },
    { s_recv49, arrsize(s_recv49), Recv49 },
    { s_recv50, arrsize(s_recv50), Recv50 },
    { s_recv51, arrsize(s_recv51), Recv51 },
    { s_recv52, arrsize(s_recv52), Recv52 },
    { s_recv53, arrsize(s_recv53), Recv53 },
    { s_recv54, arrsize(s_recv54), Recv54 },
    { s_recv55, arrsize(s_recv55), Recv55 },
    { s_recv56, arrsize(s_recv56), Recv56 },
    { s_recv57, arrsize(s_recv57), Recv57 },
    { s_recv58, arrsize(s_recv58), Recv58 },
    { s_recv59, arrsize(s_recv59), Recv59 },
    { s_recv60, arrsize(s_recv60), Recv60 },
    { s_recv61, arrsize(s_recv61), Recv61 },
    { s_recv62, arrsize(s_recv62), Recv62 },
    { s_recv63, arrsize(s_recv63), Recv63 },
    { s_recv64, arrsize(s_recv64), Recv64 },
    { s_recv65, arrsize(s_recv65), Recv65 },
    { s_recv66, arrsize(s_recv66), Recv66 },
    { s_recv67, arrsize(s_recv67), Recv67 },
    { s_recv68, arrsize(s_recv68), Recv68 },
    { s_recv69, arrsize(s_recv69), Recv69 },
    { s_recv70, arrsize(s_recv70), Recv70 },
    { s_recv71, arrsize(s_recv71), Recv71 },
    { s_recv72, arrsize(s_recv72), Recv72 },
    { s_recv73, arrsize(s_recv73), Recv73 },
    { s_recv74, arrsize(s_recv74), Recv74 },
    { s_recv75, arrsize(s_recv75), Recv75 },
    { s_recv76, arrsize(s_recv76), Recv76 },
    { s_recv77, arrsize(s_recv77), Recv77 },
    { s_recv78, arrsize(s_recv78), Recv78 },
    { s_recv80, arrsize(s_recv80), Recv80 },
    { s_recv81, arrsize(s_recv81), Recv81 },
    { s_recv82, arrsize(s_recv82), Recv82 },
    { s_recv83, arrsize(s_recv83), Recv83 },
    { s_recv84, arrsize(s_recv84), Recv84 },
    { s_recv86, arrsize(s_recv86), Recv86 },
    { s_recv87, arrsize(s_recv87), Recv87 },
    { s_recv88, arrsize(s_recv88), Recv88 },
    { s_recv89, arrsize(s_recv89), Recv89 },
    { s_recv90, arrsize(s_recv90), Recv90 },
    { s_recv91, arrsize(s_recv91), Recv91 },
    { s_recv92, arrsize(s_recv92), Recv92 },
    { s_recv93, arrsize(s_recv93), Recv93 },
    { s_recv94, arrsize(s_recv94), Recv94 },
    { s_recv95, arrsize(s_recv95), Recv95 },
    { s_recv96, arrsize(s_recv96), Recv96 },
    { s_recv97, arrsize(s_recv97), Recv97 },
    { s_recv98, arrsize(s_recv98), Recv98 },
    { s_recv99, arrsize(s_recv99), Recv99 },
    { s_recv100, arrsize(s_recv100), Recv100 },
    { s_recv101, arrsize(s_recv101), Recv101 },
    { s_recv102, arrsize(s_recv102), Recv102 },
    { s_recv103, arrsize(s_recv103), Recv103 },
    { s_recv104, arrsize(s_recv104), Recv104 },
    { s_recv105, arrsize(s_recv105), Recv105 },
    { s_recv106, arrsize(s_recv106), Recv106 },
    { s_recv107, arrsize(s_recv107), Recv107 },
    { s_recv108, arrsize(s_recv108), Recv108 },
    { s_recv109, arrsize(s_recv109), Recv109 },
    { s_recv110, arrsize(s_recv110), Recv110 },
    { s_recv111, arrsize(s_recv111), Recv111 },
    { s_recv112, arrsize(s_recv112), Recv112 },
    { s_recv113, arrsize(s_recv113), Recv113 },
    { s_recv114, arrsize(s_recv114), Recv114 },
    { s_recv115, arrsize(s_recv115), Recv115 },
    { s_recv116, arrsize(s_recv116), Recv116 },
    { s_recv117, arrsize(s_recv117), Recv117 },
    { s_recv118, arrsize(s_recv118), Recv118 },
    { s_recv119, arrsize(s_recv119), Recv119 },
    { s_recv120, arrsize(s_recv120), Recv120 },
    { s_recv121, arrsize(s_recv121), Recv121 },
    { s_recv122, arrsize(s_recv122), Recv122 },
    { s_recv123, arrsize(s_recv123), Recv123 },
    { s_recv124, arrsize(s_recv124), Recv124 },
    { s_recv125, arrsize(s_recv125), Recv125 },
    { s_recv126, arrsize(s_recv126), Recv126 },
    { s_recv128, arrsize(s_recv128), Recv128 },
    { s_recv129, arrsize(s_recv129), Recv129 },
    { s_recv130, arrsize(s_recv130), Recv130 },
    { s_recv131, arrsize(s_recv131), Recv131 },
    { s_recv132, arrsize(s_recv132), Recv132 },
    { s_recv133, arrsize(s_recv133), Recv133 },
    { s_recv134, arrsize(s_recv134), Recv134 },
    { s_recv135, arrsize(s_recv135), Recv135 },
    { s_recv136, arrsize(s_recv136), Recv136 },
    { s_recv137, arrsize(s_recv137), Recv137 },
    { s_recv138, arrsize(s_recv138), Recv138 },
    { s_recv139, arrsize(s_recv139), Recv139 },
    { s_recv140, arrsize(s_recv140), Recv140 },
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
void CharCliMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}
