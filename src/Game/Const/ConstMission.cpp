// ConstMission: the maps' client data, the chapters and the world missions.
#include "Game/Const/ConstInt.h"

#include "Base/Rtl/Assert.h"

// The generated tables under the names their bounds are checked by.
static const ConstMissionClientData (&s_missionClientData)[MISSIONS]           = g_constMissionClientData;
static const ConstWorldMission (&s_worldMissions)[CONST_WORLD_MISSIONS]         = g_constWorldMissions;

const ConstMissionClientData * ConstMissionGetClientData (unsigned index) {
    ASSERT(index < arrsize(s_missionClientData));
    return &s_missionClientData[index];
}

//============================================================================
// Chapters
//============================================================================
static const ConstMissionChapterData s_missionChapterData[CHAPTERS] = {
    { { 248, 315, 280 }, 2, { 3, 0 } },
    { { 55, 316, 148 }, 2, { 0, 1 } },
    { { 194, 317, 416 }, 1, { 2 } },
    { { 449, 498, 514 }, 2, { 4, 5 } },
    { { MISSIONS, MISSIONS, MISSIONS }, 3, { 0, 2, 4 } },
    { { MISSIONS, MISSIONS, MISSIONS }, 3, { 0, 2, 4 } },
};

struct ChapterTexts {
    u32 title;
    u32 name;
    u32 third;
};
static const ChapterTexts s_chapterTexts[CHAPTERS] = {
    { 41844, 2153, 2154 },   { 41845, 2155, 40923 },  { 41846, 40924, 40925 },
    { 41847, 40926, 40927 }, { 57896, 57897, 57898 }, { 72577, 72578, 72579 },
};

const ConstMissionChapterData * ConstMissionGetChapterData (unsigned index) {
    ASSERT(index < arrsize(s_missionChapterData));
    return &s_missionChapterData[index];
}

u32 ConstChapterGetTitleText (unsigned chapter) {
    ASSERT(chapter < CHAPTERS);
    return s_chapterTexts[chapter].title;
}

u32 ConstChapterGetNameText (unsigned chapter) {
    ASSERT(chapter < CHAPTERS);
    return s_chapterTexts[chapter].name;
}

u32 ConstChapterGetData (unsigned chapter) {
    ASSERT(chapter < CHAPTERS);
    return s_chapterTexts[chapter].third;
}

//============================================================================
// World missions
//============================================================================
const ConstIdList * ConstMissionGetWorldMission (unsigned index, u32 * mapId) {
    ASSERT(index < arrsize(s_worldMissions));
    ASSERT(mapId);
    *mapId = s_worldMissions[index].mapId;
    return &s_worldMissions[index].maps;
}
