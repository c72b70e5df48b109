// TestDisk: an in-memory disk for the archive engine that fails, delays and crashes on demand.
// It records every write and flush and rebuilds what a crash could leave.
#pragma once

#include "Base/Rtl/Exe/ArcDisk.h"
#include "Base/Rtl/Exe/ExeArchive.h"

#include <stdint.h>
#include <string.h>
#include <algorithm>
#include <random>
#include <vector>

class TestDisk {
public:
    enum EventKind { EVENT_WRITE, EVENT_FLUSH };
    struct Event {
        EventKind       kind;
        uint64_t        offset;
        std::vector<u8> bytes;
    };

    // Only whole sectors are assumed to reach the medium as a unit.
    static const unsigned SECTOR = 512;

    std::vector<u8>    image;           // what a reader sees now (every write applied)
    std::vector<Event> events;          // every write and flush, in issue order
    unsigned           reads  = 0;
    unsigned           writes = 0;      // data, directory, MFT and header writes
    unsigned           flushes = 0;

    // Failure injection: the n-th request of a kind (counted from 1) fails; 0 never.
    unsigned failWrite = 0;
    unsigned failFlush = 0;
    unsigned failRead  = 0;
    // Writes at this offset fail (the header tail is at 16); UINT64_MAX never.
    uint64_t failWriteAt = UINT64_MAX;
    // Writes of this many bytes fail; 0 never.
    uint32_t failWriteBytes = 0;

    // With `deferred` set, flushes and markers complete only when the test
    // calls CompleteNext / CompleteAll, as completions of a real executive.
    bool                  deferred = false;
    std::vector<unsigned> queued;       // ARC_COMPLETE_* codes waiting
    ExeArchive *          archive = nullptr;

    TestDisk () {}
    explicit TestDisk (const std::vector<u8> & initial) : image(initial) {}

    // The procedures; a read-only disk has no writing ones.
    ArcDisk Procs (bool writable = true) {
        ArcDisk disk = {};
        disk.user       = this;
        disk.readActive = &ReadActive;
        disk.readWait   = &ReadWait;
        if (writable) {
            disk.write     = &Write;
            disk.writeWait = &WriteWait;
            disk.flush     = &Flush;
            disk.marker    = &Marker;
        }
        return disk;
    }

    uint64_t Length () const {
        return image.size();
    }

    // Delivers the oldest held-back completion; false when none waits.
    bool CompleteNext (unsigned error = 0) {
        if (queued.empty())
            return false;
        unsigned code = queued.front();
        queued.erase(queued.begin());
        // A held-back flush reaches the medium when it completes.
        if (code == ARC_COMPLETE_FLUSH && !error)
            events.push_back({ EVENT_FLUSH, 0, {} });
        ExeArchiveOnIoComplete(archive, code, code == ARC_COMPLETE_FLUSH ? error : 0);
        return true;
    }
    void CompleteAll () {
        while (CompleteNext()) {
        }
    }

    //========================================================================
    // Crash images
    //========================================================================
    // The disk as it stood before event `point`: flushed writes are on the
    // medium; of the writes after the last flush, each sector piece is kept
    // or lost as `keep` says (called with the piece's number among the
    // unflushed pieces).
    template <class Keep>
    std::vector<u8> CrashImage (const std::vector<u8> & start, size_t point, Keep keep) const {
        std::vector<u8> durable = start;
        size_t          lastFlush = 0;
        for (size_t i = 0; i < point; ++i)
            if (events[i].kind == EVENT_FLUSH)
                lastFlush = i + 1;
        for (size_t i = 0; i < lastFlush; ++i)
            if (events[i].kind == EVENT_WRITE)
                Apply(&durable, events[i].offset, events[i].bytes.data(), events[i].bytes.size());
        unsigned piece = 0;
        for (size_t i = lastFlush; i < point; ++i) {
            const Event & e = events[i];
            if (e.kind != EVENT_WRITE)
                continue;
            // Split at sector boundaries: a torn write keeps some sectors only.
            uint64_t pos = e.offset;
            uint64_t end = e.offset + e.bytes.size();
            while (pos < end) {
                uint64_t next = std::min<uint64_t>(end, (pos / SECTOR + 1) * SECTOR);
                if (keep(piece++))
                    Apply(&durable, pos, e.bytes.data() + (pos - e.offset), next - pos);
                pos = next;
            }
        }
        return durable;
    }

    // Number of unflushed sector pieces before event `point`.
    unsigned UnflushedPieces (size_t point) const {
        size_t lastFlush = 0;
        for (size_t i = 0; i < point; ++i)
            if (events[i].kind == EVENT_FLUSH)
                lastFlush = i + 1;
        unsigned pieces = 0;
        for (size_t i = lastFlush; i < point; ++i) {
            const Event & e = events[i];
            if (e.kind == EVENT_WRITE && !e.bytes.empty())
                pieces += (unsigned)((e.offset + e.bytes.size() - 1) / SECTOR - e.offset / SECTOR + 1);
        }
        return pieces;
    }

    static void Apply (std::vector<u8> * file, uint64_t offset, const void * data, size_t bytes) {
        if (file->size() < offset + bytes)
            file->resize(offset + bytes, 0);
        memcpy(file->data() + offset, data, bytes);
    }

private:
    static TestDisk * Self (void * user) {
        return (TestDisk *)user;
    }

    bool Read (uint64_t offset, void * buffer, u32 bytes) {
        ++reads;
        if (failRead && reads == failRead)
            return false;
        if (offset > image.size() || bytes > image.size() - offset)
            return false;
        memcpy(buffer, image.data() + offset, bytes);
        return true;
    }

    static EArcIo ReadActive (void * user, u64 offset, void * buffer, u32 bytes) {
        return Self(user)->Read(offset, buffer, bytes) ? ARC_IO_DONE : ARC_IO_FAILED;
    }
    static bool ReadWait (void * user, u64 offset, void * buffer, u32 bytes) {
        return Self(user)->Read(offset, buffer, bytes);
    }

    bool DoWrite (uint64_t offset, const void * data, u32 bytes) {
        ++writes;
        if ((failWrite && writes == failWrite) || offset == failWriteAt || (failWriteBytes && bytes == failWriteBytes))
            return false;
        Event e;
        e.kind   = EVENT_WRITE;
        e.offset = offset;
        e.bytes.assign((const u8 *)data, (const u8 *)data + bytes);
        events.push_back(std::move(e));
        Apply(&image, offset, data, bytes);
        return true;
    }

    static EArcIo Write (void * user, u64 offset, const void * data, u32 bytes) {
        return Self(user)->DoWrite(offset, data, bytes) ? ARC_IO_DONE : ARC_IO_FAILED;
    }
    static bool WriteWait (void * user, u64 offset, const void * data, u32 bytes) {
        return Self(user)->DoWrite(offset, data, bytes);
    }

    static EArcIo Flush (void * user) {
        TestDisk * disk = Self(user);
        ++disk->flushes;
        if (disk->failFlush && disk->flushes == disk->failFlush)
            return ARC_IO_FAILED;
        if (disk->deferred) {
            disk->queued.push_back(ARC_COMPLETE_FLUSH);
            return ARC_IO_PENDING;
        }
        disk->events.push_back({ EVENT_FLUSH, 0, {} });
        return ARC_IO_DONE;
    }
    static EArcIo Marker (void * user) {
        TestDisk * disk = Self(user);
        if (disk->deferred) {
            disk->queued.push_back(ARC_COMPLETE_MARKER);
            return ARC_IO_PENDING;
        }
        return ARC_IO_DONE;
    }
};
