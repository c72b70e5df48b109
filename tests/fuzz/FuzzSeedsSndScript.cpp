// FuzzSeedsSndScript: the seeds of the sound script target, assembled with the tests' script writer.
#include "FuzzSeeds.h"

#include "../Engine/Sound/SndScriptWriter.h"

using namespace SndScriptWriter;

static void Seed (const char * name, uint8_t control, const Asm & a, bool file = true) {
    std::vector<std::u16string> names = { u"a.wav", u"b.wav", u"..\\up.wav" };
    std::string               seed(1, (char)control);
    seed += file ? File(&names, &a.code) : a.code;
    WriteSeed("SndScriptFuzz", name, seed.data(), seed.size());
}

// A program of every opcode, loops, waits, children and music, and bare code.
void SndScriptSeeds () {
    Asm all;
    all.PushI(3).StoreL(1).PushL(1).Op(DROP).Call(ADD, { 1, 2 }).Call(SUB, { 1 }).Call(LT, { 2 }).Op(DROP);
    all.Call(EQ, { 1, 1 }).Call(NE, { 1, 2 }).Op(DROP).Op(DROP);
    all.Call(RND, { 7, 3 }).Call(RNDX, { 4, 9 }).Op(DROP).Call(PAN, { 50 }).Call(VOL, { 80 }).Call(PITCH, { 120 });
    all.Call(MODE3D, { 2 }).Call(SKIP, { 1 }).Call(LOOP, { 0 }).Call(VOLKEY, { 100, -300 }).Call(PANKEY, { 50, 20 });
    all.Call(PITCHKEY, { 50, 110 }).Call(VOLMB, { -100 }).Call(CAT, { 0x30000439 }).Op(MSTATE).Op(DROP);
    all.Call(DIST, { 40 }).Op(METER).Op(PRIO).Op(DROP).Call(PLAY, { 0 }).Call(MUSIC, { 1, 2, 3, 1 }).Op(MACTIVE);
    all.Op(DROP).Op(THEME).Call(THEMEBIT, { 3 }).Op(DROP).Call(SETMSTATE, { 2 }).Call(ENV, { 0 }).Call(CALL, { 5 });
    all.Call(MFADE, { 100 }).Call(TYPESCALE, { 100, 150, 1 }).Call(ROOMFADE, { 100, 50 }).Call(SETV, { 1, 2 });
    all.Call(GETV, { 2 }).Call(SETG, { 3 }).Call(GETG, { 4 }).Op(DROP).Op(MSTOP).Op(BUSY).Call(WAIT, { 10 });
    all.Jmp(0).Op(END);
    Seed("every-op", 0, all);
    Seed("every-op-folder-ending", 4 | 8, all);
    Asm loop;
    loop.Call(VOLKEY, { 0, -100 }).Call(WAIT, { 1 }).Jmp(0);
    Seed("envelope-loop", 1, loop);
    Asm spin;
    spin.PushL(0).PushI(1).Op(ADD).StoreL(0).Op(DROP).Call(PLAY, { 2 }).Jmp(0);
    Seed("spin", 2, spin);
    Asm bare;
    bare.Call(PLAY, { 1 }).Call(JZ, { 0 }).Op(47).Op(48);
    Seed("bare-code", 0, bare, false);
}
