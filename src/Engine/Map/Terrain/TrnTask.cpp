// TrnTask: the terrain's task manager: five first-in-first-out queues served oldest generation first, kind by kind.
#include "Engine/Map/Terrain/TrnUpdate.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

#include <string.h>

// Tasks carved from one pool block.
#define POOL_BLOCK_TASKS 64

static const char * const s_poolNames[TASKS] = {
    "ITerrain::BuildTask", "ITerrain::PredecimateTask", "ITerrain::DecimateTask", "ITerrain::LightTask",
    "ITerrain::TextureTask",
};

//============================================================================
// Pools
//============================================================================
static TrnTask * PoolAlloc (TrnTaskPool * pool) {
    if (!pool->freeList) {
        // A block: the link to the previous block, then its tasks.
        u8 * block = (u8 *)MEM_ALLOC(sizeof(TrnTask) * (POOL_BLOCK_TASKS + 1));
        *(void **)block = pool->blocks;
        pool->blocks    = block;
        TrnTask * tasks = (TrnTask *)block + 1;
        for (unsigned i = 0; i < POOL_BLOCK_TASKS; ++i) {
            tasks[i].next  = pool->freeList;
            pool->freeList = &tasks[i];
        }
    }
    TrnTask * task = pool->freeList;
    pool->freeList = task->next;
    memset(task, 0, sizeof(*task));
    return task;
}

static void PoolFree (TrnTaskPool * pool, TrnTask * task) {
    task->next     = pool->freeList;
    pool->freeList = task;
}

static void PoolRelease (TrnTaskPool * pool) {
    while (void * block = pool->blocks) {
        pool->blocks = *(void **)block;
        MemFree(block);
    }
    pool->freeList = nullptr;
}

//============================================================================
// The manager
//============================================================================
void TrnTaskManagerInit (TrnTaskMgr * tasks) {
    ASSERT(tasks);
    memset(tasks, 0, sizeof(*tasks));
    for (unsigned k = 0; k < TASKS; ++k)
        tasks->pools[k].name = s_poolNames[k];
    tasks->m_activeTask = TASK_NONE;
}

void TrnTaskManagerFree (TrnTaskMgr * tasks) {
    ASSERT(tasks);
    // The pools own every task, queued or not.
    for (unsigned k = 0; k < TASKS; ++k) {
        PoolRelease(&tasks->pools[k]);
        tasks->queues[k] = TrnTaskQueue{};
    }
    tasks->stamp        = 0;
    tasks->m_activeTask = TASK_NONE;
    tasks->total        = 0;
}

static void QueueAppend (TrnTaskMgr * tasks, unsigned kind, TrnTask * task) {
    TrnTaskQueue * queue = &tasks->queues[kind];
    task->next           = nullptr;
    if (queue->tail)
        queue->tail->next = task;
    else {
        queue->head      = task;
        queue->headStamp = task->stamp;
    }
    queue->tail = task;
    ++queue->count;
    ++tasks->total;
}

void TrnTaskAdd (TrnTaskMgr * tasks, unsigned kind, u32 stamp, const Coord2u & chunk) {
    switch (kind) {
        case TASK_BUILD:
        case TASK_PREDECIMATE:
        case TASK_LIGHT:
        case TASK_TEXTURE:
            break;
        default:
            FATAL("No valid case for switch variable 'taskType'");
    }
    TrnTask * task = PoolAlloc(&tasks->pools[kind]);
    task->stamp    = stamp;
    task->x        = chunk.x;
    task->y        = chunk.y;
    QueueAppend(tasks, kind, task);
}

void TrnTaskAddDecimate (TrnTaskMgr * tasks, u32 stamp) {
    TrnTask * task = PoolAlloc(&tasks->pools[TASK_DECIMATE]);
    task->stamp    = stamp;
    QueueAppend(tasks, TASK_DECIMATE, task);
}

void TrnTaskSelect (TrnTaskMgr * tasks) {
    if (!tasks->total) {
        tasks->stamp = 0;
        return;
    }
    unsigned best      = TASK_NONE;
    u32      bestStamp = 0xFFFFFFFFu;
    for (unsigned k = 0; k < TASKS; ++k) {
        const TrnTaskQueue & queue = tasks->queues[k];
        if (queue.head && queue.headStamp < bestStamp) {
            best      = k;
            bestStamp = queue.headStamp;
        }
    }
    ASSERT_TEXT(best != TASK_NONE, "bestTask != TASK_NONE");
    tasks->m_activeTask = best;
    tasks->stamp        = bestStamp;
}

u32 TrnTaskCurrent (TrnTaskMgr * tasks) {
    if (tasks->total && tasks->m_activeTask == TASK_NONE)
        TrnTaskSelect(tasks);
    return tasks->stamp;
}

void TrnTaskStep (TrnTaskMgr * tasks) {
    ASSERT_TEXT(tasks->m_activeTask < TASKS, "m_activeTask < TASKS");
    do {
        ++tasks->m_activeTask;
        ASSERT_TEXT(tasks->m_activeTask <= TASK_NONE, "m_activeTask <= TASK_NONE");
    } while (tasks->m_activeTask < TASK_NONE && (!tasks->queues[tasks->m_activeTask].head ||
                                                 tasks->queues[tasks->m_activeTask].headStamp != tasks->stamp));
    if (tasks->m_activeTask == TASK_NONE) {
        if (tasks->total)
            TrnTaskSelect(tasks);
        else
            tasks->stamp = 0;
    }
}

// Steps on when the active kind has run out of the current stamp.
static void StepWhenSpent (TrnTaskMgr * tasks, unsigned kind) {
    const TrnTaskQueue & queue = tasks->queues[kind];
    if (kind == tasks->m_activeTask && (!queue.head || queue.headStamp != tasks->stamp))
        TrnTaskStep(tasks);
}

void TrnTaskDone (TrnTaskMgr * tasks, unsigned kind) {
    ASSERT(kind < TASKS);
    TrnTaskQueue * queue = &tasks->queues[kind];
    TrnTask *      task  = queue->head;
    ASSERT_TEXT(task, "task");
    queue->head      = task->next;
    queue->headStamp = queue->head ? queue->head->stamp : 0;
    if (!queue->head)
        queue->tail = nullptr;
    --queue->count;
    PoolFree(&tasks->pools[kind], task);
    --tasks->total;
    StepWhenSpent(tasks, kind);
}

void TrnTaskRemoveChunk (TrnTaskMgr * tasks, unsigned kind, const Coord2u & chunk) {
    ASSERT(kind < TASKS);
    TrnTaskQueue * queue = &tasks->queues[kind];
    TrnTask *      prev  = nullptr;
    for (TrnTask * task = queue->head; task;) {
        TrnTask * next = task->next;
        if (task->x == chunk.x && task->y == chunk.y) {
            if (prev)
                prev->next = next;
            else
                queue->head = next;
            if (queue->tail == task)
                queue->tail = prev;
            --queue->count;
            PoolFree(&tasks->pools[kind], task);
            --tasks->total;
        }
        else
            prev = task;
        task = next;
    }
    queue->headStamp = queue->head ? queue->head->stamp : 0;
    StepWhenSpent(tasks, kind);
}
