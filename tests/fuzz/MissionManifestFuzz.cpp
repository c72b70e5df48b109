// MissionManifestFuzz: a map manifest's wire form and the mission record of archive file 5, each read and then written and read again.
#include "FuzzUtil.h"

#include "Base/Rtl/Time.h"
#include "Game/Mission/MissionCliInt.h"

#include <vector>

// The wire form written back in each step's shortest form.
static std::vector<uint8_t> Encode (const TArray<u32> & ids) {
    std::vector<uint8_t> out = { (uint8_t)ids.Count(), (uint8_t)(ids.Count() >> 8) };
    for (unsigned i = 0; i < ids.Count(); ++i) {
        const u32 step = i ? ids[i] - ids[i - 1] : ids[0];
        if (i && step >= 1 && step <= 254) {
            out.push_back((uint8_t)(step - 1));
            continue;
        }
        if (i && step >= 255 && step - 255 <= 0xFFFF) {
            out.push_back(0xFE);
            out.push_back((uint8_t)(step - 255));
            out.push_back((uint8_t)((step - 255) >> 8));
            continue;
        }
        if (i)
            out.push_back(0xFF);
        for (unsigned b = 0; b < 4; ++b)
            out.push_back((uint8_t)(step >> (8 * b)));
    }
    return out;
}

static void CheckManifest (const FuzzBlock & block) {
    TArray<u32> ids;
    if (!MissionManifestDecode(block.data, block.bytes, &ids))
        return;
    // A step is at least one byte after the count and the first id.
    FUZZ_CHECK(ids.Count() <= (block.bytes > 6 ? block.bytes - 5 : 1));
    // The count word holds only 16 bits: the write-back keeps to manifests it can name.
    if (!ids.Count() || ids.Count() > 0xFFFF)
        return;
    std::vector<uint8_t> again = Encode(ids);
    TArray<u32>          back;
    FUZZ_CHECK(MissionManifestDecode(again.data(), (unsigned)again.size(), &back));
    FUZZ_CHECK(back.Count() == ids.Count());
    FUZZ_CHECK(!memcmp(back.Data(), ids.Data(), ids.Bytes()));
}

static void CheckRecord (const FuzzBlock & block) {
    const u64              now    = TIME_EPOCH_2001 + 1000ull * TIME_FILETIME_PER_SECOND;
    MissionManifestRecord * record = (MissionManifestRecord *)calloc(1, sizeof(MissionManifestRecord));
    MissionManifestRecord * back   = (MissionManifestRecord *)calloc(1, sizeof(MissionManifestRecord));
    if (MissionManifestRecordRead(record, block.data, block.bytes, now)) {
        FUZZ_CHECK(record->flags & MISSION_RECORD_FLAG_LOADED);
        // An aged mask restarts its day now; a kept one is no older than a day.
        FUZZ_CHECK(record->time <= now && now - record->time <= MISSION_RECORD_MAX_AGE);
        TArray<u8> written;
        MissionManifestRecordWrite(record, &written);
        FUZZ_CHECK(MissionManifestRecordRead(back, written.Data(), written.Count(), now));
        FUZZ_CHECK(back->flags == MISSION_RECORD_FLAG_LOADED);
        FUZZ_CHECK(back->time == record->time);
        FUZZ_CHECK(!memcmp(back->mask, record->mask, sizeof(record->mask)));
        FUZZ_CHECK(!memcmp(back->checkValues, record->checkValues, sizeof(record->checkValues)));
    }
    free(record);
    free(back);
}

// The input: two parts (FuzzNextPart): the manifest's bytes, then archive file 5's.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    const uint8_t * at  = data;
    const uint8_t * end = data + size;
    const uint8_t * part;
    unsigned        bytes;
    if (FuzzNextPart(&at, end, &part, &bytes))
        CheckManifest(FuzzBlock(part, bytes));
    if (FuzzNextPart(&at, end, &part, &bytes))
        CheckRecord(FuzzBlock(part, bytes));
    return 0;
}
