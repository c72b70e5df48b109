// ImgDds: DDS files: the probe, the readers of a level chain and of six cube faces, and the writer.
#include "Engine/Gr/Img/ImgDds.h"

// LEAST STAND-IN: the codec is not here yet: no data is accepted and nothing is written.
bool ImgDdsProbe (const void *, u32, unsigned *, Coord2u *, u32 *, u32 *) {
    return false;
}
void ImgDdsReadImage (const void *, u32, unsigned, Coord2u, u32, void * const *, u32 *) {
}
void ImgDdsReadLevels (const void *, u32, unsigned, Coord2u, u32, void **) {
}
bool ImgDdsWrite (const void * const *, const u32 *, unsigned, Coord2u, u32, TArray<u8> *) {
    return false;
}
