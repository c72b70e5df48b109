// ArcFuzz: the data archive engine opening untrusted bytes on an in-memory disk, changing, committing and reopening them.
#include "ArcFuzzDisk.h"
#include "FuzzUtil.h"
#include "TestArcWriter.h"

#include "Base/Compress/Cmp.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Exe/ArcEngine.h"
#include "Base/Rtl/Exe/ArcOpen.h"

#include <map>
#include <string>

// Input layout:
//   byte 0   what is done with the archive:
//              bit 0  open writable (else read-only, which must write nothing)
//              bit 1  hold commits until every change is made (auto-commit off)
//              bit 2  remove the id listed first
//              bit 3  replace stream 0 of the id listed last
//              bit 4  link a new id to the file stored
//              bit 5  ask for a repair when a stream reads as corrupt, as the file layer does
//              bit 6  first make the header check, MFT check and directory CRC match the bytes,
//                     so that changes behind them reach the rules that follow
//              bit 7  with bit 6, also make the CRC of every piece that lies in the file match
//   byte 1   shapes the file stored and picks the new ids
//   byte 2   0, or the number of the write after the open that fails, as on a
//            failing disk: what a commit completed must still open
//   rest     the archive file's bytes
// A writable open stores a new file of three streams (plain, compressed with
// a trailer, empty), makes the changes, commits, closes and reopens the image
// read-only: what was stored must read back exactly and, when every stream
// left passes its check, the image must pass every validity rule of the format.
// After a failed write only an archive whose changes were all committed in
// the end is held to its content.
enum {
    ARC_FUZZ_WRITABLE = 1 << 0,
    ARC_FUZZ_HOLD     = 1 << 1,
    ARC_FUZZ_REMOVE   = 1 << 2,
    ARC_FUZZ_REPLACE  = 1 << 3,
    ARC_FUZZ_LINK     = 1 << 4,
    ARC_FUZZ_REPAIR   = 1 << 5,
    ARC_FUZZ_CHECKS   = 1 << 6,
    ARC_FUZZ_PIECES   = 1 << 7,
    ARC_FUZZ_HEADER   = 3,
};

// Expansions beyond this are not tried: the decompressor has its own target.
static const u32 EXPAND_LIMIT = 1 << 16;

struct StreamModel {
    std::string stored;         // the piece, trailer included
    unsigned    extraBytes = 0;
    bool        checked    = false;     // the stored check matches
    bool        sound      = false;     // a repair keeps it
    bool operator== (const StreamModel & o) const {
        return stored == o.stored && extraBytes == o.extraBytes && checked == o.checked && sound == o.sound;
    }
};
typedef std::map<unsigned, StreamModel> FileModel;     // by stream number
typedef std::map<u32, FileModel>        ArcModel;      // by file id

// Reads the stream as a reader of the archive does: the piece, its check,
// its trailer and, when it says so, its expansion. Bad bytes read as corrupt.
static StreamModel ReadStream (ExeArchive * archive, unsigned index) {
    const ArcEntry & entry = archive->m_entryArray[index];
    StreamModel      model;
    model.extraBytes = entry.extraBytes;
    if (!entry.size) {
        model.checked = entry.crc == 0;
        model.sound   = model.checked && !entry.extraBytes;
        return model;
    }
    // A loaded MFT names pieces inside the file only, and no trailer longer than its piece.
    FUZZ_CHECK(entry.extraBytes <= entry.size);
    FuzzBlock piece(entry.size);
    u32       crc = 0;
    FUZZ_CHECK(ExeArchiveReadStream(archive, index, piece.data, &crc));
    model.stored.assign((const char *)piece.data, piece.bytes);
    model.checked = CrcUpdate(0, piece.data, piece.bytes) == crc;
    if (!model.checked)
        return model;
    const u8 * trailer  = piece.data + piece.bytes - entry.extraBytes;
    u32        expanded = 0;
    if (ArcTrailerIsSound(trailer, entry.extraBytes, piece.bytes, &expanded)) {
        model.sound = true;
        if (expanded && expanded <= EXPAND_LIMIT) {
            FuzzBlock packed(piece.data, piece.bytes - entry.extraBytes);
            FuzzBlock out(expanded);
            CmpDecompress(out.data, out.bytes, packed.data, packed.bytes, nullptr, 0);
        }
    }
    else
        model.sound = ArcTrailerParse(trailer, entry.extraBytes, &expanded) == ARC_TRAILER_UNKNOWN;
    return model;
}

static FileModel ReadFile (ExeArchive * archive, FileId id, unsigned first) {
    FileModel file;
    for (unsigned index = first; index; index = archive->m_entryArray[index].nextStream) {
        unsigned    stream = archive->m_entryArray[index].stream;
        StreamModel read   = ReadStream(archive, index);
        // Readers find the first entry of a stream number; a repair judges every one.
        if (!file.count(stream)) {
            FUZZ_CHECK(ExeArchiveFindStream(archive, id, stream) == index);
            file[stream] = read;
        }
        else
            file[stream].sound = file[stream].sound && read.sound;
    }
    return file;
}

static ArcModel ReadAll (ExeArchive * archive) {
    ArcModel model;
    const ArcVec<ArcDirRecord> & records = archive->m_dirRecords;
    for (u32 r = 0; r < records.count; ++r) {
        FileId id = records.data[r].fileId;
        if (id == FILE_ID_UNUSED)
            continue;
        unsigned first = ArcDirFind(archive, id);
        FUZZ_CHECK(first == records.data[r].mftIndex);
        FUZZ_CHECK(first >= INDEX_FIRST_FILE && first < archive->m_entryArray.count);
        FUZZ_CHECK(ArcEntryIsFirstStream(archive->m_entryArray[first]));
        FUZZ_CHECK(!model.count(id));
        model[id] = ReadFile(archive, id, first);
    }
    return model;
}

static bool AllChecked (const ArcModel & model) {
    for (auto & file : model)
        for (auto & stream : file.second)
            if (!stream.second.checked)
                return false;
    return true;
}

// What a repair leaves of the model: a file with a stream it cannot keep goes whole.
static ArcModel Repaired (const ArcModel & model) {
    ArcModel kept;
    for (auto & file : model) {
        bool sound = true;
        for (auto & stream : file.second)
            sound = sound && stream.second.sound;
        if (sound)
            kept.insert(file);
    }
    return kept;
}

static void Store (ExeArchive * archive, ArcModel * model, FileId id, unsigned stream, const std::string & bytes,
                   unsigned extraBytes) {
    unsigned first = ArcDirFind(archive, id);
    unsigned index = ExeArchiveWriteStream(archive, id, stream, bytes.data(), (u32)bytes.size(), extraBytes);
    if (!index)
        return;
    StreamModel written;
    written.stored     = bytes;
    written.extraBytes = extraBytes;
    written.checked    = written.sound = true;
    if (!first)
        first = ArcDirFind(archive, id);
    // Every id that names the file sees the new stream.
    const ArcVec<ArcDirRecord> & records = archive->m_dirRecords;
    for (u32 r = 0; r < records.count; ++r)
        if (records.data[r].fileId != FILE_ID_UNUSED && records.data[r].mftIndex == first)
            (*model)[records.data[r].fileId][stream] = written;
}

static FileId NewId (ExeArchive * archive, FileId from) {
    while (from == FILE_ID_UNUSED || ArcDirFind(archive, from))
        ++from;
    return from;
}

static void Change (ExeArchive * archive, ArcModel * model, unsigned flags, unsigned shape) {
    if (flags & ARC_FUZZ_HOLD)
        ExeArchiveSetAutoCommit(archive, 0);
    FileId listedFirst = model->empty() ? 0 : model->begin()->first;
    FileId listedLast  = model->empty() ? 0 : model->rbegin()->first;

    // A new file: plain bytes, a compressed stream whose trailer also holds
    // a record to be skipped, and an empty stream.
    FileId      id = NewId(archive, 0xA5000000u | shape << 8);
    std::string plain;
    for (unsigned i = 0, size = 1 + shape * 131 % 1500; i < size; ++i)
        plain += (char)(i % 64 < 40 ? 'a' + (i * shape) % 26 : i * 7 + shape);
    Store(archive, model, id, 0, plain, 0);

    // The compressor is slow to start: each of its eight streams is made once.
    static std::string s_packed[8];
    std::string &      packedOnce = s_packed[shape % 8];
    std::string        text;
    for (unsigned i = 0; i < 8 + shape % 8; ++i)
        text += "stream of text that packs well, line " + std::to_string(i) + "\n";
    if (packedOnce.empty()) {
        packedOnce.resize(text.size());
        unsigned packedBytes = 0;
        CmpCompress(packedOnce.data(), &packedBytes, text.data(), (unsigned)text.size(), nullptr, 0, 0);
        packedOnce.resize(packedBytes);
    }
    std::string packed = packedOnce;
    static const u8 skip[4] = { 4, 0, 0x42, 0 };
    u8              compressed[8] = { 8, 0, 0x01, 0x80 };
    u32             expanded      = (u32)text.size();
    memcpy(compressed + 4, &expanded, sizeof(expanded));
    packed.append((const char *)compressed, sizeof(compressed));
    packed.append((const char *)skip, sizeof(skip));
    Store(archive, model, id, 1, packed, sizeof(compressed) + sizeof(skip));
    Store(archive, model, id, 7, std::string(), 0);

    if ((flags & ARC_FUZZ_REMOVE) && listedFirst) {
        FUZZ_CHECK(ExeArchiveRemove(archive, listedFirst));
        model->erase(listedFirst);
        FUZZ_CHECK(!ArcDirFind(archive, listedFirst));
    }
    if ((flags & ARC_FUZZ_REPLACE) && listedLast && ArcDirFind(archive, listedLast))
        Store(archive, model, listedLast, 0, plain + "replaced", 0);
    if ((flags & ARC_FUZZ_LINK) && model->count(id)) {
        FileId link = NewId(archive, id + 1);
        FUZZ_CHECK(ExeArchiveLink(archive, link, id));
        (*model)[link] = (*model)[id];
        FileId low, high;
        FUZZ_CHECK(ExeArchiveGetLinkRange(archive, link, &low, &high));
        FUZZ_CHECK(low == id && high == link);
    }
    if (flags & ARC_FUZZ_HOLD)
        ExeArchiveSetAutoCommit(archive, 1);
}

// Every validity rule of the format, read by the tests' own reader, and the
// content it finds equal to the model's.
static void CheckImage (const std::vector<u8> & image, const ArcModel * model, bool writeFailed) {
    TestArc::Image read;
    std::string    why;
    if (!TestArc::Read(image, &read, &why)) {
        fprintf(stderr, "committed archive is invalid: %s\n", why.c_str());
        FUZZ_CHECK(!"committed archive is valid");
    }
    // Only a failed write of the header's last change can leave the flag set.
    FUZZ_CHECK(writeFailed || !(read.flags & ArcHeader::FLAG_MODIFICATION_IN_PROGRESS));
    // The reader leaves out the descriptor's last word, which is always 0 too.
    FUZZ_CHECK(TestArc::Get64(image.data() + read.mftOffset + offsetof(ArcDescriptor, zero2)) == 0);
    if (!model)
        return;
    FUZZ_CHECK(read.content.size() == model->size());
    for (auto & file : *model) {
        auto found = read.content.find(file.first);
        FUZZ_CHECK(found != read.content.end());
        FUZZ_CHECK(found->second.size() == file.second.size());
        for (auto & stream : file.second) {
            auto s = found->second.find(stream.first);
            FUZZ_CHECK(s != found->second.end());
            FUZZ_CHECK(std::string(s->second.bytes.begin(), s->second.bytes.end()) == stream.second.stored);
            FUZZ_CHECK(s->second.extraBytes == stream.second.extraBytes);
        }
    }
}

// Makes the stored checks agree with the bytes, where the bytes place them
// inside the file. Only the checks change; every other byte stays as given.
static void FixChecks (std::vector<u8> * file, bool pieces) {
    using namespace TestArc;
    Bytes & f = *file;
    if (f.size() < ArcHeader::HEADER_SIZE)
        return;
    Put32(f, 12, Crc32(f.data(), 12));
    u64 mftOffset = Get64(f.data() + 16);
    u32 mftSize   = Get32(f.data() + 24);
    if (mftSize % ARC_ENTRY_BYTES || mftSize < ARC_MIN_ENTRIES * ARC_ENTRY_BYTES || mftOffset > f.size()
        || mftSize > f.size() - mftOffset)
        return;
    u8 * mft   = f.data() + mftOffset;
    u32  count = mftSize / ARC_ENTRY_BYTES;
    for (u32 i = INDEX_DIRECTORY; i < count; ++i) {
        if (i == INDEX_MFT || (i > INDEX_DIRECTORY && !pieces))
            continue;
        Entry e = Entry::Load(mft + i * ARC_ENTRY_BYTES);
        if (e.offset > f.size() || e.size > f.size() - e.offset)
            continue;
        e.crc = e.size ? Crc32(f.data() + e.offset, e.size) : 0;
        // A piece may overlap the MFT itself: write the entry through the file bytes.
        Bytes entry(ARC_ENTRY_BYTES);
        e.Store(entry, 0);
        memcpy(mft + i * ARC_ENTRY_BYTES, entry.data(), ARC_ENTRY_BYTES);
    }
    u32 check = Crc32(mft, ARC_MFT_CHECK_SKIP_OFFSET);
    check     = Crc32(mft + ARC_MFT_CHECK_SKIP_END, mftSize - ARC_MFT_CHECK_SKIP_END, check);
    Put32(f, (size_t)mftOffset + ARC_MFT_CHECK_SKIP_OFFSET + offsetof(ArcEntry, crc), check);
}

// A commit completed: the header names another MFT, for a commit never
// writes its MFT over the one the header names.
static bool HeaderMoved (const std::vector<u8> & before, const std::vector<u8> & after) {
    const size_t end = offsetof(ArcHeader, mftSize);
    if (before.size() < end || after.size() < end)
        return true;
    return memcmp(before.data() + offsetof(ArcHeader, mftOffset), after.data() + offsetof(ArcHeader, mftOffset),
                  sizeof(u64)) != 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < ARC_FUZZ_HEADER || size > 1 << 17)
        return 0;
    unsigned    flags    = data[0];
    unsigned    shape    = data[1];
    bool        writable = (flags & ARC_FUZZ_WRITABLE) != 0;
    ArcFuzzDisk disk;
    disk.image.assign(data + ARC_FUZZ_HEADER, data + size);
    if (flags & ARC_FUZZ_CHECKS)
        FixChecks(&disk.image, (flags & ARC_FUZZ_PIECES) != 0);
    disk.limit = disk.image.size() + (1 << 16);
    const std::vector<u8> original = disk.image;

    ArcDisk      procs   = disk.Procs(writable);
    ExeArchive * archive = ExeArchiveOpen(disk.image.size(), writable, &procs, nullptr);
    if (!archive) {
        FUZZ_CHECK(disk.image == original);
        return 0;
    }
    ArcModel model = ReadAll(archive);
    if (!writable) {
        ExeArchiveClose(archive);
        FUZZ_CHECK(disk.image == original);
        return 0;
    }

    bool repairAsked = false;
    if (flags & ARC_FUZZ_REPAIR) {
        for (auto & file : model)
            for (auto & stream : file.second)
                repairAsked = repairAsked || !stream.second.sound;
        if (repairAsked)
            ExeArchiveRequestRepair(archive);
    }
    if (data[2])
        disk.failWrite = disk.writes + data[2];
    const ArcModel opened = model;
    Change(archive, &model, flags, shape);
    bool clean = !ExeArchiveIsDirty(archive) && ExeArchiveGetWriteState(archive) == STATE_READY;
    FUZZ_CHECK(clean || disk.writeFailed);
    u64 end = ExeArchiveClose(archive);
    // The file is cut to the logical end after any change, as the file layer does.
    if (disk.writes && end < disk.image.size())
        disk.image.resize((size_t)end);

    // An archive left with changes uncommitted holds what some earlier commit
    // wrote: the streams it had at the open, less some, and some stored since.
    // Until a commit completes, the header names the input's MFT, and the
    // input may break rules that the open mends in memory only.
    if (clean ? AllChecked(model) : AllChecked(opened) && HeaderMoved(original, disk.image))
        CheckImage(disk.image, clean ? &model : nullptr, disk.writeFailed);

    // The committed archive opens as it was closed: nothing to mend, nothing
    // lost. A repair asked for drops exactly the files it cannot keep.
    const std::vector<u8> committed = disk.image;
    ArcDisk               reader    = disk.Procs(false);
    ExeArchive *          reopened  = ExeArchiveOpen(disk.image.size(), false, &reader, nullptr);
    FUZZ_CHECK(reopened || disk.writeFailed);
    if (reopened) {
        ArcModel back = ReadAll(reopened);
        ExeArchiveClose(reopened);
        if (clean)
            FUZZ_CHECK(back == (repairAsked ? Repaired(model) : model));
    }
    FUZZ_CHECK(disk.image == committed);
    return 0;
}
