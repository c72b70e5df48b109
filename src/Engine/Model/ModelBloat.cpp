// ModelBloat: the expander of stored model files in the archive: the expanded main file, the info file and the picture streams written under the stored file's id, in one call or, for the download, in two.
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelBloatInt.h"
#include "Engine/Model/ModelFileInt.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Services/Riff.h"

// What a sliced expansion keeps between its two calls (pictured models).
struct MdlDecompContext {
    int        result;
    bool       hasImage, hasImage2;
    TArray<u8> image, image2;
};

static void WriteStream (u32 fileId, unsigned stream, HFile file, const void * data, unsigned bytes) {
    if (!file)
        file = FileOpenArchive(nullptr, fileId, stream, FILE_OPEN_WRITE, nullptr);
    if (!file || !FileWrite(file, data, bytes))
        LogPrint(LOG_ERROR, "Model: stream %u of %#08x could not be written", stream, fileId);
    if (file)
        HandleClose(file);
}

static void WritePictures (u32 fileId, const MdlDecompContext & pictures) {
    if (pictures.hasImage)
        WriteStream(fileId, MDL_STREAM_UI_IMAGE, nullptr, pictures.image.Data(), pictures.image.Count());
    if (pictures.hasImage2)
        WriteStream(fileId, MDL_STREAM_UI_IMAGE2, nullptr, pictures.image2.Data(), pictures.image2.Count());
}

static void TakePictures (HRiff stored, MdlDecompContext * pictures) {
    const u32    ids[2]  = { MDL_CHUNK_UI_IMAGE, MDL_CHUNK_UI_IMAGE2 };
    TArray<u8> * into[2] = { &pictures->image, &pictures->image2 };
    bool *       has[2]  = { &pictures->hasImage, &pictures->hasImage2 };
    for (int i = 0; i < 2; ++i) {
        unsigned     bytes = 0;
        const void * chunk = RiffChunkLockRead(stored, ids[i], &bytes);
        *has[i]            = chunk != nullptr;
        if (chunk) {
            MdlAppend(into[i], chunk, bytes);
            RiffChunkUnlockRead(stored, ids[i]);
        }
    }
}

int ModelFileDecompress (u32 fileId, unsigned bytes, const void * data, void ** slice) {
    if (slice && *slice) {
        // The second call of a pictured model: only the pictures are left.
        MdlDecompContext * context = (MdlDecompContext *)*slice;
        WritePictures(fileId, *context);
        const int result = context->result;
        delete context;
        *slice = nullptr;
        return result;
    }
    if (slice)
        *slice = nullptr;
    wchar_t name[3] = { 0 };
    if (!fileId || !MakeArchiveFilePath(fileId, name)) {
        LogPrint(LOG_ERROR, "Model: no archive file for the id %#08x", fileId);
        return 0;
    }
    // Bytes that are no model file would never expand: the download asks again.
    const unsigned type = ModelFileType(name, data, bytes);
    HRiff          stored = type ? RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, data) : nullptr;
    if (!stored)
        return 0;
    HFile mainFile = FileOpenArchive(nullptr, fileId, MDL_STREAM_MAIN, FILE_OPEN_WRITE, nullptr);
    HFile infoFile = FileOpenArchive(nullptr, fileId, MDL_STREAM_INFO, FILE_OPEN_WRITE, nullptr);
    if (!mainFile || !infoFile) {
        // The stored file is sound: the loader expands it on first use.
        LogPrint(LOG_ERROR, "Model: the expanded streams of %#08x cannot be opened for writing", fileId);
        if (mainFile)
            HandleClose(mainFile);
        if (infoFile)
            HandleClose(infoFile);
        HandleClose(stored);
        return 1;
    }
    TArray<u8> mainBytes, infoBytes;
    const int  result = MdlBloatFile(name, stored, type, &mainBytes, &infoBytes);
    WriteStream(fileId, MDL_STREAM_MAIN, mainFile, mainBytes.Data(), mainBytes.Count());
    WriteStream(fileId, MDL_STREAM_INFO, infoFile, infoBytes.Data(), infoBytes.Count());

    if (type == MDL_FILE_TYPE_PICTURED) {
        MdlDecompContext * context = new MdlDecompContext();
        context->result            = result;
        TakePictures(stored, context);
        if (slice)
            *slice = context;
        else {
            WritePictures(fileId, *context);
            delete context;
        }
    }
    HandleClose(stored);
    return result;
}

bool IMdlDecompUnpackUiImpostor (u32 fileId) {
    HFile file = FileOpenArchive(nullptr, fileId, MDL_STREAM_STORED, FILE_OPEN_READ, nullptr);
    if (!file)
        return false;
    unsigned     bytes = 0;
    const void * data  = FileRead(file, &bytes);
    bool         done  = false;
    if (!bytes)
        LogPrint(LOG_ERROR, "IMdlDecompUnpackUiImpostor: unable to lock file %x", fileId);
    else if (HRiff stored = RiffIsValid(data, bytes) ? RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, data) : nullptr) {
        MdlDecompContext pictures;
        TakePictures(stored, &pictures);
        WritePictures(fileId, pictures);
        done = pictures.hasImage || pictures.hasImage2;
        HandleClose(stored);
    }
    FileReadRelease(file, data);
    HandleClose(file);
    return done;
}
