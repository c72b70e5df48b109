// PrefBlobFuzz: account and character preference blobs from an untrusted server, applied, rebuilt and applied again.
#include "FuzzUtil.h"
#include "seam/PrefSeam.h"

#include "Game/Pref/PrefInt.h"

#include <vector>

static std::vector<u8> Build (unsigned location) {
    TArray<u8> blob;
    PrefBlobBuild(location, &blob);
    return std::vector<u8>(blob.Data(), blob.Data() + blob.Count());
}

// The blob through the entry point the network layer calls for its location.
static void Apply (unsigned location, const u8 * data, unsigned bytes) {
    if (location == PREF_LOCATION_ACCT)
        PrefSetKeyMap(bytes, bytes ? data : nullptr);
    else
        PrefSetServerData(bytes, bytes ? data : nullptr);
}

// Layout: one byte whose low bit chooses the location (0 account, 1
// character), then the blob as the server sends it: u16 version, then
// tagged sections (or an older version's layout, which is upgraded first).
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 14)
        return 0;
    unsigned location = (data[0] & 1) ? PREF_LOCATION_CHAR : PREF_LOCATION_ACCT;
    FuzzBlock blob(data + 1, (unsigned)(size - 1));

    // Whatever the blob holds, it is applied over the defaults without a fault.
    PrefSeamRestart(false);
    Apply(location, blob.data, blob.bytes);
    FUZZ_CHECK(PrefIntGetDirtyFlags() == 0);
    std::vector<u8> built = Build(location);

    // What was applied is rebuilt into a blob that, applied over the
    // defaults, gives the same blob again.
    PrefSeamRestart(false);
    FuzzBlock again(built.data(), (unsigned)built.size());
    Apply(location, again.data, again.bytes);
    FUZZ_CHECK(Build(location) == built);

    // The upgrade steps alone, straight over the input: they refuse what
    // does not hold together, and what they make carries the current version.
    TArray<u8> upgraded;
    if (PrefBlobUpgrade(location, blob.bytes, blob.data, &upgraded)) {
        unsigned version = location == PREF_LOCATION_ACCT ? PREF_ACCT_BLOB_VERSION : PREF_CHAR_BLOB_VERSION;
        FUZZ_CHECK(upgraded.Count() >= 2);
        FUZZ_CHECK((upgraded[0] | (upgraded[1] << 8)) == version);
    }
    return 0;
}
