// PrefBench: preference reads by id and the cost of a flush.
// The local file written into an archive, the account blob built and read.
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Services/Profile.h"
#include "Game/Pref/PrefInt.h"
#include "Bench.h"
#include "BenchArchive.h"

#include <stdio.h>
#include <string.h>

#define READS   1000000
#define FLUSHES 200
#define BLOBS   5000

// The flush timers and the servers are not part of what is measured.
static u32  s_nowMs;
static u32  BenchGetMs () { return s_nowMs; }
static void BenchSetTimer (float, unsigned) {}
static void BenchClearTimer (unsigned) {}
static bool BenchSend (unsigned, const void *) { return true; }
static unsigned BenchRegion () { return 0; }
static int  BenchLanguage () { return 0; }
static u32  BenchMetric (unsigned) { return 0; }
static void BenchAdapter (u32 * caps, u64 * memory) {
    *caps   = 0x2448100;
    *memory = 256ull << 20;
}

static const PrefServices s_services = {
    BenchGetMs, BenchSetTimer, BenchClearTimer, BenchSend, BenchSend, BenchRegion, BenchLanguage, BenchMetric,
    BenchAdapter,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,   // the engine's own
};

int main () {
    BenchArchive scratch(L"VdPrefBench", FILE_OPEN_WRITE);
    if (!scratch.archive)
        return 1;
    const std::wstring diskFile = scratch.folder + L"\\PrefBench.ini";
    const wchar_t *    diskPath = diskFile.c_str();
    PrefSetServices(&s_services);
    PrefInitialize();

    //------------------------------------------------------------------------
    // Reads by id
    //------------------------------------------------------------------------
    printf("Preference reads by id, %d reads\n", READS);
    static u32 plain[PREF_VALUES];
    double valueSeconds = BenchTime([] {
        u32 sum = 0;
        for (unsigned i = 0; i < READS; ++i)
            sum += PrefGetValue(i % PREF_VALUES);
        BenchKeep(sum);
    });
    double flagSeconds = BenchTime([] {
        u32 sum = 0;
        for (unsigned i = 0; i < READS; ++i)
            sum += PrefGetFlag(i % PREF_FLAGS);
        BenchKeep(sum);
    });
    double enumSeconds = BenchTime([] {
        u32 sum = 0;
        for (unsigned i = 0; i < READS; ++i)
            sum += PrefGetEnum(i % PREF_ENUMS);
        BenchKeep(sum);
    });
    double plainSeconds = BenchTime([] {
        u32 sum = 0;
        for (unsigned i = 0; i < READS; ++i) {
            BenchKeep(plain);
            sum += plain[i % PREF_VALUES];
        }
        BenchKeep(sum);
    });
    BenchReport("PrefGetValue", valueSeconds, "array read", plainSeconds, READS);
    BenchReport("PrefGetFlag", flagSeconds, "array read", plainSeconds, READS);
    BenchReport("PrefGetEnum", enumSeconds, "array read", plainSeconds, READS);

    //------------------------------------------------------------------------
    // Local flush into the archive, beside the same profile saved to disk
    //------------------------------------------------------------------------
    printf("\nLocal flush, %d flushes\n", FLUSHES);
    double flushSeconds = BenchTime([] {
        for (unsigned i = 0; i < FLUSHES; ++i) {
            PrefSetValue(PREF_VALUE_VOL_MUSIC, i % 100);
            PrefFlush();
        }
    }, 3);
    HProfile profile = ProfileCreate();
    wchar_t  localPath[3];
    MakeArchiveFilePath(3, localPath);
    ProfileLoad(profile, localPath);
    ProfileGetString(profile, L"Prefs", L"Email", L"", 0);
    double diskSeconds = BenchTime([profile, &diskPath] {
        for (unsigned i = 0; i < FLUSHES; ++i)
            ProfileSave(profile, diskPath);
    }, 3);
    HandleClose(profile);
    BenchReport("PrefFlush (archive file 3)", flushSeconds, "ProfileSave (disk file)", diskSeconds, FLUSHES);

    //------------------------------------------------------------------------
    // Account blob: build and read
    //------------------------------------------------------------------------
    printf("\nAccount blob, %d builds and reads\n", BLOBS);
    PrefSetString(PREF_STRING_SLOT_ORDER, L"0123456789abcdef");
    for (unsigned pref = 0; pref < PREF_WINDOWS; pref += 3) {
        PrefWindow window = { 0x05, (float)pref, (float)pref * 2, (float)pref + 300, (float)pref + 50 };
        PrefSetWindow(pref, window);
    }
    static TArray<u8> blob;
    PrefBlobBuild(PREF_LOCATION_ACCT, &blob);
    printf("blob: %u bytes\n", blob.Count());
    double buildSeconds = BenchTime([] {
        for (unsigned i = 0; i < BLOBS; ++i)
            PrefBlobBuild(PREF_LOCATION_ACCT, &blob);
    });
    double readSeconds = BenchTime([] {
        for (unsigned i = 0; i < BLOBS; ++i)
            PrefSetKeyMap(blob.Count(), blob.Data());
    });
    static u8 copy[4096];
    double copySeconds = BenchTime([] {
        for (unsigned i = 0; i < BLOBS; ++i) {
            memcpy(copy, blob.Data(), blob.Count());
            BenchKeep(copy);
        }
    });
    BenchReport("PrefBlobBuild (account)", buildSeconds, "memcpy of the blob", copySeconds, BLOBS);
    BenchReport("PrefSetKeyMap (account blob)", readSeconds, "memcpy of the blob", copySeconds, BLOBS);

    PrefReset();
    PrefSetServices(nullptr);
    DeleteFileW(diskPath);
    return 0;
}
