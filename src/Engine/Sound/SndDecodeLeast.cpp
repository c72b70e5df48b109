// SndDecodeLeast: the decode thread's calls until the thread is built.
// LEAST STAND-IN: no thread runs; the decode thread and its tasks replace this file.
#include "Engine/Sound/SndInt.h"

bool SndDecodeThreadStart () {
    return true;
}

void SndDecodeThreadStop () {
}

void SndDecodeTaskReap () {
}
