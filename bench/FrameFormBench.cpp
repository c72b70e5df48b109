// FrameFormBench: FrameLoadFormFile of a form file of 2,000 controls, against the profile loader reading the same file.
// The reference is ProfileLoad with the parse it queues (forced by enumerating the sections), which every form
// file load includes; the goal is within 1.5x of it.
#include "../tests/Engine/Frame/FrameFormWriter.h"
#include "Bench.h"

#include "Base/Rtl/Handle.h"
#include "Base/Services/Profile.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameForTest.h"

#include <stdio.h>
#include <string>

static const unsigned kForms       = 20;
static const unsigned kControls    = 100;   // per form
static const int      kRuns        = 100;
static const double   kGoal        = 1.5;

// Control values as designers write them: every anchoring, some default sizes, some names long.
static std::string FormFile () {
    static const wchar_t * const letters[] = { L"LT", L"RB", L"LRT", L"LTB", L"HV", L"", L"RT", L"LB", L"SLT" };
    CFrameFormWriter writer;
    for (unsigned f = 0; f < kForms; ++f) {
        writer.Form((L"BenchWindow" + std::to_wstring(f)).c_str()).DefSize(400 + f, 300 + f);
        if (f % 4 == 0)
            writer.ScaleMode(L"contain");
        for (unsigned c = 0; c < kControls; ++c) {
            std::wstring name = (c % 3 ? L"Button" : L"InventorySlotLabel") + std::to_wstring(c);
            int          x    = (int)(c * 7 % 390), y = (int)(c * 13 % 290);
            if (c % 5 == 0)
                writer.Control(name.c_str(), x, y, 40 + c % 50, 20, letters[c % 9], 30, 12);
            else
                writer.Control(name.c_str(), x, y, 40 + c % 50, 20, letters[c % 9]);
        }
    }
    return writer.Bytes();
}

int main () {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    wchar_t path[MAX_PATH];
    swprintf(path, MAX_PATH, L"%lsFrameFormBench.txt", folder);
    std::string bytes = FormFile();
    FILE *      file  = _wfopen(path, L"wb");
    if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        printf("FrameFormBench: cannot write the form file\n");
        return 1;
    }
    fclose(file);

    // The best of many single loads on each side; the registry is emptied before each form load.
    double profileSeconds = BenchTime(
        [&] {
            HProfile profile = ProfileCreate();
            if (!ProfileLoad(profile, path))
                printf("FrameFormBench: the profile cannot load the file\n");
            HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
            BenchKeep(ProfileSectionEnumNext(sections));
            HandleClose(sections);
            HandleClose(profile);
        },
        kRuns);
    double formSeconds = BenchTimeAfter([] { FrameFormResetForTest(); }, [&] { FrameLoadFormFile(path); }, kRuns);
    if (FrameFormControlCountForTest() != kForms * kControls) {
        printf("FrameFormBench: the forms did not load\n");
        return 1;
    }

    printf("Form file of %u forms and %u controls (%u bytes), per control\n", kForms, kForms * kControls,
           (unsigned)bytes.size());
    BenchReport("FrameLoadFormFile", formSeconds, "ProfileLoad and parse", profileSeconds,
                (uint64_t)kForms * kControls);
    double ratio = formSeconds / profileSeconds;
    printf("goal within %.1fx: %s (%.2fx)\n", kGoal, ratio <= kGoal ? "met" : "missed", ratio);
    FrameFormResetForTest();
    DeleteFileW(path);
    return 0;
}
