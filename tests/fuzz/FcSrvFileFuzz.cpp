// FcSrvFileFuzz: the file servers' header and data messages, as the framing hands them over, assembled into files.
#include "FuzzUtil.h"

#include "Net/FileCli/FcSrvWire.h"

#include "Base/Rtl/Mem.h"

#include <string>

// The input: whole messages one after another, each {u8 sequence, u8 type,
// u16 length of the whole message} and its body; the first whose length the
// framing would refuse ends the input. Types other than the file header and
// file data are skipped.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 18)
        return 0;
    FcWireFile  file = {};
    std::string expected;
    size_t      pos  = 0;
    while (size - pos >= FC_WIRE_HEADER_BYTES) {
        unsigned type   = data[pos + 1];
        unsigned length = data[pos + 2] | (unsigned)data[pos + 3] << 8;
        unsigned least  = FcWireMinLength(type);
        if (!least || length < least || length > FC_WIRE_LONG_MAX || length > size - pos)
            break;
        FuzzBlock msg(data + pos, length);
        pos += length;
        if (type == FC_MSG_FILE_HEADER) {
            bool     before = file.active;
            unsigned result = FcWireFileHeader(&file, msg.data);
            if (result == FC_WIRE_FILE_TAKEN) {
                FUZZ_CHECK(!before && file.active && file.data && !file.have);
                FUZZ_CHECK(file.outputBytes && file.outputBytes <= FC_WIRE_FILE_MAX);
                FUZZ_CHECK(file.compressedBytes && file.compressedBytes <= FC_WIRE_FILE_MAX);
                expected.clear();
            }
            else if (result == FC_WIRE_FILE_INSIDE) {
                FUZZ_CHECK(before && !file.active && !file.data);
            }
            else {
                FUZZ_CHECK(result == FC_WIRE_FILE_BAD_SIZES && file.active == before);
            }
        }
        else if (type == FC_MSG_FILE_DATA) {
            u32 had = file.have;
            if (!FcWireFileData(&file, msg.data, msg.bytes)) {
                FUZZ_CHECK(!file.active || msg.bytes - FC_WIRE_HEADER_BYTES > file.compressedBytes - had);
                FUZZ_CHECK(file.have == had);
                continue;
            }
            expected.append((const char *)msg.data + FC_WIRE_HEADER_BYTES, msg.bytes - FC_WIRE_HEADER_BYTES);
            FUZZ_CHECK(file.have == expected.size() && file.have <= file.compressedBytes);
            if (file.have == file.compressedBytes) {
                // Whole: the owner takes the bytes, as they arrived.
                FUZZ_CHECK(!memcmp(file.data, expected.data(), expected.size()));
                MemFree(file.data);
                file = {};
            }
        }
    }
    FcWireFileDiscard(&file);
    return 0;
}
