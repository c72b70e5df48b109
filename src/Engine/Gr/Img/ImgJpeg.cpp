// ImgJpeg: the JPEG writer, through the platform's image encoder.
#include "Engine/Gr/Img/ImgJpeg.h"

// LEAST STAND-IN: the codec is not here yet: no data is accepted and nothing is written.
bool ImgJpegWrite (const void * const *, const u32 *, unsigned, Coord2u, u32, TArray<u8> *) {
    return false;
}
