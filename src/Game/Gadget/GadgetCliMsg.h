// GadgetCliMsg: the message records of the gadget client on the game channel, and the registration of its tables.
#pragma once

#include "Base/Rtl/Types.h"

// A record is what the sender hands to the connection and what a handler
// receives: the u32 message id, then each field in its record form with no
// padding (strings and counted data at full capacity, a repeated part at its
// most repetitions); fields are numbered by their place in the definition.

//============================================================================
// Server to client
//============================================================================
struct GadgetCliRecvMsg263 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; wchar_t f5[32]; };
static_assert(sizeof(GadgetCliRecvMsg263) == 84);
struct GadgetCliRecvMsg264 { u32 id; u32 f1; };
static_assert(sizeof(GadgetCliRecvMsg264) == 8);
struct GadgetCliRecvMsg265 { u32 id; u32 f1; wchar_t f2[122]; };
static_assert(sizeof(GadgetCliRecvMsg265) == 252);
struct GadgetCliRecvMsg266 { u32 id; u32 f1; wchar_t f2[122]; u32 f3; u32 f4; };
static_assert(sizeof(GadgetCliRecvMsg266) == 260);
struct GadgetCliRecvMsg267 { u32 id; wchar_t f1[122]; };
static_assert(sizeof(GadgetCliRecvMsg267) == 248);
struct GadgetCliRecvMsg268 { u32 id; u32 f1; };
static_assert(sizeof(GadgetCliRecvMsg268) == 8);
struct GadgetCliRecvMsg269 { u32 id; u32 f1; };
static_assert(sizeof(GadgetCliRecvMsg269) == 8);
struct GadgetCliRecvMsg270 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(GadgetCliRecvMsg270) == 16);
struct GadgetCliRecvMsg271 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(GadgetCliRecvMsg271) == 12);
struct GadgetCliRecvMsg272 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(GadgetCliRecvMsg272) == 12);
struct GadgetCliRecvMsg273 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(GadgetCliRecvMsg273) == 16);
struct GadgetCliRecvMsg274 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(GadgetCliRecvMsg274) == 12);
struct GadgetCliRecvMsg275 { u32 id; u32 f1; wchar_t f2[32]; };
static_assert(sizeof(GadgetCliRecvMsg275) == 72);
struct GadgetCliRecvMsg276 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(GadgetCliRecvMsg276) == 12);
struct GadgetCliRecvMsg277 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(GadgetCliRecvMsg277) == 12);

//============================================================================
// Registration
//============================================================================
// Adds the receive table to the game channel; run once by the start-up table
// before main.
void GadgetCliMsgRegister ();
