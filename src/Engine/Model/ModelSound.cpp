// ModelSound: the sounds a model plays: names joined to its file's folder, sounds placed with the model, their variables, and the ambient sounds of its file.
#include "Engine/Model/ModelInt.h"

#include "Base/Os/Win32/OsPath.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Str.h"

// Flag word of an ambient sound: it loops.
#define MODEL_SOUND_AMBIENT_FLAGS 0x811u

static bool RefuseName (const CModel * model, const char * why) {
    wchar_t * display = ModelDisplayName(model->m_skel);
    LogPrint(LOG_ERROR, "Model: '%S' names a file %s", display, why);
    MemFree(display);
    return false;
}

bool ModelResolveFileName (const CModel * model, const wchar_t * name, wchar_t * path, unsigned chars) {
    ASSERT(path && chars);
    path[0]                   = 0;
    const wchar_t * modelPath = model->m_skel->m_fileName;
    const bool      archived  = ExtractArchiveFileId(modelPath) != 0;
    // The validation pass refused files naming others outside their folder;
    // a name reaching here that is not safe is still not joined.
    if (!name || !PathIsSafeJoinName(name, archived))
        return RefuseName(model, "outside its folder");
    if (archived) {
        StrCopy(path, name, chars);
        return true;
    }
    // A folder or a join that does not fit would name another file, cut short.
    wchar_t folder[MODEL_PATH_CHARS];
    if (StrLen(modelPath) >= arrsize(folder))
        return RefuseName(model, "in a folder whose path is too long");
    PathRemoveFilename(folder, modelPath, arrsize(folder));
    if (!folder[0] || ExtractArchiveFileId(name)) {
        StrCopy(path, name, chars);
        return true;
    }
    wchar_t joined[MODEL_PATH_CHARS];
    if ((u64)StrLen(folder) + 1 + StrLen(name) >= arrsize(joined))
        return RefuseName(model, "whose path is too long");
    PathAddFilename(joined, folder, name, arrsize(joined));
    if (!PathFromString(path, joined, chars)) {
        path[0] = 0;
        return RefuseName(model, "whose path is too long");
    }
    return true;
}

// The model's placement without its scale: rotated by its axes when they
// are valid, else only moved.
static Vec3 PlaceLocal (const CModel * model, const Vec3 & local) {
    GrMatrix placement;
    ModelPlacementMatrix(model, 1.0f, &placement);
    return GrMatrixTransformPoint(&placement, local);
}

void ModelSoundStart (CModel * model, const wchar_t * name, u32 flags, const Vec3 & local, float distance,
                      bool ambient) {
    if (model->m_stateFlags & MODEL_STATE_NO_SOUNDS)
        return;
    wchar_t path[MODEL_PATH_CHARS];
    if (!ModelResolveFileName(model, name, path, arrsize(path)))
        return;
    HSound sound = SndPlay3d(path, flags, PlaceLocal(model, local), distance);
    if (!sound)
        return;
    (ambient ? model->m_ambientSounds : model->m_eventSounds).Add(ModelSound { sound, local });
    for (const ModelSoundVariable & v : model->m_soundVariables)
        SndScriptSetVariable(sound, v.key, v.value);
    model->m_stateFlags |= MODEL_STATE_SOUNDS;
}

// Moves the sounds of one list; a finished one is closed and removed, the
// others keep their order. True while any still plays.
static bool FollowSounds (const CModel * model, TArray<ModelSound> * sounds) {
    unsigned kept = 0;
    for (unsigned i = 0; i < sounds->Count(); ++i) {
        ModelSound entry = (*sounds)[i];
        if (!SndSetPosition(entry.sound, PlaceLocal(model, entry.local))) {
            HandleClose(entry.sound);
            continue;
        }
        (*sounds)[kept++] = entry;
    }
    sounds->Trim(kept);
    return kept != 0;
}

void ModelUpdateSounds (CModel * model) {
    if (!(model->m_stateFlags & MODEL_STATE_SOUNDS))
        return;
    model->m_stateFlags &= ~MODEL_STATE_SOUNDS;
    const bool events  = FollowSounds(model, &model->m_eventSounds);
    const bool ambient = FollowSounds(model, &model->m_ambientSounds);
    if (events || ambient)
        model->m_stateFlags |= MODEL_STATE_SOUNDS;
}

void ModelStartAmbientSounds (CModel * model) {
    const CModelSkel * skel = model->m_skel;
    if (model->m_stateFlags & MODEL_STATE_NO_SOUNDS)
        return;
    // Those of no sequence are stored last.
    u32 first = skel->m_soundEventCount;
    while (first && skel->m_soundEventSeqs[first - 1] >= skel->m_seqCount)
        --first;
    for (u32 i = first; i < skel->m_soundEventCount; ++i) {
        const ModelSoundEvent & e = skel->m_soundEvents[i];
        // The validation pass kept the path index within the paths.
        const Vec3 local = { (float)e.position[0], (float)e.position[1], (float)e.position[2] };
        ModelSoundStart(model, skel->m_soundPaths[e.pathIndex], MODEL_SOUND_AMBIENT_FLAGS, local, e.distance, true);
    }
}

void ModelApplySoundVariable (CModel * model, u32 key, u32 value) {
    for (const ModelSound & s : model->m_eventSounds)
        SndScriptSetVariable(s.sound, key, value);
    for (const ModelSound & s : model->m_ambientSounds)
        SndScriptSetVariable(s.sound, key, value);
}

void ModelReleaseSounds (CModel * model) {
    for (const ModelSound & s : model->m_eventSounds)
        HandleClose(s.sound);
    for (const ModelSound & s : model->m_ambientSounds)
        HandleClose(s.sound);
    model->m_eventSounds.SetCountExact(0);
    model->m_ambientSounds.SetCountExact(0);
    model->m_stateFlags &= ~MODEL_STATE_SOUNDS;
}
