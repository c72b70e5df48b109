// SndMusicLeast: the music streams' calls until music is built.
// LEAST STAND-IN: no music plays and no outside library is looked for; music streams replace this file.
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Rtl/Str.h"

namespace {
// A music handle with no music behind it.
class CMusicHandle : public CRefObj {};
} // namespace

void SndMusicStopAll () {
}

void SndMusicUpdate () {
}

void SndMusicUpdateVolume (unsigned) {
}

void SndMusicNoteVariable (u32, i32) {
}

void SndMusicAppActive () {
}

unsigned SndMusicLibGetState () {
    return 0;
}

HMusic SndMusicPlay (const wchar_t * path, const SndPlayParams & params) {
    SndMusicRecordForTest(SND_CALL_MUSIC, path, params.flags, 0, 0);
    return HandleCreate(new CMusicHandle(), "HMusic", SND_MUSIC_KEY, nullptr, nullptr);
}

bool SndMusicIsActive (HMusic) {
    return false;
}

void SndMusicSetVolume (HMusic, float) {
}

void SndMusicStopCurrent () {
}

void SndMusicFadeOutAll (u32) {
}

void SndMusicSetLibValues (i32 a, i32 b, i32 c) {
    SndMusicRecordForTest(SND_CALL_MUSIC_LIB, L"", (u32)c, (u32)a, (u32)b);
}

i32 SndMusicGetTheme () {
    return SndGetVariable(SND_VAR_MUSIC_THEME);
}

void SndMusicLibInit () {
}

void SndMusicLibShutdown () {
}

bool SndMusicLibGetFormat (void *, SndWaveFormat *) {
    return false;
}

u32 SndMusicLibRead (void *, void *, u32) {
    return 0;
}

void SndMusicLibStop (void *) {
}
