// SndScriptFuzz: sound script files from untrusted bytes, loaded and run against the seam's engine, whose sounds end at once.
#include "FuzzUtil.h"

#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndScriptInt.h"
#include "Engine/Sound/SndInt.h"

#include "Base/Services/Riff.h"

#include <string>

static void Word (std::string & out, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        out.push_back((char)((v >> (8 * i)) & 0xFF));
}

// Layout: byte 0 the owner's flags (bit 0 detached, bit 1 priority, bit 2 a
// folder path); the rest a script file, or,
// when it is none, the code of one with two names.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 1 || size > 1 << 14)
        return 0;
    const uint8_t control = data[0];
    std::string   file((const char *)data + 1, size - 1);
    if (!RiffIsValid(file.data(), (unsigned)file.size())) {
        std::string code = file;
        file             = "ffxq";
        file.push_back(8);
        const char names[] = "a\0\0\0.\0.\0\\\0b\0\0\0";
        Word(file, 1);
        Word(file, sizeof(names) - 1);
        file.append(names, sizeof(names) - 1);
        Word(file, 2);
        Word(file, (uint32_t)code.size());
        file += code;
    }
    HRiff riff = RiffOpenData(0, (unsigned)file.size(), file.data());
    if (!riff)
        return 0;
    HSndScriptCode code = SndScriptCodeLoad((control & 4) ? L"Sounds\\x.sfx" : L"\xAF56\x0102", riff);
    HandleClose(riff);
    const float position[3] = { 1.0f, 2.0f, 3.0f };
    u32         flags       = ((control & 1) ? SND_FLAG_DETACHED : 0) | ((control & 2) ? SND_FLAG_PRIORITY : 0);
    HSndScriptContext context = SndScriptContextCreate(code, position, 480.0f, flags);
    for (unsigned run = 0; run < 16; ++run) {
        const u32 delay = SndScriptRun(context);
        FUZZ_CHECK(delay <= SND_SCRIPT_MAX_DELAY);
        FUZZ_CHECK(SndScriptGetSpForTest(context) <= SND_SCRIPT_STACK);
        const SndPlayParams * p = SndScriptGetParamsForTest(context);
        FUZZ_CHECK(p->volumeEnv.m_keys.Count() <= SND_SCRIPT_ENVELOPE_KEYS);
        FUZZ_CHECK(p->panEnv.m_keys.Count() <= SND_SCRIPT_ENVELOPE_KEYS);
        FUZZ_CHECK(p->pitchEnv.m_keys.Count() <= SND_SCRIPT_ENVELOPE_KEYS);
        FUZZ_CHECK(SndScriptGetChildCountForTest(context) <= (run + 1) * SND_SCRIPT_STEP_LIMIT);
        if (!delay)
            break;
        if (run == 4)
            SndScriptReset(context);
        SndScriptSetPosition(context, position);
        SndScriptSetVolume(context, 0.5f);
        SndScriptGetLevel(context);
        SndScriptTakeEnvironment(context);
    }
    SndScriptStop(context, 100);
    HandleClose(context);
    HandleClose(code);
    FUZZ_CHECK(SndGetHandleCountForTest() == 0);
    SndCategoriesDestroy();
    return 0;
}
