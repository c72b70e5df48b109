// SndScriptLeast: the sound scripts' calls until the script machine is built.
// LEAST STAND-IN: a script file loads as no code, so its sounds fail; the sound scripts replace this file.
#include "Engine/Sound/SndInt.h"

HSndScriptCode SndScriptCodeLoad (const wchar_t *, const void *, u32) {
    return nullptr;
}

HSndScriptContext SndScriptContextCreate (HSndScriptCode, const float[3], float, u32) {
    return nullptr;
}

u32 SndScriptRun (HSndScriptContext) {
    return 0;
}

void SndScriptContextReset (HSndScriptContext) {
}
