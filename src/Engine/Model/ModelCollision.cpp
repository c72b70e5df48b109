// ModelCollision: the collision data file of a model file: opening it (expanding the model file once when needed) and reading it whole.
#include "Engine/Model/ModelFileInt.h"
#include "Engine/Model/ModelForTest.h"
#include "Engine/Model/ModelInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

static ModelExpandProc s_expandForTest;

void ModelSetExpanderForTest (ModelExpandProc proc) {
    s_expandForTest = proc;
}

int ModelExpandStored (u32 fileId, unsigned bytes, const void * data) {
    if (s_expandForTest)
        return s_expandForTest(fileId, bytes, data, nullptr);
    return ModelFileDecompress(fileId, bytes, data, nullptr);
}

HFile ModelLoadCollision (const wchar_t * fileName, unsigned * error) {
    ASSERT_TEXT(fileName, "fileName");
    unsigned     code = FILE_SUCCESS;
    HFile        file = nullptr;
    const FileId id   = ExtractArchiveFileId(fileName);
    if (id) {
        file = FileOpenArchive(nullptr, id, MDL_STREAM_INFO, FILE_OPEN_READ, &code);
        if (!file) {
            // Only the received form is stored: expanding it writes the others.
            HFile stored = FileOpenArchive(nullptr, id, MDL_STREAM_STORED, FILE_OPEN_READ, &code);
            if (stored) {
                unsigned     bytes;
                const void * data = FileRead(stored, &bytes);
                ModelExpandStored(id, bytes, data);
                FileReadRelease(stored, data);
                HandleClose(stored);
                file = FileOpenArchive(nullptr, id, MDL_STREAM_INFO, FILE_OPEN_READ, &code);
            }
        }
    }
    else
        file = FileOpen(fileName, FILE_OPEN_READ, &code);
    if (!file) {
        wchar_t * name = FileDisplayName(fileName);
        LogPrint(LOG_ERROR, "Model: collision data for model file '%S' could not be opened (%u)", name, code);
        MemFree(name);
    }
    if (error)
        *error = code;
    return file;
}

void ModelGetCollisionPlanes (HFile file, TArray<u8> * flags, TArray<u32> * planeCounts, TArray<Plane> * planes) {
    ASSERT_TEXT(flags, "flags");
    ASSERT_TEXT(planeCounts, "planeCounts");
    ASSERT_TEXT(planes, "planes");
    if (!file)
        return;
    unsigned     bytes;
    const void * data = FileRead(file, &bytes);
    ModelCollisionReadPlanes(data, bytes, flags, planeCounts, planes);
    FileReadRelease(file, data);
}

void ModelFileReadInfo (HFile file, u32 * a, u32 * b, TArray<ModelCollisionRecord> * listA,
                        TArray<ModelCollisionRecord> * listB) {
    if (!file)
        return;
    unsigned     bytes;
    const void * data = FileRead(file, &bytes);
    ModelCollisionReadInfo(data, bytes, a, b, listA, listB);
    FileReadRelease(file, data);
}
