// ImgBmp: BMP files, plain and run-length coded: the probe, the reader and the two writers.
#include "Engine/Gr/Img/ImgBmp.h"

// LEAST STAND-IN: the codec is not here yet: no data is accepted and nothing is written.
bool ImgBmpProbe (const void *, u32, unsigned *, Coord2u *, u32 *) {
    return false;
}
void ImgBmpReadImage (const void *, u32, unsigned, Coord2u, u32, void * const *, u32 *) {
}
bool ImgBmpWritePlain (const void * const *, const u32 *, unsigned, Coord2u, u32, TArray<u8> *) {
    return false;
}
bool ImgBmpWriteRle (const void * const *, const u32 *, unsigned, Coord2u, u32, TArray<u8> *) {
    return false;
}
