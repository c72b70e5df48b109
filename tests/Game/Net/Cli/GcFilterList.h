// GcFilterList: a chat-filter list as the authentication server sends it, for the tests and the fuzz seeds.
#pragma once

#include "Base/Compress/Cmp.h"
#include "Base/Rtl/Crc.h"

#include <string>

// u32 plain size, u32 CRC of the plain bytes (plus crcDelta, to spoil it),
// then the compressed bytes.
inline std::string GcFilterListMake (const std::string & plain, u32 crcDelta = 0) {
    std::string stream(plain.size() + 64, '\0');
    unsigned    streamBytes = 0;
    if (!plain.empty())
        CmpCompress(stream.data(), &streamBytes, plain.data(), (unsigned)plain.size(), nullptr, 0, 0);
    stream.resize(streamBytes);
    u32 header[2] = { (u32)plain.size(), CrcUpdate(0, plain.data(), plain.size()) + crcDelta };
    return std::string((const char *)header, sizeof(header)) + stream;
}
