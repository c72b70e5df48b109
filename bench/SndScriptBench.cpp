// SndScriptBench: a 499-instruction sound script against the same instructions through a plain switch loop.
#include "Bench.h"
#include "Base/Services/Riff.h"
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndScriptInt.h"

#include "../tests/Engine/Sound/SndScriptWriter.h"

#include <string.h>

#include <string>
#include <vector>

using namespace SndScriptWriter;

static const int RUNS   = 2000;

static u32 s_clock = 1000;
static u32 Clock () {
    return s_clock;
}

static HSndScriptCode Load (const Asm & a) {
    std::vector<std::wstring> names = { L"a.wav" };
    std::string               file  = File(&names, &a.code);
    HRiff                     riff  = RiffOpenData(0, (unsigned)file.size(), file.data());
    HSndScriptCode            code  = SndScriptCodeLoad(L"Sounds\\bench.sfx", riff);
    HandleClose(riff);
    return code;
}

// The reference: the opcodes the programs use, decoded by a bare switch
// with no checks; returns a WAIT's delay or 0.
static u32 PlainRun (const std::string & code, i32 * locals, unsigned limit) {
    i32         stack[32];
    unsigned    sp = 0;
    unsigned    pc = 0;
    const u8 *  c  = (const u8 *)code.data();
    for (unsigned steps = 0; steps < limit && pc < code.size(); ++steps) {
        switch (c[pc]) {
        case PUSHL: stack[sp++] = locals[c[pc + 1]]; pc += 2; break;
        case STOREL: locals[c[pc + 1]] = stack[sp - 1]; pc += 2; break;
        case PUSHI: {
            i32 v;
            memcpy(&v, c + pc + 1, 4);
            stack[sp++] = v;
            pc += 5;
            break;
        }
        case DROP: sp -= sp != 0; ++pc; break;
        case ADD: --sp; stack[sp - 1] = (i32)((u32)stack[sp - 1] + (u32)stack[sp]); ++pc; break;
        case JMP: pc = c[pc + 1] | c[pc + 2] << 8; break;
        case WAIT: return (u32)stack[--sp];
        default: return 0;
        }
    }
    return 0;
}


int main () {
    SndSetClockForTest(Clock);
    SndSetDevice(SND_DEVICE_MUTE);
    SndInitialize(1);

    // 499 instructions a run: 496 of counting, a wait of one, and the jump
    // back that starts the next run.
    Asm loop;
    for (int i = 0; i < 99; ++i)
        loop.PushL(0).PushI(1).Op(ADD).StoreL(0).Op(DROP);
    loop.Op(DROP).PushI(1).Op(WAIT).Jmp(0);
    HSndScriptCode    code    = Load(loop);
    HSndScriptContext context = SndScriptContextCreate(code, nullptr, 0.0f, 0);
    i32               locals[32] = {};
    double script = BenchTime([&] {
        for (int i = 0; i < RUNS; ++i)
            BenchKeep(SndScriptRun(context));
    });
    double plain = BenchTime([&] {
        for (int i = 0; i < RUNS; ++i)
            BenchKeep(PlainRun(loop.code, locals, SND_SCRIPT_STEP_LIMIT));
    });
    BenchReport("SndScriptRun, 499 instructions", script, "plain switch loop", plain, RUNS);
    const double perRun = script * 1e6 / RUNS;
    printf("  per run %.2f us: goal <= 20 us and within 3x %s\n", perRun,
           perRun <= 20.0 && script <= 3.0 * plain ? "met" : "MISSED");
    HandleClose(context);
    HandleClose(code);

    SndShutdown();
    return 0;
}
