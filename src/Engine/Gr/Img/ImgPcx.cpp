// ImgPcx: PCX files and DCX page collections: probes, readers and writers.
#include "Engine/Gr/Img/ImgPcx.h"

// LEAST STAND-IN: the codec is not here yet: no data is accepted and nothing is written.
bool ImgPcxProbe (const void *, u32, unsigned *, Coord2u *, u32 *) {
    return false;
}
void ImgPcxReadImage (const void *, u32, unsigned, Coord2u, u32, void * const *, u32 *) {
}
bool ImgPcxWrite (const void * const *, const u32 *, unsigned, Coord2u, u32, TArray<u8> *) {
    return false;
}
bool ImgDcxProbe (const void *, u32, unsigned *, Coord2u *, u32 *) {
    return false;
}
void ImgDcxReadImage (const void *, u32, unsigned, Coord2u, u32, void * const *, u32 *) {
}
bool ImgDcxWrite (const void * const *, const u32 *, unsigned, Coord2u, u32, TArray<u8> *) {
    return false;
}
