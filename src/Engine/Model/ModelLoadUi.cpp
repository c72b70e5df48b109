// ModelLoadUi: the interface's picture of an item or model: the textures of its picture streams, unpacked from the stored file once, or the picture a disk model file carries.
#include "Engine/Model/ModelBloatInt.h"
#include "Engine/Model/ModelFileInt.h"
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"

// The placeholder a picture that does not decode shows.
#define MODEL_UI_PLACEHOLDER_FLAGS 0x40u

// The texture of one picture stream of the id, when the archive holds it.
static HGrTexture StreamTexture (FileId id, unsigned stream, u32 flags) {
    wchar_t path[4];
    if (!MakeArchiveFilePathVariant(id, stream, path) || !FileArchivePathExists(nullptr, path))
        return nullptr;
    return GrTextureCreateFromFile(path, flags);
}

// The picture inside a disk model file: its image decoded, the placeholder
// when it does not decode, nothing when the file carries none.
static HGrTexture DiskTexture (const wchar_t * fileName, u32 flags) {
    HFile file = FileOpen(fileName, FILE_OPEN_READ, nullptr);
    if (!file)
        return nullptr;
    unsigned     bytes   = 0;
    const void * data    = FileRead(file, &bytes);
    HGrTexture   texture = nullptr;
    if (HRiff riff = ModelFileOpen(fileName, data, bytes, 0)) {
        unsigned     chunkBytes = 0;
        const void * chunk      = RiffChunkLockRead(riff, MDL_CHUNK_UI_IMAGE, &chunkBytes);
        const void * image      = nullptr;
        unsigned     imageBytes = 0;
        if (chunk && ModelUiImageFind(chunk, chunkBytes, &image, &imageBytes)) {
            void **  bits   = nullptr;
            unsigned format = 0;
            Coord2u  dims   = {};
            u32      levels = 0;
            const bool loaded = GrImageLoadFromMemory(imageBytes, image, &bits, nullptr, &format, &dims, &levels);
            // The picture comes from a download: sides a texture cannot take
            // are the file's fault, not the program's.
            if (loaded && CIGrTexture2dData::CheckDimsError(dims)) {
                wchar_t * name = FileDisplayName(fileName);
                LogPrint(LOG_ERROR, "Model: the picture of '%S' is %u x %u, which no texture takes", name, dims.x,
                         dims.y);
                MemFree(name);
                GrImageFree(bits);
                bits = nullptr;
            }
            texture = bits ? GrTextureCreate(bits, format, dims, levels, flags | GR_TEXTURE_TRANSFER_OWNERSHIP)
                           : ModelTexCreateWhiteDxt(MODEL_UI_PLACEHOLDER_FLAGS);
        }
        if (chunk)
            RiffChunkUnlockRead(riff, MDL_CHUNK_UI_IMAGE);
        HandleClose(riff);
    }
    FileReadRelease(file, data);
    HandleClose(file);
    return texture;
}

void LoadUiTextureWorker (const wchar_t * fileName, u32 firstFlags, u32 secondFlags, HGrTexture * first,
                          HGrTexture * second) {
    ASSERT_TEXT(fileName, "fileName");
    if (first)
        *first = nullptr;
    if (second)
        *second = nullptr;
    const FileId id = ExtractArchiveFileId(fileName);
    if (!id) {
        if (first)
            *first = DiskTexture(fileName, firstFlags);
        return;
    }
    // The picture streams are cut from the stored file the first time.
    if (!FileArchiveFileExists(nullptr, id, MDL_STREAM_UI_IMAGE) && !IMdlDecompUnpackUiImpostor(id))
        return;
    if (first)
        *first = StreamTexture(id, MDL_STREAM_UI_IMAGE, firstFlags);
    if (second)
        *second = StreamTexture(id, MDL_STREAM_UI_IMAGE2, secondFlags);
}
