// FcSrvWire: the file servers' byte stream: message framing, sequence bytes and the client's messages.
#include "Net/FileCli/FcSrvWire.h"

#include "Base/Rtl/Mem.h"

#include <string.h>

unsigned FcWireMinLength (unsigned type) {
    switch (type) {
        case FC_MSG_ACCEPT:      return 8;
        case FC_MSG_INFO:        return 32;
        case FC_MSG_FILE_HEADER: return 20;
        case FC_MSG_FILE_DATA:   return 5;
        case FC_MSG_ACCEPT_CURR: return 4;
        case FC_MSG_CANCEL_ACK:  return 8;
        default:                 return 0;
    }
}

static bool WireDispatch (const FcWireSink * sink, const u8 * msg, unsigned length) {
    unsigned type = msg[1];
    unsigned min  = FcWireMinLength(type);
    if (!min || length < min)
        return false;
    return sink->message(sink->param, type, msg, length);
}

bool FcWireParse (FcWireReader * reader, const u8 * data, unsigned bytes, const FcWireSink * sink,
                  unsigned * consumed) {
    unsigned pos = 0;
    bool     ok  = true;
    while (pos < bytes) {
        if (reader->longEnd) {
            unsigned take = reader->longEnd - reader->longHave;
            if (take > bytes - pos)
                take = bytes - pos;
            memcpy(reader->longBuf + reader->longHave, data + pos, take);
            reader->longHave += take;
            pos += take;
            if (reader->longHave == reader->longEnd) {
                unsigned length = reader->longEnd;
                reader->longEnd = reader->longHave = 0;
                if (!WireDispatch(sink, reader->longBuf, length)) {
                    ok = false;
                    break;
                }
            }
            continue;
        }
        if (bytes - pos < FC_WIRE_HEADER_BYTES)
            break;
        const u8 * msg = data + pos;
        if (msg[0] != reader->recvSeq) {
            if (msg[0] != (u8)(reader->recvSeq + 1)) {
                ok = false;
                break;
            }
            reader->recvSeq = msg[0];
            sink->newSequence(sink->param);
        }
        unsigned length = (unsigned)msg[2] | ((unsigned)msg[3] << 8);
        if (length < FC_WIRE_HEADER_BYTES || length > FC_WIRE_LONG_MAX) {
            ok = false;
            break;
        }
        if (length > FC_WIRE_IN_PLACE_MAX) {
            if (!reader->longBuf)
                reader->longBuf = sink->allocLong(sink->param);
            reader->longEnd  = length;
            reader->longHave = 0;
            continue;
        }
        if (bytes - pos < length)
            break;
        if (!WireDispatch(sink, msg, length)) {
            ok = false;
            break;
        }
        pos += length;
    }
    *consumed = pos;
    return ok;
}

static void WireHeader (u8 * out, u8 seq, unsigned type, unsigned length) {
    out[0] = seq;
    out[1] = (u8)type;
    out[2] = (u8)length;
    out[3] = (u8)(length >> 8);
}

unsigned FcWireOpening (u8 out[FC_WIRE_OPENING_BYTES], unsigned programId) {
    // The first byte is the connection type; the words carry nothing the
    // client relies on beyond the server knowing the program.
    out[0] = 1;
    FcWirePut32(out + 1, 0);
    FcWirePut32(out + 5, 0x001000F1);
    FcWirePut32(out + 9, programId);
    FcWirePut32(out + 13, 0);
    FcWirePut32(out + 17, 0);
    return FC_WIRE_OPENING_BYTES;
}

unsigned FcWireRequest (u8 * out, u8 seq, const u32 * pairs, unsigned count) {
    unsigned length = FC_WIRE_HEADER_BYTES + 8 * count;
    WireHeader(out, seq, FC_MSG_REQUEST, length);
    for (unsigned i = 0; i < 2 * count; ++i)
        FcWirePut32(out + FC_WIRE_HEADER_BYTES + 4 * i, pairs[i]);
    return length;
}

unsigned FcWireAck (u8 out[8], u8 seq, u32 bytes) {
    WireHeader(out, seq, FC_MSG_ACK, 8);
    FcWirePut32(out + 4, bytes);
    return 8;
}

unsigned FcWireEmpty (u8 out[4], u8 seq, unsigned type) {
    WireHeader(out, seq, type, 4);
    return 4;
}

unsigned FcWireWindow (u8 out[12], u8 seq, u32 window) {
    WireHeader(out, seq, FC_MSG_WINDOW, 12);
    FcWirePut32(out + 4, 4);
    FcWirePut32(out + 8, window);
    return 12;
}

unsigned FcWireFileHeader (FcWireFile * file, const u8 * msg) {
    u32 outputBytes     = FcWireGet32(msg + 8);
    u32 compressedBytes = FcWireGet32(msg + 12);
    if (!outputBytes || outputBytes > FC_WIRE_FILE_MAX || !compressedBytes || compressedBytes > FC_WIRE_FILE_MAX)
        return FC_WIRE_FILE_BAD_SIZES;
    if (file->active) {
        FcWireFileDiscard(file);
        return FC_WIRE_FILE_INSIDE;
    }
    file->active          = true;
    file->fileId          = FcWireGet32(msg + 4);
    file->outputBytes     = outputBytes;
    file->compressedBytes = compressedBytes;
    file->checksum        = FcWireGet32(msg + 16);
    file->have            = 0;
    file->data            = (u8 *)MemAlloc(compressedBytes, 0, __FILE__, __LINE__);
    return FC_WIRE_FILE_TAKEN;
}

bool FcWireFileData (FcWireFile * file, const u8 * msg, unsigned length) {
    unsigned bytes = length - FC_WIRE_HEADER_BYTES;
    if (!file->active || bytes > file->compressedBytes - file->have)
        return false;
    memcpy(file->data + file->have, msg + FC_WIRE_HEADER_BYTES, bytes);
    file->have += bytes;
    return true;
}

void FcWireFileDiscard (FcWireFile * file) {
    if (file->data)
        MemFree(file->data);
    *file = {};
}
