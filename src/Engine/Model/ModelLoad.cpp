// ModelLoad: a model file's shared header and skeleton records read once per name from its expanded file, expanding the stored form first (and again when the expanded copy is broken), and the animation files a skeleton names.
#include "Engine/Model/ModelForTest.h"
#include "Engine/Model/ModelLoadInt.h"

#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"

#include <math.h>

// The most animation files a skeleton may name: their index is a byte.
#define MODEL_ANIM_FILES_MAX 255

// Skeletons whose animation files are being loaded: a file that names one of
// them, directly or through others, would hold a reference on itself.
static TArray<const CModelSkel *> s_loading;

//============================================================================
// Records
//============================================================================
static void LogLoadFailed (const wchar_t * fileName, u32 code) {
    wchar_t * name = FileDisplayName(fileName);
    LogPrint(LOG_ERROR, "Model: load failed on '%S' (%u)", name, code);
    MemFree(name);
}

void ModelGeomUnload (CModelGeom * geom) {
    if (ModelGeomLoad * load = geom->m_load) {
        ModelGeomLoadFree(load);
        delete load;
        geom->m_load = nullptr;
    }
}

void ModelSkelUnload (CModelSkel * skel) {
    if (ModelSkelLoad * load = skel->m_load) {
        for (CModelSkel * anim : load->anims)
            if (anim)
                ModelFileReleaseInstance(anim);
        ModelSkelLoadFree(load);
        delete load;
        skel->m_load = nullptr;
    }
}

static void ResetSkel (CModelSkel * skel) {
    ModelSkelUnload(skel);
    *static_cast<ModelSkeletonData *>(skel) = ModelSkeletonData();
    for (Vec3 & b : skel->m_bounds)
        b = Vec3 { 36.0f, 72.0f, 0.0f };
    skel->m_valid = false;
}

u32 ModelGeomMtlOption (const CModelGeom * geom) {
    return geom->m_load ? geom->m_load->mtlOption : 0;
}

u32 ModelSkelAnimFileCount (const CModelSkel * skel) {
    return skel->m_load ? skel->m_load->anims.Count() : 0;
}

const CModelSkel * ModelSkelAnimFile (const CModelSkel * skel, u32 index) {
    return skel->m_load && index < skel->m_load->anims.Count() ? skel->m_load->anims[index] : nullptr;
}

// An animation file without sequences leaves no record behind that nothing
// uses: one that only this load made goes again, out of the table.
static void DropRecord (CModelSkel * skel) {
    if (!skel->m_instanceCount && !skel->m_unused)
        delete skel;
}

//============================================================================
// Opening the expanded file
//============================================================================
// Expands the id's stored form: false when there is none to expand.
static bool ExpandStored (FileId id) {
    HFile stored = FileOpenArchive(nullptr, id, MDL_STREAM_STORED, FILE_OPEN_READ, nullptr);
    if (!stored)
        return false;
    unsigned     bytes = 0;
    const void * data  = FileRead(stored, &bytes);
    ModelExpandStored(id, bytes, data);
    FileReadRelease(stored, data);
    HandleClose(stored);
    return true;
}

HFile ModelFileOpen (const wchar_t * fileName, unsigned flags) {
    ASSERT_TEXT(fileName, "fileName");
    const FileId id = ExtractArchiveFileId(fileName);
    if (!id)
        return FileOpen(fileName, flags, nullptr);
    HFile file = FileOpenArchive(nullptr, id, MDL_STREAM_MAIN, flags, nullptr);
    if (!file && !(flags & FILE_OPEN_WRITE) && ExpandStored(id))
        file = FileOpenArchive(nullptr, id, MDL_STREAM_MAIN, flags, nullptr);
    return file;
}

//============================================================================
// The skeleton
//============================================================================
static void LogSkipped (const CModelSkel * skel, const char * why) {
    wchar_t * model = FileDisplayName(skel->m_fileName);
    LogPrint(LOG_ERROR, "Model: '%S' skips an animation file (%s)", model, why);
    MemFree(model);
}

// The animation file's name as the loader opens it: an archive path as it
// stands, any other joined to the model file's folder. False, logged, for a
// name that may not be joined.
static bool AnimFilePath (const CModelSkel * skel, const wchar_t * name, wchar_t * path, unsigned chars) {
    if (ExtractArchiveFileId(name)) {
        StrCopy(path, name, chars);
        return true;
    }
    const bool archived = ExtractArchiveFileId(skel->m_fileName) != 0;
    if (!PathIsSafeJoinName(name, archived)) {
        LogSkipped(skel, "its name is not relative to the model");
        return false;
    }
    wchar_t folder[MODEL_PATH_CHARS];
    PathRemoveFilename(folder, skel->m_fileName, arrsize(folder));
    PathAddFilename(path, folder, name, chars);
    return true;
}

// Loads the skeletons of the animation files; 0 or the code of the failure.
static u32 LoadAnimFiles (CModelSkel * skel) {
    ModelSkelLoad * load  = skel->m_load;
    u32             count = load->animNames.count;
    if (count > MODEL_ANIM_FILES_MAX) {
        LogSkipped(skel, "more than 255 files");
        count = MODEL_ANIM_FILES_MAX;
    }
    u32 code = 0;
    s_loading.Add(skel);
    for (u32 i = 0; i < count && !code; ++i) {
        load->anims.Add(nullptr);
        load->animPaths.Add(StrDup(skel->m_fileName));
        load->animDeformers.Add(ModelDeformerTable { 0, nullptr });
        wchar_t path[MODEL_PATH_CHARS];
        if (!AnimFilePath(skel, load->animNames.names[i], path, arrsize(path)))
            continue;
        bool listed = !StrCmpI(path, skel->m_fileName);
        for (u32 k = 0; k < i; ++k)
            listed = listed || (load->anims[k] && !StrCmpI(load->animPaths[k], path));
        if (listed) {
            LogSkipped(skel, "listed twice");
            continue;
        }
        CModelSkel * anim = nullptr;
        ModelFileLoad(path, nullptr, &anim);
        bool cycle = false;
        for (const CModelSkel * loading : s_loading)
            cycle = cycle || loading == anim;
        if (cycle) {
            LogSkipped(skel, "it names the model again");
            continue;
        }
        if (!anim->m_seqCount) {
            LogLoadFailed(skel->m_fileName, 2);
            DropRecord(anim);
            code = 4;
            continue;
        }
        ModelFileTakeInstance(anim);
        load->anims[i] = anim;
        MemFree(load->animPaths[i]);
        load->animPaths[i]     = StrDup(path);
        load->animDeformers[i] = anim->m_deformers;
    }
    s_loading.Trim(s_loading.Count() - 1);
    if (!code && count) {
        skel->m_lineageCount     = count;
        skel->m_lineageNames     = load->animPaths.Data();
        skel->m_lineageDeformers = load->animDeformers.Data();
    }
    return code;
}

// Fills a new skeleton record from the open chunk file: 0 or the code.
static u32 LoadSkel (CModelSkel * skel, HRiff riff) {
    ResetSkel(skel);
    skel->m_load = new ModelSkelLoad();
    if (u32 code = ModelLoadSkelChunks(riff, skel, skel->m_load)) {
        LogLoadFailed(skel->m_fileName, code);
        ResetSkel(skel);
        return code;
    }
    if (u32 code = LoadAnimFiles(skel)) {
        ResetSkel(skel);
        return code;
    }
    skel->m_valid = ModelValidateSkel(skel);
    if (!skel->m_valid)
        ResetSkel(skel);
    return 0;
}

//============================================================================
// The header
//============================================================================
static void LoadGeom (CModelGeom * geom, HRiff riff, bool onDisk) {
    ModelGeomUnload(geom);
    geom->m_load = new ModelGeomLoad();
    if (u32 code = ModelLoadHeaderChunks(riff, geom, geom->m_load)) {
        LogLoadFailed(geom->m_fileName, code);
        ModelGeomFinishLoad(geom, false);
        return;
    }
    if (onDisk)
        geom->m_fileFlags |= MODEL_FILE_FLAG_DISK;
    ModelGeomFinishLoad(geom, true);
}

//============================================================================
// Loading
//============================================================================
// The expanded file's bytes opened as a chunk file, or null (logged when
// they are no model file).
static HRiff OpenData (const wchar_t * fileName, HFile file, const void ** data) {
    unsigned bytes = 0;
    *data          = FileRead(file, &bytes);
    return ModelFileOpen(fileName, *data, bytes, 0);
}

static void CloseData (HFile file, HRiff riff, const void ** data) {
    if (riff)
        HandleClose(riff);
    if (*data)
        FileReadRelease(file, *data);
    *data = nullptr;
}

static void LoadFromFile (const wchar_t * fileName, CModelGeom * geom, CModelSkel * skel, HFile * fileSlot) {
    const FileId id   = ExtractArchiveFileId(fileName);
    HFile        file = ModelFileOpen(fileName, FILE_OPEN_READ);
    if (!file) {
        // An archive file without even its stored form is on its way: it
        // is not news. A disk file named that is not there is.
        if (!id) {
            wchar_t * name = FileDisplayName(fileName);
            LogPrint(LOG_ERROR, "Model: invalid model file '%S' (no such file)", name);
            MemFree(name);
        }
        // The empty records stay: nothing is read again for the name.
        if (skel)
            ResetSkel(skel);
        return;
    }
    const void * data = nullptr;
    HRiff        riff = OpenData(fileName, file, &data);
    if (riff) {
        if (skel && LoadSkel(skel, riff) && id) {
            wchar_t * name = FileDisplayName(fileName);
            LogPrint(LOG_ERROR, "Model: rebloating '%S'", name);
            MemFree(name);
            ResetSkel(skel);
            CloseData(file, riff, &data);
            HandleClose(file);
            ExpandStored(id);
            riff = nullptr;
            file = FileOpenArchive(nullptr, id, MDL_STREAM_MAIN, FILE_OPEN_READ, nullptr);
            if (file && (riff = OpenData(fileName, file, &data)) != nullptr)
                LoadSkel(skel, riff);
        }
        if (geom && riff)
            LoadGeom(geom, riff, !id);
        // A model that shows little, or whose cylinder has next to no
        // height, is not worth its impostor pictures.
        if (geom && skel && geom->m_valid && skel->m_valid && geom->m_load &&
            ModelLoadLosesImpostor(geom, geom->m_load, skel))
            skel->m_skeletonFlags &= ~MODEL_SKELETON_FLAG_IMPOSTOR;
    }
    else if (skel)
        ResetSkel(skel);
    if (file)
        CloseData(file, riff, &data);
    if (fileSlot)
        *fileSlot = file;
    else if (file)
        HandleClose(file);
}

bool ModelFileLoad (const wchar_t * fileName, CModelGeom ** geomSlot, CModelSkel ** skelSlot, HFile * fileSlot) {
    ASSERT(fileName);
    if (fileSlot)
        *fileSlot = nullptr;
    CModelGeom * newGeom = nullptr;
    CModelSkel * newSkel = nullptr;
    if (geomSlot) {
        *geomSlot = static_cast<CModelGeom *>(ModelFileFind(CModelFile::KIND_GEOMETRY, fileName));
        if (!*geomSlot)
            *geomSlot = newGeom = ModelFileEnterGeom(fileName);
    }
    if (skelSlot) {
        *skelSlot = static_cast<CModelSkel *>(ModelFileFind(CModelFile::KIND_SKELETON, fileName));
        if (!*skelSlot)
            *skelSlot = newSkel = ModelFileEnterSkel(fileName);
    }
    if ((newGeom || newSkel) && !ModelFileLoadFromMemory(fileName, newGeom, newSkel))
        LoadFromFile(fileName, newGeom, newSkel, fileSlot);
    return (!geomSlot || (*geomSlot)->m_valid) && (!skelSlot || (*skelSlot)->m_valid);
}
