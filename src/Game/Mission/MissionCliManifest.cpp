// MissionCliManifest: the map manifests the server sends in phases, the downloads they start, and the background fetch of the missions' manifests.
#include "Game/Mission/MissionCliInt.h"
#include "Game/Mission/MissionCliMsg.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Download/Download.h"

#include <stdlib.h>
#include <string.h>

// What each manifest type asks of the download. A running manifest gives way
// to one of a higher order, keeps running beside one of the same order and
// drops one of a lower order.
struct ManifestType {
    unsigned flags;
    unsigned order;
    bool     callback;          // its completion is the mission client's business
    bool     complete;          // the callback waits until the file client is done, not only until received
    bool     skillFiles;        // a game map's skill files are prefetched for the icon cache
};
static const ManifestType s_types[MANIFEST_TYPES] = {
    { DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_UNFREEZE, 3, true, true, true },
    { DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_HIGH_PRIORITY, 2, true, true, true },
    { DOWNLOAD_FLAG_CANCELABLE, 3, false, true, false },
    { DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_LOW_PRIORITY, 1, true, false, true },
};

// The program's text languages.
#define MISSION_TEXT_LANGUAGES 11

//============================================================================
// Messages to the server
//============================================================================
void MissionCliRequestMissionManifest (u32 mission) {
    MissionCliSendMsg147 msg = { 147, mission };
    MissionCliSend(sizeof(msg), &msg);
}

void MissionCliSendMissionMask (unsigned bytes, const u8 * mask) {
    ASSERT_TEXT(bytes <= MISSION_MASK_BYTES, "missionMaskBytes <= MISSION_MASK_BYTES");
    ASSERT(mask || !bytes);
    MissionCliSendMsg146 msg = {};
    msg.id                   = 146;
    msg.f1                   = bytes;
    memcpy(msg.f2, mask, bytes);
    MissionCliSend(sizeof(msg), &msg);
}

void MissionCliSendManifestDone () {
    MissionCliSendMsg136 msg = { 136 };
    MissionCliSend(sizeof(msg), &msg);
}

//============================================================================
// Helpers
//============================================================================
static void EmptyPhases (MissionCliDownload * download) {
    for (unsigned phase = 0; phase < MANIFEST_PHASES; ++phase) {
        download->buffers[phase].Clear();
        download->refused[phase] = false;
    }
}

static void EndRunning (MissionCliDownload * download) {
    download->type    = MANIFEST_TYPES;
    download->mission = MISSIONS;
    download->value   = 0;
}

static void CancelRunning (MissionCliDownload * download) {
    DownloadRemoveCallback(MissionCliOnManifestDownloaded);
    DownloadCancelAll();
    EndRunning(download);
}

// The oldest queued mission's manifest, or when none waits the mask of those held.
static void FetchNextOrOffer (MissionCliContext * context) {
    if (context->download.queue.Count()) {
        MissionCliRequestMissionManifest(context->download.queue.Pop());
        return;
    }
    MissionCliSendMissionMask(MISSION_MASK_BYTES, context->manifestRecord.mask);
}

static int CompareIds (const void * a, const void * b) {
    const u32 x = *(const u32 *)a;
    const u32 y = *(const u32 *)b;
    return x < y ? -1 : x > y;
}

static bool IsSkillFile (const TArray<u32> & set, u32 id) {
    unsigned low  = 0;
    unsigned high = set.Count();
    while (low < high) {
        unsigned mid = low + (high - low) / 2;
        if (set[mid] < id)
            low = mid + 1;
        else
            high = mid;
    }
    return low < set.Count() && set[low] == id;
}

static void CollectSkillFiles (MissionCliContext * context, const TArray<u32> & files) {
    TArray<u32> & list = context->download.skillFiles;
    for (u32 id : files) {
        if (!IsSkillFile(context->skillFileSet, id))
            continue;
        if (list.Count() >= MISSION_SKILL_FILES) {
            LogPrint(LOG_ERROR,
                     "MissionCliManifestStart (message 407): more than %u skill files wait for the icon cache, the "
                     "rest are not handed on",
                     (unsigned)MISSION_SKILL_FILES);
            return;
        }
        list.Add(id);
    }
}

//============================================================================
// The phases and the start (406 to 408)
//============================================================================
void MissionCliManifestAppend (MissionCliContext * context, unsigned bytes, const void * data) {
    ASSERT(context && (data || !bytes));
    MissionCliDownload * download = &context->download;
    if (download->phase >= MANIFEST_PHASES) {
        LogPrint(LOG_ERROR, "MissionCliManifestAppend (message 406, %u bytes): no manifest phase is open, the bytes "
                            "are dropped", bytes);
        return;
    }
    const unsigned phase = download->phase;
    // Told once: the rest of a refused phase goes unheard until its manifest is dropped.
    if (download->refused[phase])
        return;
    TArray<u8> & buffer = download->buffers[phase];
    if (bytes > MISSION_MANIFEST_PHASE_BYTES - buffer.Count()) {
        LogPrint(LOG_ERROR, "MissionCliManifestAppend (message 406, phase %u, %u bytes): the phase would pass %u "
                            "bytes, its manifest is dropped", phase, bytes, MISSION_MANIFEST_PHASE_BYTES);
        download->refused[phase] = true;
        buffer.Free();
        return;
    }
    buffer.Append((const u8 *)data, bytes);
}

void MissionCliManifestSetPhase (MissionCliContext * context, u32 phase) {
    ASSERT(context);
    if (phase >= MANIFEST_PHASES) {
        LogPrint(LOG_ERROR, "MissionCliManifestSetPhase (message 408, phase %u): Invalid manifest phase, the message "
                            "is dropped", phase);
        return;
    }
    MissionCliDownload * download = &context->download;
    download->buffers[phase].Clear();
    download->refused[phase] = false;
    download->phase          = phase;
}

void MissionCliManifestStart (MissionCliContext * context, u32 type, u32 mission, u32 value) {
    ASSERT(context);
    MissionCliDownload * download = &context->download;
    const char *         refusal  = nullptr;
    if (context->map == MISSION_MAPS)
        refusal = "no map is current";
    else if (type >= MANIFEST_TYPES)
        refusal = "no such manifest type";
    else if (mission >= MISSIONS)
        refusal = "no such mission";
    else if (download->refused[MANIFEST_PHASE_COMPOSITES] || download->refused[MANIFEST_PHASE_FILES])
        refusal = "a phase passed its size";
    if (refusal) {
        LogPrint(LOG_ERROR, "MissionCliManifestStart (message 407, type %u, mission %u, value %u): %s, the manifest "
                            "is dropped", type, mission, value, refusal);
        EmptyPhases(download);
        return;
    }
    const ManifestType & kind = s_types[type];

    // The background fetch waits while the loading screen is up.
    if ((kind.flags & DOWNLOAD_FLAG_LOW_PRIORITY) && DownloadTrackQuery()) {
        EmptyPhases(download);
        return;
    }

    // Decoded whole before anything is canceled or requested: a manifest cut
    // short asks for none of its files.
    TArray<u32>        files;
    TArray<u32>        composites;
    const TArray<u8> & fileBytes      = download->buffers[MANIFEST_PHASE_FILES];
    const TArray<u8> & compositeBytes = download->buffers[MANIFEST_PHASE_COMPOSITES];
    if (!MissionManifestDecode(fileBytes.Data(), fileBytes.Count(), &files) ||
        !MissionManifestDecode(compositeBytes.Data(), compositeBytes.Count(), &composites)) {
        LogPrint(LOG_ERROR, "MissionCliManifestStart (message 407, type %u, mission %u): the manifest ends inside "
                            "an id, it is dropped", type, mission);
        EmptyPhases(download);
        return;
    }

    if (download->type != MANIFEST_TYPES) {
        const unsigned running = s_types[download->type].order;
        if (kind.order < running) {
            EmptyPhases(download);
            return;
        }
        if (kind.order > running)
            CancelRunning(download);
    }

    // LEAST STAND-IN: the composites' part files (every composite's in an
    // outpost's map manifest, and those of the listed composites) join the
    // files once the composite data can name them.
    if (context->map == MISSION_MAP_GAME && kind.skillFiles)
        CollectSkillFiles(context, files);

    download->value   = value;
    download->mission = mission;
    download->phase   = MANIFEST_PHASE_NONE;
    download->type    = type;
    DownloadRequest(files.Count(), files.Data(), kind.flags);
    // With nothing left to fetch the download runs the callback at once.
    if (kind.callback)
        DownloadAddCallback(MissionCliOnManifestDownloaded, kind.complete);
    EmptyPhases(download);
}

void MissionCliOnManifestDownloaded () {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnManifestDownloaded");
    if (!context)
        return;
    MissionCliDownload * download = &context->download;
    switch (download->type) {
        case MANIFEST_TYPE_MISSION:
            MissionManifestRecordMark(&context->manifestRecord, download->mission, download->value);
            MissionManifestRecordStore(&context->manifestRecord);
            FetchNextOrOffer(context);
            break;

        case MANIFEST_TYPE_MAP:
            // A game map is a mission: its manifest is now held. An outpost's is not one of theirs.
            if (context->map == MISSION_MAP_GAME) {
                MissionManifestRecordMark(&context->manifestRecord, download->mission, download->value);
                MissionManifestRecordStore(&context->manifestRecord);
            }
            if (download->skillFiles.Count()) {
                MissionSkillFilesNotify notify = { download->skillFiles.Count(), download->skillFiles.Data() };
                MissionCliBroadcast(UI_MSG_MISSION_SKILL_FILES, &notify);
                download->skillFiles.Clear();
            }
            MissionCliSendManifestDone();
            break;

        default:
            break;
    }
    EndRunning(download);
}

//============================================================================
// The missions' manifests in the background (415, 398)
//============================================================================
void MissionCliManifestCheck (MissionCliContext * context, unsigned count, const MissionManifestPair * pairs) {
    ASSERT(context && (pairs || !count));
    if (count > MISSION_MANIFEST_CHECK_PAIRS) {
        LogPrint(LOG_ERROR, "MissionCliManifestCheck (message 415, %u pairs): more pairs than the message holds, the "
                            "message is dropped", count);
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        if (pairs[i].mission >= MISSIONS) {
            LogPrint(LOG_ERROR, "MissionCliManifestCheck (message 415, mission %u, value %u): no such mission, the "
                                "message is dropped", pairs[i].mission, pairs[i].value);
            return;
        }
    }
    MissionCliDownload * download = &context->download;
    if (download->queue.Count() + count > MISSION_MANIFEST_QUEUE) {
        LogPrint(LOG_ERROR, "MissionCliManifestCheck (message 415, %u pairs): %u missions wait already, the message "
                            "is dropped", count, download->queue.Count());
        return;
    }
    MissionManifestRecord * record = &context->manifestRecord;
    MissionManifestRecordEnsure(record);
    for (unsigned i = 0; i < count; ++i) {
        if (record->checkValues[pairs[i].mission] == pairs[i].value)
            MissionManifestRecordMark(record, pairs[i].mission, pairs[i].value);
        else
            download->queue.Push(pairs[i].mission);
    }
    MissionManifestRecordStore(record);
    FetchNextOrOffer(context);
}

void MissionCliManifestOffer (MissionCliContext * context) {
    ASSERT(context);
    MissionManifestRecordEnsure(&context->manifestRecord);
    FetchNextOrOffer(context);
}

void MissionCliManifestStop (MissionCliContext * context) {
    ASSERT(context);
    if (context->download.type != MANIFEST_TYPES)
        CancelRunning(&context->download);
    MissionManifestRecordStore(&context->manifestRecord);
    MissionManifestRecordUnload(&context->manifestRecord);
}

void MissionCliManifestBuildSkillFileSet (MissionCliContext * context) {
    ASSERT(context);
    TArray<u32> & set = context->skillFileSet;
    if (set.Count())
        return;
    set.Resize(SKILLS, 0);
    for (unsigned skill = 0; skill < SKILLS; ++skill) {
        for (u32 file : ConstSkillGet(skill)->iconFiles) {
            if (file)
                set.Add(file);
        }
    }
    if (!set.Count())
        return;
    qsort(set.Data(), set.Count(), sizeof(u32), CompareIds);
    unsigned kept = 1;
    for (unsigned i = 1; i < set.Count(); ++i) {
        if (set[i] != set[kept - 1])
            set[kept++] = set[i];
    }
    set.SetCount(kept);
}

//============================================================================
// Text languages
//============================================================================
// Every mission's manifest holds texts: a new language fetches them all again.
static void ChangeLanguage (u32 msgId, u32 language) {
    if (language >= MISSION_TEXT_LANGUAGES)
        return;
    MissionCliContext * context = MissionCliGetContext();
    ASSERT(context);
    if (context->playerFlags & MISSION_PLAYER_FLAG_CONNECTED) {
        MissionCliSendMsg148 msg = { msgId, language };
        static_assert(sizeof(MissionCliSendMsg148) == sizeof(MissionCliSendMsg149));
        MissionCliSend(sizeof(msg), &msg);
    }
    MissionManifestRecordClearMask(&context->manifestRecord);
    MissionManifestRecordStore(&context->manifestRecord);
}

void MissionCliSetTextLanguage (u32 language) {
    ChangeLanguage(148, language);
}

void MissionCliSetSecondLanguage (u32 language) {
    ChangeLanguage(149, language);
}
