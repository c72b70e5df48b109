// Crc: the CRC-32 of zip and zlib, table-driven, eight bytes per step.
#include "Base/Rtl/Crc.h"

#include <string.h>

namespace {

// Table t of slice k maps a byte to its CRC contribution k bytes further on.
struct CrcTables {
    u32 t[8][256];

    constexpr CrcTables () : t() {
        for (u32 i = 0; i < 256; ++i) {
            u32 c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320 : c >> 1;
            t[0][i] = c;
        }
        for (u32 i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
};

constexpr CrcTables s_crc;

} // namespace

u32 CrcUpdate (u32 crc, const void * data, size_t bytes) {
    const u8 * p = (const u8 *)data;
    crc = ~crc;
    while (bytes >= 8) {
        u32 lo, hi;
        memcpy(&lo, p, 4);
        memcpy(&hi, p + 4, 4);
        lo ^= crc;
        crc = s_crc.t[7][lo & 0xFF] ^ s_crc.t[6][(lo >> 8) & 0xFF] ^ s_crc.t[5][(lo >> 16) & 0xFF]
            ^ s_crc.t[4][lo >> 24] ^ s_crc.t[3][hi & 0xFF] ^ s_crc.t[2][(hi >> 8) & 0xFF]
            ^ s_crc.t[1][(hi >> 16) & 0xFF] ^ s_crc.t[0][hi >> 24];
        p += 8;
        bytes -= 8;
    }
    while (bytes--)
        crc = s_crc.t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
