// Crc: the CRC-32 of zip and zlib, table-driven, sixteen bytes per step.
#include "Base/Rtl/Crc.h"

#include <string.h>

namespace {

// Table t of slice k maps a byte to its CRC contribution k bytes further on.
// Sixteen slices let one step fold four independent words, so the loads and
// look-ups of a step do not wait on one another.
#define CRC_SLICES 16

struct CrcTables {
    u32 t[CRC_SLICES][256];

    constexpr CrcTables () : t() {
        for (u32 i = 0; i < 256; ++i) {
            u32 c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320 : c >> 1;
            t[0][i] = c;
        }
        for (u32 i = 0; i < 256; ++i)
            for (int k = 1; k < CRC_SLICES; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
};

constexpr CrcTables s_crc;

} // namespace

u32 CrcUpdate (u32 crc, const void * data, size_t bytes) {
    const u8 * p = (const u8 *)data;
    crc = ~crc;
    while (bytes >= 16) {
        u32 w[4];
        memcpy(w, p, sizeof(w));
        w[0] ^= crc;
        crc = s_crc.t[15][w[0] & 0xFF] ^ s_crc.t[14][(w[0] >> 8) & 0xFF] ^ s_crc.t[13][(w[0] >> 16) & 0xFF]
            ^ s_crc.t[12][w[0] >> 24] ^ s_crc.t[11][w[1] & 0xFF] ^ s_crc.t[10][(w[1] >> 8) & 0xFF]
            ^ s_crc.t[9][(w[1] >> 16) & 0xFF] ^ s_crc.t[8][w[1] >> 24] ^ s_crc.t[7][w[2] & 0xFF]
            ^ s_crc.t[6][(w[2] >> 8) & 0xFF] ^ s_crc.t[5][(w[2] >> 16) & 0xFF] ^ s_crc.t[4][w[2] >> 24]
            ^ s_crc.t[3][w[3] & 0xFF] ^ s_crc.t[2][(w[3] >> 8) & 0xFF] ^ s_crc.t[1][(w[3] >> 16) & 0xFF]
            ^ s_crc.t[0][w[3] >> 24];
        p += 16;
        bytes -= 16;
    }
    while (bytes--)
        crc = s_crc.t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
