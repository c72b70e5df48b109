// RiffFuzz: chunk files from untrusted bytes, read back and saved again.
#include "FuzzUtil.h"

#include "Base/Rtl/Handle.h"
#include "Base/Services/Riff.h"

#include <map>
#include <string>
#include <vector>

// What the reader's rules make of the bytes: ids in first-seen order, each
// with its last non-empty data.
struct RiffModel {
    std::vector<u32>           order;
    std::map<u32, std::string> data;
};

static RiffModel Model (const uint8_t * bytes, size_t size) {
    RiffModel model;
    size_t    offset = RIFF_HEADER_BYTES;
    while (size - offset >= sizeof(ChunkHdr)) {
        ChunkHdr header;
        memcpy(&header, bytes + offset, sizeof(header));
        if (header.length > size - offset - sizeof(ChunkHdr))
            break;
        std::string chunk((const char *)bytes + offset + sizeof(ChunkHdr), header.length);
        offset += sizeof(ChunkHdr) + header.length;
        if (chunk.empty())
            continue;
        if (!model.data.count(header.id))
            model.order.push_back(header.id);
        model.data[header.id] = chunk;
    }
    return model;
}

static std::string Save (HRiff riff) {
    TArray<u8> out;
    RiffSave(riff, &out);
    return std::string((const char *)out.Data(), out.Count());
}

static void CheckChunks (HRiff riff, const RiffModel & model) {
    for (u32 id : model.order) {
        unsigned     bytes;
        const void * chunk = RiffChunkLockRead(riff, id, &bytes);
        FUZZ_CHECK(chunk && std::string((const char *)chunk, bytes) == model.data.at(id));
        RiffChunkUnlockRead(riff, id);
    }
}

// Layout: a flags byte (bit 0: open in place), then the chunk file.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    unsigned  flags = (data[0] & 1) ? RIFF_OPEN_IN_PLACE : RIFF_CREATE_WRITE;
    FuzzBlock file(data + 1, (unsigned)size - 1);
    unsigned  type  = RiffIsValid(file.data, file.bytes);
    HRiff     riff  = RiffOpenData(flags, file.bytes, file.data);
    FUZZ_CHECK(!riff == !type);
    if (!riff)
        return 0;

    RiffModel model = Model(file.data, file.bytes);
    CheckChunks(riff, model);

    // Saving writes the header and the model's chunks in its order, and the
    // saved file reads back to itself.
    std::string saved = Save(riff);
    std::string expect((const char *)file.data, RIFF_HEADER_BYTES);
    for (u32 id : model.order) {
        ChunkHdr header = { id, (u32)model.data[id].size() };
        expect.append((const char *)&header, sizeof(header));
        expect += model.data[id];
    }
    FUZZ_CHECK(saved == expect);

    // Rewriting the first chunk, then emptying it, changes only that chunk.
    if (flags & RIFF_CREATE_WRITE && !model.order.empty()) {
        u32          id     = model.order[0];
        TArray<u8> * buffer = RiffChunkLockWrite(riff, id);
        std::string  mended = model.data[id] + "!";
        for (char c : mended)
            buffer->Add((u8)c);
        RiffChunkUnlockWrite(riff, id);
        model.data[id] = mended;
        CheckChunks(riff, model);
        RiffChunkLockWrite(riff, id);
        RiffChunkUnlockWrite(riff, id);
        model.order.erase(model.order.begin());
        model.data.erase(id);
    }
    std::string again = Save(riff);
    HandleClose(riff);

    HRiff reopened = RiffOpenData(0, (unsigned)again.size(), again.data());
    FUZZ_CHECK(reopened);
    CheckChunks(reopened, model);
    FUZZ_CHECK(Save(reopened) == again);
    HandleClose(reopened);
    return 0;
}
