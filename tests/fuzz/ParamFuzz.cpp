// ParamFuzz: the program's options parsed from any command line, read back by every id.
#include "FuzzUtil.h"

#include "Game/Param/Param.h"

#include <vector>

// The input: the command line as little-endian UTF-16 units; a zero unit ends it.
static void ParamFuzzRead (std::vector<u32> * flags, std::vector<std::vector<wchar_t>> * strings,
                           std::vector<u32> * values) {
    for (unsigned id = PARAM_FLAG_FIRST; id < PARAM_STRING_FIRST; ++id)
        flags->push_back(ParamGetFlag((ParamId)id));
    for (unsigned id = PARAM_STRING_FIRST; id < PARAM_VALUE_FIRST; ++id) {
        const wchar_t * text = ParamGetString((ParamId)id);
        unsigned        n    = 0;
        while (text[n]) {
            ++n;
            FUZZ_CHECK(n < PARAM_STRING_CHARS);
        }
        strings->emplace_back(text, text + n);
    }
    for (unsigned id = PARAM_VALUE_FIRST; id <= PARAM_SAI; ++id)
        values->push_back(ParamGetValue((ParamId)id));
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 14)
        return 0;
    unsigned  units = (unsigned)(size / 2);
    FuzzBlock line((units + 1) * (unsigned)sizeof(wchar_t));
    wchar_t * text = (wchar_t *)line.data;
    for (unsigned i = 0; i < units; ++i)
        text[i] = (wchar_t)(data[2 * i] | data[2 * i + 1] << 8);
    text[units] = 0;

    std::vector<u32>                  flags[2], values[2];
    std::vector<std::vector<wchar_t>> strings[2];
    for (unsigned run = 0; run < 2; ++run) {
        ParamParse(text);
        ParamFuzzRead(&flags[run], &strings[run], &values[run]);
    }
    // Nothing of an earlier parse stays behind.
    FUZZ_CHECK(flags[0] == flags[1] && strings[0] == strings[1] && values[0] == values[1]);
    ParamWipeString(PARAM_PASSWORD);
    FUZZ_CHECK(ParamGetString(PARAM_PASSWORD)[0] == 0);
    return 0;
}
