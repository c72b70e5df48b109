// AgentTimer: each world's clock and its binary heap of timed entries, advanced in one call that fires what falls due in order.
#include "Engine/Agent/AgentInt.h"

#include "Base/Rtl/Assert.h"

// Due times compare by signed difference so that the clock may wrap; equal
// times go by the order key, so one advance fires them in a fixed order.
static bool Before (const AgTimer * a, const AgTimer * b) {
    int delta = (int)(a->due - b->due);
    if (delta)
        return delta < 0;
    return a->orderKey < b->orderKey;
}

static void Place (AgTimerQueue * queue, unsigned index, AgTimer * timer) {
    queue->heap[index] = timer;
    timer->heapIndex   = index;
}

static void SiftUp (AgTimerQueue * queue, unsigned index) {
    AgTimer * timer = queue->heap[index];
    while (index) {
        unsigned  parentIndex = (index - 1) / 2;
        AgTimer * parent      = queue->heap[parentIndex];
        if (!Before(timer, parent))
            break;
        Place(queue, index, parent);
        index = parentIndex;
    }
    Place(queue, index, timer);
}

static void SiftDown (AgTimerQueue * queue, unsigned index) {
    unsigned  count = queue->heap.Count();
    AgTimer * timer = queue->heap[index];
    for (;;) {
        unsigned child = index * 2 + 1;
        if (child >= count)
            break;
        if (child + 1 < count && Before(queue->heap[child + 1], queue->heap[child]))
            ++child;
        if (!Before(queue->heap[child], timer))
            break;
        Place(queue, index, queue->heap[child]);
        index = child;
    }
    Place(queue, index, timer);
}

void AgTimerQueueInit (AgTimerQueue * queue) {
    queue->m_advancing       = false;
    queue->m_errorRepsAtTime = false;
    queue->heap.Clear();
    queue->m_time = 0;
}

void AgTimerQueueFree (AgTimerQueue * queue) {
    for (AgTimer * timer : queue->heap) {
        timer->queue     = nullptr;
        timer->heapIndex = 0;
    }
    queue->heap.SetCountExact(0);
}

void AgTimerInsert (AgTimerQueue * queue, AgTimer * timer) {
    ASSERT_TEXT(!AgTimerIsLinked(timer), "!priority->IsLinked()");
    unsigned index = queue->heap.Add(timer);
    timer->queue   = queue;
    SiftUp(queue, index);
    ASSERT_TEXT((int)(timer->due - queue->m_time) >= 0, "(int)(timer->GetTargetMs() - m_time) >= 0");
    ASSERT_TEXT(!queue->m_errorRepsAtTime || ((int)(timer->due - queue->m_time) > 0),
                "!m_errorRepsAtTime || ((int)(timer->GetTargetMs() - m_time) > 0)");
}

void AgTimerQueueRemove (AgTimerQueue * queue, u32 heapIndex) {
    ASSERT_TEXT(heapIndex < queue->heap.Count(), "index < m_count");
    AgTimer * removed = queue->heap[heapIndex];
    AgTimer * last    = queue->heap.Pop();
    if (heapIndex < queue->heap.Count()) {
        Place(queue, heapIndex, last);
        if (heapIndex && Before(last, queue->heap[(heapIndex - 1) / 2]))
            SiftUp(queue, heapIndex);
        else
            SiftDown(queue, heapIndex);
    }
    removed->queue     = nullptr;
    removed->heapIndex = 0;
}

void AgTimerDestroy (AgTimer * timer) {
    if (AgTimerIsLinked(timer))
        AgTimerQueueRemove(timer->queue, timer->heapIndex);
}

void AgTimerQueueSchedule (AgTimerQueue * queue, AgTimer * timer, u32 due) {
    // A linked entry goes back into the queue it is in.
    if (AgTimerIsLinked(timer)) {
        queue = timer->queue;
        AgTimerQueueRemove(queue, timer->heapIndex);
    }
    timer->due = due;
    AgTimerInsert(queue, timer);
}

void AgTimerSetTime (AgTimerQueue * queue, u32 t) {
    u32 step = t - queue->m_time;
    // Every entry moves by the same step, so the heap's order stands.
    for (AgTimer * timer : queue->heap)
        timer->due += step;
    queue->m_time = t;
}

int AgTimerAdvance (AgTimerQueue * queue, u32 elapsedMs) {
    ASSERT_TEXT((int)elapsedMs >= 0, "(int)elapsedMs >= 0");
    ASSERT_TEXT(!queue->m_advancing, "!m_advancing");
    queue->m_advancing = true;

    u32      remaining  = elapsedMs;
    unsigned repsAtTime = 0;
    for (;;) {
        AgNotifyDispatch();
        if (!queue->heap.Count())
            break;
        AgTimer * head = queue->heap[0];
        ASSERT_TEXT(AgTimerIsLinked(head), "head->IsLinked()");
        u32 delay = head->due - queue->m_time;
        if (!delay) {
            ++repsAtTime;
            queue->m_errorRepsAtTime = repsAtTime >= AGTIMER_REPS_ERROR;
            ASSERT_TEXT(repsAtTime < AGTIMER_REPS_MAX, "repsAtTime < 0x1000");
            head->onTimer(head);
            continue;
        }
        ASSERT_TEXT((int)delay >= 0, "(int)delay >= 0");
        if (delay > remaining)
            break;
        queue->m_time += delay;
        remaining -= delay;
        repsAtTime = 0;
        head->onTimer(head);
    }
    if (remaining) {
        queue->m_time += remaining;
        queue->m_errorRepsAtTime = false;
    }

    int result = -1;
    if (queue->heap.Count()) {
        u32 delay = queue->heap[0]->due - queue->m_time;
        ASSERT_TEXT(delay, "delay");
        result = (int)delay;
    }
    queue->m_advancing = false;
    return result;
}
