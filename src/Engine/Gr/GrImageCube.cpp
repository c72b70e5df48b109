// GrImageCube: reading a DDS cube map into a six-face image block.
#include "Engine/Gr/GrImage.h"

#include "Base/Rtl/Log.h"
#include "Engine/Gr/Img/ImgDds.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

bool GrImageLoadCubeFromMemory (u32 byteCount, const void * data, void *** bits, unsigned * format, Coord2u * dims,
                                u32 * levels) {
    if (bits)
        *bits = nullptr;
    *format = GR_FORMATS;
    *dims   = { 0, 0 };
    *levels = 0;
    if (!byteCount || !data)
        return false;
    unsigned fileFormat;
    Coord2u  fileDims;
    u32      fileLevels;
    u32      kind;
    if (!ImgDdsProbe(data, byteCount, &fileFormat, &fileDims, &fileLevels, &kind) || kind != DDS_KIND_CUBE)
        return false;
    // A file that claims no level would leave every face unwritten.
    if (!fileLevels) {
        LogPrint(LOG_ERROR, "Cube image refused: %u x %u with %u levels", fileDims.x, fileDims.y, fileLevels);
        return false;
    }
    if (bits) {
        // The block holds every level the dims allow for each face, more
        // than the file need hold: a block past 32 bits is refused rather
        // than asserted.
        u32 chain     = ImgCalcLevelCount(fileDims);
        u64 faceBytes = (u64)(chain + IMG_MEM_MIN_SLOTS) * sizeof(void *);
        for (u32 level = 0; level < chain; ++level)
            faceBytes += ImgCalcFormatLevelSize(fileFormat, fileDims, level) + 4;
        if ((faceBytes + sizeof(void *)) * (IMG_MEM_CUBE_FACES + 1) + IMG_MEM_SLACK_BYTES > 0xFFFFFFFF) {
            LogPrint(LOG_ERROR, "Cube image refused: %u x %u is too large", fileDims.x, fileDims.y);
            return false;
        }
        void ** cube = ImgMemAllocCubeFormat(fileFormat, fileDims, 0);
        ImgDdsReadLevels(data, byteCount, fileFormat, fileDims, fileLevels, cube);
        *bits = cube;
    }
    *format = fileFormat;
    *dims   = fileDims;
    *levels = fileLevels;
    return true;
}
