// TrnUpdate: the terrain's per-frame update state and its task manager: queues of budgeted chunk work stamped by generation.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"
#include "Engine/Map/Terrain/TrnGeom.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Map/Terrain/TrnStitch.h"

struct HandleRec;
struct TrnChunk;
struct TrnTerrain;
struct TrnTexState;

//============================================================================
// Tasks
//============================================================================
// Task kinds, served in this order within a generation.
enum ETrnTask {
    TASK_BUILD       = 0,   // ITerrain::BuildTask: phase 0 vertices, 1 geoset
    TASK_PREDECIMATE = 1,   // ITerrain::PredecimateTask
    TASK_DECIMATE    = 2,   // ITerrain::DecimateTask: phases 0 .. 2 over the update state's lists
    TASK_LIGHT       = 3,   // ITerrain::LightTask
    TASK_TEXTURE     = 4,   // ITerrain::TextureTask: phases 0 .. 5, step word of the texturing
    TASK_NONE        = 5,
};
#define TASKS 5

// One queued task; the Decimate task has no chunk.
struct TrnTask {
    u32       stamp;
    TrnTask * next;
    u32       x;
    u32       y;
    u32       phase;
    u32       step;         // the texturing's progress word
};

// First in, first out.
struct TrnTaskQueue {
    TrnTask * head;
    TrnTask * tail;
    u32       count;
    u32       headStamp;    // 0 when empty
};

// Tasks of one kind are carved from blocks and recycled through a free list.
struct TrnTaskPool {
    const char * name;
    TrnTask *    freeList;
    void *       blocks;    // each block starts with the pointer to the next
};

struct TrnTaskMgr {
    TrnTaskQueue queues[TASKS];
    TrnTaskPool  pools[TASKS];
    u32          stamp;         // generation being served
    u32          m_activeTask;  // 0 .. TASK_NONE
    unsigned     total;         // queued tasks
};

void TrnTaskManagerInit (TrnTaskMgr * tasks);
void TrnTaskManagerFree (TrnTaskMgr * tasks);
// A task of kind 0, 1, 3 or 4 for the chunk at the queue's tail.
void TrnTaskAdd (TrnTaskMgr * tasks, unsigned kind, u32 stamp, const Coord2u & chunk);
void TrnTaskAddDecimate (TrnTaskMgr * tasks, u32 stamp);
// Chooses the active kind and the stamp: the oldest head, the lower kind on a tie.
void TrnTaskSelect (TrnTaskMgr * tasks);
// The stamp being served, selecting first when tasks wait and no kind is active.
u32  TrnTaskCurrent (TrnTaskMgr * tasks);
// Finishes the head task of the kind.
void TrnTaskDone (TrnTaskMgr * tasks, unsigned kind);
// Moves the active kind on once its queue holds no more of the current stamp.
void TrnTaskStep (TrnTaskMgr * tasks);
// Drops every task of the kind queued for the chunk.
void TrnTaskRemoveChunk (TrnTaskMgr * tasks, unsigned kind, const Coord2u & chunk);
// The head task of a kind, or null.
inline TrnTask * TrnTaskHead (TrnTaskMgr * tasks, unsigned kind) {
    return tasks->queues[kind].head;
}

//============================================================================
// Update state
//============================================================================
#define TRN_UPDATE_HIGH_PENDING 0x1u    // a chunk near the camera waits for high detail
#define TRN_UPDATE_DISABLED     0x2u    // updating switched off
#define TRN_UPDATE_REFRESH      0x4u    // visibility refresh pending
#define TRN_UPDATE_KEEP_BOOST   0x8u    // the next frame keeps the boost
#define TRN_DEFAULT_BUILD_RADIUS 8u     // round(25,000 / 3,072)
#define TRN_MAX_BUILD_RADIUS    12u
#define TRN_PENDING_BUDGET      5000u
// Budget values of the camera boost.
#define TRN_BOOST_IDLE          3u
#define TRN_BOOST_NEAR          10u
#define TRN_BOOST_JUMP          5000u

// Options of TrnUpdateQueueRect and TrnUpdateRequeueRect.
#define TRN_QUEUE_HEIGHTS       1u      // queueing: heights changed; requeueing: rebuild high detail
#define TRN_QUEUE_LIGHT         2u

// Resume positions of the Decimate task in its lists.
enum {
    TRN_LIST_MODELLING     = 0,
    TRN_LIST_SPLITS        = 1,
    TRN_LIST_TRIANGULATION = 2,
};

struct TrnUpdateState {
    u32                   installedStamp;   // stamp of the last install
    Rect2u                builtRect;        // chunks, half-open
    u32                   generation;       // stamp of newly queued tasks
    u32                   boost;            // camera boost budget value
    u32                   budget;           // budget value of TrnSetBudget, 3 until set
    Vec3                  camera;
    i32                   cameraChunk[2];
    i32                   cameraHalf[2];    // 1,536-unit cell under the camera
    u32                   flags;            // TRN_UPDATE_*
    u32                   listPos[3];       // TRN_LIST_*
    TArray<TrnChunkCoord> installList;
    TArray<TrnChunkCoord> modelList;
    TArray<TrnChunkCoord> triList;
    TArray<TrnSendEntry>  splitList;
    TrnGeoWork            work;
    u32                   buildRadius;      // chunks kept around the camera
    bool                  badCameraLogged;
    // The last processing call's allowance and the units it charged, for
    // the tests and the benchmarks.
    i64                   lastAllowance;
    i64                   lastCharged;
};

void TrnUpdateInit (TrnUpdateState * update);
void TrnUpdateFree (TrnUpdateState * update);

// TrnUpdate and TrnGetRenderModels, the map's per-frame calls, are in Terrain.h.
// Queues every chunk of the rectangle for building, one generation.
void TrnUpdateQueueRect (TrnTerrain * terrain, const Rect2u & rect, unsigned options);
// Queues the built chunks of the rectangle again as a new generation.
void TrnUpdateRequeueRect (TrnTerrain * terrain, const Rect2u & rect, unsigned options);
// Dismantles the chunks of the rectangle with their tasks.
void TrnUpdateRemoveRect (TrnTerrain * terrain, const Rect2u & rect);
// Re-classifies the built chunks for the camera and queues what changed.
void TrnUpdateRefresh (TrnTerrain * terrain);

// Runs the head task of the active kind, or one step of it, when *allowance
// covers its cost, and charges it; false when nothing could be done.
bool TrnUpdateDispatch (TrnTerrain * terrain, i64 * allowance);
// Runs tasks under the allowance of a budget value (0: the terrain's own).
void TrnUpdateProcess (TrnTerrain * terrain, u32 value);
// Runs the queued tasks at once with a budget of 5,000 when any are queued.
void TrnUpdateProcessPending (TrnTerrain * terrain);
// Runs tasks until the chunk has been through its first level of detail,
// even while updating is disabled: the queries need it ready.
void TrnUpdateFlushChunk (TrnTerrain * terrain, const Coord2u & chunk, u32 value);
// Appends a built chunk to the install list once.
void TrnUpdateInstallAdd (TrnTerrain * terrain, TrnChunk * chunk);
// Runs the Decimate task at the head of its queue to its end at once.
void TrnUpdateFinishDecimate (TrnTerrain * terrain);

//============================================================================
// The texturing's steps of the Texture and Light tasks; each finds its task
// at the head of the Texture queue, charges *allowance and returns false,
// doing nothing, when it cannot afford its cost.
//============================================================================
bool TrnTexStepShadow (TrnTexState * state, TrnTerrain * terrain, i64 * allowance);
bool TrnTexStepLight (TrnTexState * state, TrnTerrain * terrain, i64 * allowance);
bool TrnTexStepBlendLo (TrnTexState * state, TrnTerrain * terrain, i64 * allowance);
bool TrnTexStepBlendLoMips (TrnTexState * state, TrnTerrain * terrain, i64 * allowance);
bool TrnTexStepFinishHi (TrnTexState * state, TrnTerrain * terrain, i64 * allowance);
bool TrnTexStepFinishLo (TrnTexState * state, TrnTerrain * terrain, i64 * allowance);
