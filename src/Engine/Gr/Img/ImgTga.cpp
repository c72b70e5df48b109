// ImgTga: TGA files, raw and run-length, true colour, colour-mapped and greyscale: the probe, the reader and the writer.
#include "Engine/Gr/Img/ImgTga.h"

// LEAST STAND-IN: the codec is not here yet: no data is accepted and nothing is written.
bool ImgTgaProbe (const void *, u32, unsigned *, Coord2u *, u32 *) {
    return false;
}
void ImgTgaReadImage (const void *, u32, unsigned, Coord2u, u32, void * const *, u32 *) {
}
bool ImgTgaWrite (const void * const *, const u32 *, unsigned, Coord2u, u32, TArray<u8> *) {
    return false;
}
