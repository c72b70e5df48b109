// MsgSettings: the values the message layer shares with the servers: the key-exchange block and the cipher's pre-mix.
#pragma once

#include "Base/Rtl/Types.h"

// Every value here is fixed for good: the servers hold the other half of the
// key pair and pre-mix the stream key the same way, so changing one breaks
// every connection. Only this file and the test peer
// (tests/peers/msg_peer.py, which alone holds the servers' secret exponent)
// carry them.

//============================================================================
// The key-exchange block. g = 2; p is a 512-bit safe prime (p = 2q + 1, q prime); Y = g^s mod p for
// the servers' secret exponent s, which the client never holds. Digits are
// little-endian 32-bit words, least significant first.
//
// The exchange is kept at 512 bits against a static server value because
// the servers require exactly this block; a stronger exchange would need
// new servers.
//============================================================================
#define KEY_PARAM_VERSION 1
#define KEY_DIGITS        16
#define KEY_GENERATOR     2u

static const u32 s_keyPrime[KEY_DIGITS] = {
    0x28DB7F6F, 0x32211782, 0x086E0E86, 0xFAF0076C,
    0x85823F05, 0xB362D761, 0x82D2D5F5, 0x84C340A5,
    0x75DF7183, 0x1BEB33A0, 0x7FE976A3, 0x6121E958,
    0xF6FCEA38, 0x96355A65, 0x0A41A649, 0xBF946816,
};
static const u32 s_keyServerValue[KEY_DIGITS] = {
    0x4A0D72AB, 0x8EF78072, 0xC8356DC1, 0x707B8E49,
    0x9FFF3148, 0xA407EA0F, 0xE8DBBEBD, 0x565A6247,
    0xFD305002, 0x77E9A284, 0xD5D6A042, 0xBC5D0407,
    0x294C7D36, 0xF1D4A995, 0x2E3B318B, 0x9EE8162A,
};

//============================================================================
// The constants of the message cipher's key pre-mix: the message layer's
// own, not those of the crypt services' pre-mix.
//============================================================================
#define MIX_KEY_BYTES 20
#define MIX_WORDS     5
static const u32 s_mixConstants[MIX_WORDS] = { 0x7A3D91C5, 0xC2B8E04F, 0x1F6A5D27, 0x94E3B70D, 0x5B0C2E89 };
