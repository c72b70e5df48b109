// TrnUpdate: the terrain's per-frame update state and its task manager, as far as the terrain object reaches them.
#pragma once

#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

struct TrnTerrain;

// LEAST STAND-IN: the task scheduler and the per-frame update replace these
// records and TrnUpdateLeast.cpp: no task is ever queued yet, and the built
// rectangle stays empty until the camera is followed.
struct TrnTaskMgr {
    unsigned total;             // queued tasks
};

struct TrnUpdateState {
    u32    generation;          // stamp of newly queued tasks
    u32    buildRadius;         // chunks kept around the camera
    Rect2u builtRect;           // chunk rectangle, half-open
    u32    flags;               // TRN_UPDATE_*
    u32    budget;              // 0..2, 3 until set
};

#define TRN_UPDATE_DISABLED     0x2u    // updating switched off
#define TRN_UPDATE_REFRESH      0x4u    // visibility refresh pending
#define TRN_DEFAULT_BUILD_RADIUS 8u     // round(25,000 / 3,072)
#define TRN_PENDING_BUDGET      5000u

void TrnTaskManagerInit (TrnTaskMgr * tasks);
void TrnTaskManagerFree (TrnTaskMgr * tasks);
void TrnUpdateInit (TrnUpdateState * update);
void TrnUpdateFree (TrnUpdateState * update);
// Queues every chunk of the rectangle for building, one generation.
void TrnUpdateQueueRect (TrnTerrain * terrain, const Rect2u & rect, unsigned options);
// Runs the queued tasks at once with a budget of 5,000 when any are queued.
void TrnUpdateProcessPending (TrnTerrain * terrain);
// Finishes the chunk's pending work of the kinds in value before a query
// reads its mesh (3: its level-of-detail work).
void TrnUpdateFlushChunk (TrnTerrain * terrain, const Coord2u & chunk, u32 value);
