// ConstInt: the Const module's own declarations: the game data its generated source holds.
#pragma once

#include "Game/Const/Const.h"

// The program's languages, the columns of the embedded texts.
#define CONST_LANGUAGES 11

struct ConstTxtEmb {
    u32          number;                    // = its index
    const char * text[CONST_LANGUAGES];     // each in its language's ANSI code page
};

// From the generated source (ConstGameData.cpp).
extern const ConstTxtEmb      g_constTxtEmb[TEXTEMBS];
extern const u32              g_constSecurityBits[(TEXTSTRS + 31) / 32];
extern const ConstArchivePath g_constTextFiles[CONST_TEXT_FILE_SETS][CONST_TEXT_FILES_PER_SET];
extern const ConstFont        g_constFonts[CONST_FONTS];
extern const ConstHeroClientData g_constHeroClientData[CONST_HEROES];

// From the generated source of the mission tables (ConstMissionData.cpp).
#define CONST_WORLDS_WITH_FILES 7
enum {
    CONST_WORLD_FILES_CHUNK,
    CONST_WORLD_FILES_PARCHMENT,
    CONST_WORLD_FILES_SATELLITE,
    CONST_WORLD_FILE_KINDS,
};
struct ConstPathList {
    u32                      count;
    const ConstArchivePath * paths;
};
struct ConstWorldMapFiles {
    ConstPathList files[CONST_WORLD_FILE_KINDS];
};
struct ConstWorldMission {
    u32         mapId;
    ConstIdList maps;
};
extern const ConstMissionClientData g_constMissionClientData[MISSIONS];
extern const ConstWorldMission      g_constWorldMissions[CONST_WORLD_MISSIONS];
extern const ConstWorldMapFiles     g_constWorldMapFiles[CONST_WORLDS_WITH_FILES];
extern const ConstIdList            g_constManifests[CONST_MANIFESTS];

// Sorts an index of records in place by a key; records of equal keys end in
// the order this particular quicksort leaves them, which the windows show.
typedef u32 (* ConstIndexKeyFunc)(const void * record);
void ConstIndexSort (const void ** items, unsigned count, ConstIndexKeyFunc key);

// Walks the records of one key in a table sorted by key: returns the next
// one's position, or count after the last. *cursor starts at 0 and is the
// walk's state.
typedef u32 (* ConstSortedKeyFunc)(unsigned position);
unsigned ConstSortedEnum (unsigned count, ConstSortedKeyFunc keyAt, u32 key, unsigned * cursor);

// Start-up steps of the tables that need them.
void ConstAttribBuildIndex ();
