// ArcFuzzDisk: an in-memory disk handed to the archive engine as its disk procedures, for the archive target and its seeds.
#pragma once

#include "Base/Rtl/Exe/ArcDisk.h"

#include <string.h>
#include <vector>

// Every request completes before its procedure returns (ARC_IO_DONE). Writes
// that would grow the file past `limit` fail as a full disk would, so that an
// offset read from the input never sizes the image; so does the write whose
// number (counted from 1) is `failWrite`.
struct ArcFuzzDisk {
    std::vector<u8> image;
    u64             limit       = 0;
    unsigned        writes      = 0;
    unsigned        failWrite   = 0;
    bool            writeFailed = false;

    ArcDisk Procs (bool writable) {
        ArcDisk disk    = {};
        disk.user       = this;
        disk.readActive = &ReadActive;
        disk.readWait   = &ReadWait;
        if (writable) {
            disk.write     = &Write;
            disk.writeWait = &WriteWait;
            disk.flush     = &Done;
            disk.marker    = &Done;
        }
        return disk;
    }

private:
    static ArcFuzzDisk * Self (void * user) {
        return (ArcFuzzDisk *)user;
    }
    bool Read (u64 offset, void * buffer, u32 bytes) {
        if (offset > image.size() || bytes > image.size() - offset)
            return false;
        if (bytes)
            memcpy(buffer, image.data() + offset, bytes);
        return true;
    }
    bool DoWrite (u64 offset, const void * data, u32 bytes) {
        ++writes;
        if (offset > limit || bytes > limit - offset || writes == failWrite) {
            writeFailed = true;
            return false;
        }
        if (image.size() < offset + bytes)
            image.resize((size_t)(offset + bytes), 0);
        if (bytes)
            memcpy(image.data() + offset, data, bytes);
        return true;
    }
    static EArcIo ReadActive (void * user, u64 offset, void * buffer, u32 bytes) {
        return Self(user)->Read(offset, buffer, bytes) ? ARC_IO_DONE : ARC_IO_FAILED;
    }
    static bool ReadWait (void * user, u64 offset, void * buffer, u32 bytes) {
        return Self(user)->Read(offset, buffer, bytes);
    }
    static EArcIo Write (void * user, u64 offset, const void * data, u32 bytes) {
        return Self(user)->DoWrite(offset, data, bytes) ? ARC_IO_DONE : ARC_IO_FAILED;
    }
    static bool WriteWait (void * user, u64 offset, const void * data, u32 bytes) {
        return Self(user)->DoWrite(offset, data, bytes);
    }
    static EArcIo Done (void *) {
        return ARC_IO_DONE;
    }
};
