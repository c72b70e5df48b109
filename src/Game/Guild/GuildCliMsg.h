// GuildCliMsg: the message records of the guild client on the game channel, and the registration of its tables.
#pragma once

#include "Base/Rtl/Types.h"

// A record is what the sender hands to the connection and what a handler
// receives: the u32 message id, then each field in its record form with no
// padding (strings and counted data at full capacity, a repeated part at its
// most repetitions); fields are numbered by their place in the definition.

//============================================================================
// Client to server
//============================================================================
struct GuildCliSendMsg179 { u32 id; u32 f1; wchar_t f2[20]; };
static_assert(sizeof(GuildCliSendMsg179) == 48);
struct GuildCliSendMsg180 { u32 id; u32 f1; wchar_t f2[20]; };
static_assert(sizeof(GuildCliSendMsg180) == 48);
struct GuildCliSendMsg181 { u32 id; u32 f1; wchar_t f2[32]; u32 f3; };
static_assert(sizeof(GuildCliSendMsg181) == 76);
struct GuildCliSendMsg182 { u32 id; u32 f1; u8 f2[16]; u32 f3; };
static_assert(sizeof(GuildCliSendMsg182) == 28);
struct GuildCliSendMsg183 { u32 id; u32 f1; u8 f2[16]; u32 f3; };
static_assert(sizeof(GuildCliSendMsg183) == 28);
struct GuildCliSendMsg184 { u32 id; u32 f1; wchar_t f2[20]; };
static_assert(sizeof(GuildCliSendMsg184) == 48);
struct GuildCliSendMsg185 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(GuildCliSendMsg185) == 12);
struct GuildCliSendMsg186 { u32 id; u32 f1; wchar_t f2[20]; };
static_assert(sizeof(GuildCliSendMsg186) == 48);
struct GuildCliSendMsg187 { u32 id; u32 f1; };
static_assert(sizeof(GuildCliSendMsg187) == 8);
struct GuildCliSendMsg188 { u32 id; u32 f1; };
static_assert(sizeof(GuildCliSendMsg188) == 8);
struct GuildCliSendMsg189 { u32 id; u32 f1; wchar_t f2[20]; };
static_assert(sizeof(GuildCliSendMsg189) == 48);
struct GuildCliSendMsg190 { u32 id; u32 f1; wchar_t f2[256]; };
static_assert(sizeof(GuildCliSendMsg190) == 520);
struct GuildCliSendMsg191 { u32 id; u32 f1; u32 f2; wchar_t f3[32]; };
static_assert(sizeof(GuildCliSendMsg191) == 76);

//============================================================================
// Server to client
//============================================================================
struct GuildCliRecvMsg278 { u32 id; u32 f1; u8 f2[16]; u32 f3; u32 f4; };
static_assert(sizeof(GuildCliRecvMsg278) == 32);
struct GuildCliRecvMsg279 { u32 id; u8 f1[16]; };
static_assert(sizeof(GuildCliRecvMsg279) == 20);
struct GuildCliRecvMsg280 { u32 id; u32 f1; u8 f2[16]; u32 f3; };
static_assert(sizeof(GuildCliRecvMsg280) == 28);
struct GuildCliRecvMsg281 { u32 id; };
static_assert(sizeof(GuildCliRecvMsg281) == 4);
struct GuildCliRecvMsg282 {
    u32 id; u32 f1; u32 f2; u32 f3; u32 f4; wchar_t f5[32]; wchar_t f6[6]; u32 f7; u32 f8; u32 f9; u32 f10; u32 f11;
    u32 f12; u32 f13;
};
static_assert(sizeof(GuildCliRecvMsg282) == 124);
struct GuildCliRecvMsg283 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(GuildCliRecvMsg283) == 12);
struct GuildCliRecvMsg284 { u32 id; };
static_assert(sizeof(GuildCliRecvMsg284) == 4);
struct GuildCliRecvMsg285 { u32 id; u32 f1; };
static_assert(sizeof(GuildCliRecvMsg285) == 8);
struct GuildCliRecvMsg286 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(GuildCliRecvMsg286) == 12);
struct GuildCliRecvMsg287 { u32 id; u32 f1; wchar_t f2[64]; };
static_assert(sizeof(GuildCliRecvMsg287) == 136);
struct GuildCliRecvMsg288 {
    u32 id; u32 f1; u8 f2[16]; wchar_t f3[32]; wchar_t f4[6]; u32 f5; u32 f6; u32 f7; u32 f8; u32 f9; u32 f10;
    u32 f11; u32 f12; u32 f13; u32 f14; u32 f15;
};
static_assert(sizeof(GuildCliRecvMsg288) == 144);
struct GuildCliRecvMsg289 {
    u32 id; u32 f1; u8 f2[16]; wchar_t f3[32]; wchar_t f4[6]; u32 f5; u32 f6; u32 f7; u32 f8; u32 f9; u32 f10;
    u32 f11; u32 f12; u32 f13; u32 f14; u32 f15; u32 f16; u32 f17; u32 f18; u32 f19;
};
static_assert(sizeof(GuildCliRecvMsg289) == 160);
struct GuildCliRecvMsg290 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(GuildCliRecvMsg290) == 16);
struct GuildCliRecvMsg291 {
    u32 id; u8 f1[16]; wchar_t f2[32]; wchar_t f3[6]; wchar_t f4[20]; u32 f5; u32 f6; u32 f7;
};
static_assert(sizeof(GuildCliRecvMsg291) == 148);
struct GuildCliRecvMsg292 { u32 id; u8 f1[16]; u32 f2; };
static_assert(sizeof(GuildCliRecvMsg292) == 24);
struct GuildCliRecvMsg293 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(GuildCliRecvMsg293) == 12);
struct GuildCliRecvMsg294 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(GuildCliRecvMsg294) == 12);
struct GuildCliRecvMsg295 {
    u32 id; wchar_t f1[20]; wchar_t f2[20]; wchar_t f3[20]; wchar_t f4[64]; u32 f5; u32 f6; u32 f7; u32 f8; u32 f9;
};
static_assert(sizeof(GuildCliRecvMsg295) == 272);
struct GuildCliRecvMsg296 { u32 id; wchar_t f1[20]; };
static_assert(sizeof(GuildCliRecvMsg296) == 44);
struct GuildCliRecvMsg297 { u32 id; wchar_t f1[20]; };
static_assert(sizeof(GuildCliRecvMsg297) == 44);
struct GuildCliRecvMsg298 { u32 id; wchar_t f1[20]; };
static_assert(sizeof(GuildCliRecvMsg298) == 44);
struct GuildCliRecvMsg299 { u32 id; u32 f1; wchar_t f2[64]; };
static_assert(sizeof(GuildCliRecvMsg299) == 136);
struct GuildCliRecvMsg300 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(GuildCliRecvMsg300) == 12);
struct GuildCliRecvMsg301 { u32 id; u32 f1; };
static_assert(sizeof(GuildCliRecvMsg301) == 8);
struct GuildCliRecvMsg302 { u32 id; u32 f1; };
static_assert(sizeof(GuildCliRecvMsg302) == 8);
struct GuildCliRecvMsg303 { u32 id; wchar_t f1[256]; wchar_t f2[20]; };
static_assert(sizeof(GuildCliRecvMsg303) == 556);
struct GuildCliRecvMsg304 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(GuildCliRecvMsg304) == 12);
struct GuildCliRecvMsg305 { u32 id; };
static_assert(sizeof(GuildCliRecvMsg305) == 4);
struct GuildCliRecvMsg306 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(GuildCliRecvMsg306) == 12);
struct GuildCliRecvMsg307 { u32 id; u32 f1; };
static_assert(sizeof(GuildCliRecvMsg307) == 8);
struct GuildCliRecvMsg308 { u32 id; };
static_assert(sizeof(GuildCliRecvMsg308) == 4);

//============================================================================
// Registration
//============================================================================
// Adds the send and receive tables to the game channel; run once by the start-up table
// before main.
void GuildCliMsgRegister ();
