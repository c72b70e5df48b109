// SndMusicLeast: the music streams' calls until music is built.
// LEAST STAND-IN: no music plays and no outside library is looked for; music streams replace this file.
#include "Engine/Sound/SndInt.h"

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
