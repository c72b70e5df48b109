// ImgPsd: PSD files (probe, reader, writer) and raw pixel dumps (writer only).
#include "Engine/Gr/Img/ImgPsd.h"

// LEAST STAND-IN: the codec is not here yet: no data is accepted and nothing is written.
bool ImgPsdProbe (const void *, u32, unsigned *, Coord2u *, u32 *) {
    return false;
}
void ImgPsdReadImage (const void *, u32, unsigned, Coord2u, u32, void * const *, u32 *) {
}
bool ImgPsdWrite (const void * const *, const u32 *, unsigned, Coord2u, u32, TArray<u8> *) {
    return false;
}
bool ImgRawWrite (const void * const *, const u32 *, unsigned, Coord2u, u32, TArray<u8> *) {
    return false;
}
