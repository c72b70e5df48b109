// FcParked: the layout of a parked download: the received bytes, zeros up to a multiple of 4, then a 12-byte trailer.
#include "Net/FileCli/FcInt.h"

#include <string.h>

static u32 ReadLe32 (const u8 * p) {
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

static void WriteLe32 (u8 * p, u32 value) {
    p[0] = (u8)value;
    p[1] = (u8)(value >> 8);
    p[2] = (u8)(value >> 16);
    p[3] = (u8)(value >> 24);
}

unsigned FcParkedBytes (unsigned dataBytes) {
    return ((dataBytes + 3) & ~3u) + FC_PARKED_TRAILER_BYTES;
}

void FcParkedBuild (const FcParkedTrailer & trailer, unsigned dataBytes, const void * data, u8 * out) {
    unsigned padded = (dataBytes + 3) & ~3u;
    memcpy(out, data, dataBytes);
    memset(out + dataBytes, 0, padded - dataBytes);
    WriteLe32(out + padded, trailer.checksum);
    WriteLe32(out + padded + 4, trailer.outputBytes);
    WriteLe32(out + padded + 8, trailer.compressedBytes);
}

bool FcParkedParse (unsigned bytes, const void * data, FcParkedTrailer * trailer, unsigned * dataBytes) {
    // The stream is whatever the archive holds under stream 255: an older
    // build, a torn write or another program may have left anything there.
    if (!data || bytes <= FC_PARKED_TRAILER_BYTES)
        return false;
    const u8 *      end = (const u8 *)data + bytes - FC_PARKED_TRAILER_BYTES;
    FcParkedTrailer read;
    read.checksum        = ReadLe32(end);
    read.outputBytes     = ReadLe32(end + 4);
    read.compressedBytes = ReadLe32(end + 8);

    // The output size sizes the decompression buffer: bound it as the server
    // layer bounds a received file, whatever the stream's length says.
    if (!read.outputBytes || read.outputBytes > FC_FILE_BYTES_MAX)
        return false;
    unsigned size = read.compressedBytes ? read.compressedBytes : read.outputBytes;
    if (size > bytes - FC_PARKED_TRAILER_BYTES)
        return false;

    *trailer   = read;
    *dataBytes = size;
    return true;
}
