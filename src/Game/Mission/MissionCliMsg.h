// MissionCliMsg: the message records of the mission client on the game channel, and the registration of its tables.
#pragma once

#include "Base/Rtl/Types.h"

// A record is what the sender hands to the connection and what a handler
// receives: the u32 message id, then each field in its record form with no
// padding (strings and counted data at full capacity, a repeated part at its
// most repetitions); fields are numbered by their place in the definition.

//============================================================================
// Client to server
//============================================================================
struct MissionCliSendMsg136 { u32 id; };
static_assert(sizeof(MissionCliSendMsg136) == 4);
struct MissionCliSendMsg137 { u32 id; };
static_assert(sizeof(MissionCliSendMsg137) == 4);
struct MissionCliSendMsg138 { u32 id; };
static_assert(sizeof(MissionCliSendMsg138) == 4);
struct MissionCliSendMsg139 { u32 id; wchar_t f1[20]; u8 f2[8]; u32 f3; };
static_assert(sizeof(MissionCliSendMsg139) == 56);
struct MissionCliSendMsg140 { u32 id; };
static_assert(sizeof(MissionCliSendMsg140) == 4);
struct MissionCliSendMsg141 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(MissionCliSendMsg141) == 12);
struct MissionCliSendMsg142 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliSendMsg142) == 8);
struct MissionCliSendMsg143 { u32 id; };
static_assert(sizeof(MissionCliSendMsg143) == 4);
struct MissionCliSendMsg144 { u32 id; u8 f1[16]; };
static_assert(sizeof(MissionCliSendMsg144) == 20);
struct MissionCliSendMsg145 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(MissionCliSendMsg145) == 12);
struct MissionCliSendMsg146 { u32 id; u32 f1; u8 f2[112]; };
static_assert(sizeof(MissionCliSendMsg146) == 120);
struct MissionCliSendMsg147 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliSendMsg147) == 8);
struct MissionCliSendMsg148 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliSendMsg148) == 8);
struct MissionCliSendMsg149 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliSendMsg149) == 8);
struct MissionCliSendMsg150 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(MissionCliSendMsg150) == 16);

//============================================================================
// Server to client
//============================================================================
struct MissionCliRecvMsg366 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg366) == 8);
struct MissionCliRecvMsg367 { u32 id; };
static_assert(sizeof(MissionCliRecvMsg367) == 4);
struct MissionCliRecvMsg368 { u32 id; };
static_assert(sizeof(MissionCliRecvMsg368) == 4);
struct MissionCliRecvMsg369 {
    u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; u32 f7; u32 f8; u32 f9; u32 f10; u32 f11; u32 f12;
    u32 f13; u32 f14; u32 f15; u32 f16; u32 f17; u32 f18; u32 f19; u32 f20; u32 f21; u32 f22; u32 f23;
};
static_assert(sizeof(MissionCliRecvMsg369) == 96);
struct MissionCliRecvMsg370 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg370) == 8);
struct MissionCliRecvMsg371 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg371) == 8);
struct MissionCliRecvMsg372 {
    u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; u32 f7; u32 f8; u32 f9; u32 f10; u32 f11; u32 f12;
    u32 f13; u32 f14; u32 f15; u32 f16; u32 f17; u32 f18; u32 f19; u32 f20; u32 f21; u32 f22; u32 f23;
};
static_assert(sizeof(MissionCliRecvMsg372) == 96);
struct MissionCliRecvMsg373 { u32 id; u32 f1; u32 f2; u32 f3; wchar_t f4[64]; };
static_assert(sizeof(MissionCliRecvMsg373) == 144);
struct MissionCliRecvMsg374 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(MissionCliRecvMsg374) == 12);
struct MissionCliRecvMsg375 { u32 id; u32 f1; u32 f2; u32 f3; wchar_t f4[64]; };
static_assert(sizeof(MissionCliRecvMsg375) == 144);
struct MissionCliRecvMsg376 {
    u32 id; u32 f1; wchar_t f2[64]; wchar_t f3[6]; u32 f4; u32 f5; u32 f6; u32 f7; u32 f8; u32 f9; u32 f10; u32 f11;
    u32 f12; u32 f13; u32 f14; u32 f15; u32 f16; u32 f17; u32 f18; u32 f19; u32 f20;
};
static_assert(sizeof(MissionCliRecvMsg376) == 216);
struct MissionCliRecvMsg377 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(MissionCliRecvMsg377) == 16);
struct MissionCliRecvMsg378 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg378) == 8);
struct MissionCliRecvMsg379 { u32 id; };
static_assert(sizeof(MissionCliRecvMsg379) == 4);
struct MissionCliRecvMsg380 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; };
static_assert(sizeof(MissionCliRecvMsg380) == 20);
struct MissionCliRecvMsg381 { u32 id; wchar_t f1[20]; };
static_assert(sizeof(MissionCliRecvMsg381) == 44);
struct MissionCliRecvMsg382 { u32 id; };
static_assert(sizeof(MissionCliRecvMsg382) == 4);
struct MissionCliRecvMsg383 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg383) == 8);
struct MissionCliRecvMsg384 { u32 id; wchar_t f1[122]; u32 f2; u32 f3; u32 f4; };
static_assert(sizeof(MissionCliRecvMsg384) == 260);
struct MissionCliRecvMsg385 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg385) == 8);
struct MissionCliRecvMsg386 { u32 id; wchar_t f1[122]; u32 f2; };
static_assert(sizeof(MissionCliRecvMsg386) == 252);
struct MissionCliRecvMsg387 { u32 id; wchar_t f1[128]; u32 f2; };
static_assert(sizeof(MissionCliRecvMsg387) == 264);
struct MissionCliRecvMsg388 { u32 id; wchar_t f1[128]; wchar_t f2[256]; };
static_assert(sizeof(MissionCliRecvMsg388) == 772);
struct MissionCliRecvMsg389 { u32 id; wchar_t f1[128]; u32 f2; };
static_assert(sizeof(MissionCliRecvMsg389) == 264);
struct MissionCliRecvMsg390 { u32 id; };
static_assert(sizeof(MissionCliRecvMsg390) == 4);
struct MissionCliRecvMsg391 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg391) == 8);
struct MissionCliRecvMsg392 { u32 id; u8 f1[16]; wchar_t f2[20]; u32 f3; u32 f4; u8 f5[1024]; };
static_assert(sizeof(MissionCliRecvMsg392) == 1092);
struct MissionCliRecvMsg393 { u32 id; };
static_assert(sizeof(MissionCliRecvMsg393) == 4);
struct MissionCliRecvMsg394 { u32 id; };
static_assert(sizeof(MissionCliRecvMsg394) == 4);
struct MissionCliRecvMsg395 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg395) == 8);
struct MissionCliRecvMsg396 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg396) == 8);
struct MissionCliRecvMsg397 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg397) == 8);
struct MissionCliRecvMsg398 { u32 id; };
static_assert(sizeof(MissionCliRecvMsg398) == 4);
struct MissionCliRecvMsg399 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(MissionCliRecvMsg399) == 16);
struct MissionCliRecvMsg400 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(MissionCliRecvMsg400) == 12);
struct MissionCliRecvMsg401 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg401) == 8);
struct MissionCliRecvMsg402 {
    u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; wchar_t f6[64]; u32 f7;
    struct Item { wchar_t f8[20]; };
    Item items[8];
};
static_assert(sizeof(MissionCliRecvMsg402) == 476);
struct MissionCliRecvMsg403 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(MissionCliRecvMsg403) == 12);
struct MissionCliRecvMsg404 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg404) == 8);
struct MissionCliRecvMsg405 { u32 id; u32 f1; u32 f2[2]; u32 f3; u32 f4; u32 f5; u8 f6[8]; };
static_assert(sizeof(MissionCliRecvMsg405) == 36);
struct MissionCliRecvMsg406 { u32 id; u32 f1; u8 f2[1024]; };
static_assert(sizeof(MissionCliRecvMsg406) == 1032);
struct MissionCliRecvMsg407 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(MissionCliRecvMsg407) == 16);
struct MissionCliRecvMsg408 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg408) == 8);
struct MissionCliRecvMsg409 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; };
static_assert(sizeof(MissionCliRecvMsg409) == 28);
struct MissionCliRecvMsg410 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(MissionCliRecvMsg410) == 12);
struct MissionCliRecvMsg411 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg411) == 8);
struct MissionCliRecvMsg412 { u32 id; wchar_t f1[122]; };
static_assert(sizeof(MissionCliRecvMsg412) == 248);
struct MissionCliRecvMsg413 {
    u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; u32 f7;
    struct Item { u32 f8; u32 f9; u32 f10; u32 f11; u32 f12; u32 f13; u32 f14; u32 f15; u32 f16; wchar_t f17[48]; };
    Item items[2];
};
static_assert(sizeof(MissionCliRecvMsg413) == 296);
struct MissionCliRecvMsg414 { u32 id; };
static_assert(sizeof(MissionCliRecvMsg414) == 4);
struct MissionCliRecvMsg415 {
    u32 id; u32 f1;
    struct Item { u32 f2; u32 f3; };
    Item items[16];
};
static_assert(sizeof(MissionCliRecvMsg415) == 136);
struct MissionCliRecvMsg416 {
    u32 id; u32 f1; wchar_t f2[122]; wchar_t f3[122]; u32 f4; u32 f5; u32 f6; u32 f7; u32 f8;
};
static_assert(sizeof(MissionCliRecvMsg416) == 516);
struct MissionCliRecvMsg417 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg417) == 8);
struct MissionCliRecvMsg418 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; };
static_assert(sizeof(MissionCliRecvMsg418) == 28);
struct MissionCliRecvMsg419 { u32 id; u32 f1; wchar_t f2[122]; wchar_t f3[122]; };
static_assert(sizeof(MissionCliRecvMsg419) == 496);
struct MissionCliRecvMsg420 {
    u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; u32 f7; u32 f8[2]; u32 f9; u32 f10; u32 f11;
    wchar_t f12[20]; u8 f13[8];
};
static_assert(sizeof(MissionCliRecvMsg420) == 100);
struct MissionCliRecvMsg421 { u32 id; u8 f1[24]; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; };
static_assert(sizeof(MissionCliRecvMsg421) == 48);
struct MissionCliRecvMsg422 {
    u32 id; u32 f1; u32 f2; u32 f3; wchar_t f4[122]; u32 f5; wchar_t f6[122]; u32 f7; u32 f8; u32 f9;
};
static_assert(sizeof(MissionCliRecvMsg422) == 520);
struct MissionCliRecvMsg423 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg423) == 8);
struct MissionCliRecvMsg424 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(MissionCliRecvMsg424) == 12);
struct MissionCliRecvMsg425 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(MissionCliRecvMsg425) == 12);
struct MissionCliRecvMsg426 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg426) == 8);
struct MissionCliRecvMsg427 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg427) == 8);
struct MissionCliRecvMsg428 { u32 id; u32 f1; u32 f2; u32 f3; wchar_t f4[20]; };
static_assert(sizeof(MissionCliRecvMsg428) == 56);
struct MissionCliRecvMsg429 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; wchar_t f6[20]; };
static_assert(sizeof(MissionCliRecvMsg429) == 64);
struct MissionCliRecvMsg430 {
    u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; u32 f7; u32 f8; u32 f9; u32 f10; wchar_t f11[32];
    wchar_t f12[6];
};
static_assert(sizeof(MissionCliRecvMsg430) == 120);
struct MissionCliRecvMsg431 { u32 id; wchar_t f1[122]; };
static_assert(sizeof(MissionCliRecvMsg431) == 248);
struct MissionCliRecvMsg432 { u32 id; u32 f1; };
static_assert(sizeof(MissionCliRecvMsg432) == 8);
struct MissionCliRecvMsg433 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(MissionCliRecvMsg433) == 16);

//============================================================================
// Registration
//============================================================================
// Adds the send and receive tables to the game channel; run once by the start-up table
// before main.
void MissionCliMsgRegister ();
