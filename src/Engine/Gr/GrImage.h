// GrImage: the graphics core's image files face: image memory, reading by probing, writing by extension, conversions.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// Images are the image library's: a format (below GR_FORMATS; GR_FORMATS
// means none), dims of level 0, a level count and bits: an image block whose
// slot table points at each level (ImgMem.h), with a 256-entry palette for
// P 8. A level count of 0 means the full chain of the dims. The expansion
// of downloaded compressed textures is ImgIsQtex (Img.h).

// Blit flags: GR_BLT_* of ImgBlt.h. Flip flags:
enum {
    GR_IMAGE_FLIP_X = 1,    // mirror left-right
    GR_IMAGE_FLIP_Y = 2,    // mirror top-bottom
};

void ** GrImageAlloc (unsigned format, Coord2u dims, u32 levels, u32 ** palette);
void    GrImageFree (void ** bits);
u32     GrImageCalcLevelCount (Coord2u dims);

// True when a reader recognised the data. The outs are cleared first
// (format GR_FORMATS, dims 0 x 0, no levels). bits null: only the format,
// dims and levels are wanted. A paletted image taken without its palette
// comes back as ARGB 8888 when a palette entry is not opaque, else RGB 888.
// Images of no pixels or of a side above 16,384 are refused with an error.
bool GrImageLoadFromMemory (u32 byteCount, const void * data, void *** bits, u32 ** palette, unsigned * format,
                            Coord2u * dims, u32 * levels);
// The same for a file, read whole; a file that cannot be read is empty data.
bool GrImageLoadFile (const wchar_t * path, void *** bits, u32 ** palette, unsigned * format, Coord2u * dims,
                      u32 * levels);
// Only a DDS cube map; bits then hold six faces (ImgMemAllocCubeFormat).
bool GrImageLoadCubeFromMemory (u32 byteCount, const void * data, void *** bits, unsigned * format, Coord2u * dims,
                                u32 * levels);

// Encodes the image into fileData with the writer the name's extension
// selects (the text after the last dot, or the whole name without one,
// compared without case); false for an extension without a writer.
bool GrImageEncodeFile (TArray<u8> * fileData, const wchar_t * name, const void * const * bits, const u32 * palette,
                        unsigned format, Coord2u dims, u32 levels);
// Encodes as GrImageEncodeFile and writes the bytes to the named file.
bool GrImageWriteFile (const wchar_t * name, const void * const * bits, const u32 * palette, unsigned format,
                       Coord2u dims, u32 levels);

void GrImageBlt (void * const * destBits, const u32 * destPalette, unsigned destFormat, const void * const * sourceBits,
                 const u32 * sourcePalette, unsigned sourceFormat, Coord2u dims, u32 levels, u32 bltFlags);
void GrImageBltRect (void * const * destBits, const u32 * destPalette, unsigned destFormat, Coord2u destPos,
                     Coord2u destDims, const void * const * sourceBits, const u32 * sourcePalette,
                     unsigned sourceFormat, const Rect2u & sourceRect, Coord2u sourceDims, u32 levels, u32 bltFlags);
void GrImageFlip (void * const * bits, unsigned format, Coord2u dims, u32 levels, u32 flags);
// Level 0 of the source scaled into level 0 of the destination.
void GrImageScale (void * const * destBits, const u32 * destPalette, unsigned destFormat, Coord2u destDims,
                   const void * const * sourceBits, const u32 * sourcePalette, unsigned sourceFormat,
                   Coord2u sourceDims, float sharpness);
// Fills levels levelsProvided to levelsWanted - 1 (0: the full chain); the
// bits must already hold them.
void GrImageBuildMips (void * const * bits, const u32 * palette, unsigned format, Coord2u dims, u32 levelsProvided,
                       u32 levelsWanted, float sharpness);
