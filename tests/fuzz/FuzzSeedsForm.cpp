// FuzzSeedsForm: the seeds of the form file target, written by the tests' own form writer.
#include "FuzzSeeds.h"

#include "../Engine/Frame/FrameFormWriter.h"

#include <string>

// The sizes FrameFormFuzz reads first (area, the frame's own size, the root), then the file.
static void FormSeed (const char * name, const uint16_t (&sizes)[6], const CFrameFormWriter & writer) {
    std::string seed;
    for (uint16_t value : sizes) {
        seed += (char)(value & 0xFF);
        seed += (char)(value >> 8);
    }
    seed += writer.Bytes();
    WriteSeed("FrameFormFuzz", name, seed.data(), seed.size());
}

void FormSeeds () {
    // Every letter, anchored and stretched, with and without default sizes, in a parent larger than the design.
    FormSeed("anchored", { 500, 350, 80, 24, 1024, 768 },
             CFrameFormWriter().Form(L"Dialog").DefSize(400, 300)
                 .Control(L"Ok", 10, 20, 80, 24, L"RB").Control(L"Name", 10, 40, 200, 20, L"LRT", 120, 20)
                 .Control(L"List", 10, 70, 380, 200, L"LRTB").Control(L"Title", 0, 4, 0, 0, L"HT")
                 .Control(L"Tip", -20, 6, 50, 10, L"SLTV").Control(L"Free", 5, 5, 10, 10, L""));
    // A scaled form, one without the design size it needs, and one whose name is taken by case only.
    FormSeed("scaled", { 800, 450, 80, 24, 1280, 720 },
             CFrameFormWriter().Form(L"Wide").DefSize(400, 300).ScaleMode(L"contain")
                 .Control(L"Ok", 10, 20, 80, 24, L"RB")
                 .Form(L"Sizeless").ScaleMode(L"Contain").Control(L"Ok", 10, 20, 80, 24, L"RB")
                 .Form(L"WIDE").DefSize(1, 1).Control(L"Other", 1, 2, 3, 4, L"LT"));
    // Values too wide for their fields, base prefixes, empty and missing items, a key without a value.
    FormSeed("edges", { 0, 0, 0, 0, 0, 0 },
             CFrameFormWriter().Form(L"Edges").Key(L"DefSize", L"0x10190, 0200")
                 .Key(L"Far", L"70000, -40000, 4294967295, 0x10000, LRTBSHV, 65536, -1")
                 .Key(L"Sparse", L",,,,rb").Key(L"Bare", L"").Key(L"Words", L"ten, twenty, eighty, 24, x")
                 .Form(L"").Control(L"Ok", 1, 1, 1, 1, L"lt"));
}
