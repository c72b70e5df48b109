// MapProgress: load progress: a stack of ranges whose finished steps report their end to the callback.
#include "Engine/Map/Map.h"

#include "Base/Rtl/Assert.h"

// In a file of its own: the layers that report progress (the terrain's
// import and bloat) take this and nothing of the map's chunk drivers.
static void Report (MsProgress * progress) {
    if (!progress->callback)
        return;
    // Float sums of equal shares may pass 1 by a rounding step.
    float value        = progress->current < 0 ? 0 : progress->current > 1.0f ? 1.0f : progress->current;
    progress->reported = value;
    progress->callback(0, progress->userData, value);
}

void MsProgressInit (MsProgress * progress, MapProgressProc callback, void * userData) {
    ASSERT(progress);
    progress->callback = callback;
    progress->userData = userData;
    progress->current  = 0;
    progress->base     = 0;
    progress->reported = 0;
    progress->m_tasks.SetCount(0);
    progress->m_tasks.Add(MsProgressTask{ 0.0f, 1.0f });
}

void MsProgressPush (MsProgress * progress, float cost) {
    ASSERT(progress);
    ASSERT_TEXT(cost <= 1.0f, "cost <= 1.0f");
    ASSERT_TEXT(progress->m_tasks.Count(), "m_tasks.Count()");
    const MsProgressTask & top = progress->m_tasks[progress->m_tasks.Count() - 1];
    float span                 = top.end - top.begin;
    progress->m_tasks.Add(MsProgressTask{ progress->base, progress->base + cost * span });
}

void MsProgressPop (MsProgress * progress) {
    ASSERT(progress);
    ASSERT_TEXT(progress->m_tasks.Count() > 1, "m_tasks.Count() > 1");
    unsigned last      = progress->m_tasks.Count() - 1;
    progress->current  = progress->m_tasks[last].end;
    progress->base     = progress->current;
    progress->m_tasks.SetCount(last);
    Report(progress);
}

void MsProgressSet (MsProgress * progress, float fraction) {
    ASSERT(progress);
    ASSERT(progress->m_tasks.Count());
    const MsProgressTask & top = progress->m_tasks[progress->m_tasks.Count() - 1];
    progress->current          = top.begin + fraction * (top.end - top.begin);
    Report(progress);
}
