// SndSchedule: the script schedule: scripted sounds ordered by the time their scripts are next due.
#include "Engine/Sound/SndForTest.h"
#include "Engine/Sound/SndScriptInt.h"

#include "Base/Rtl/Assert.h"

static TPriQ<CSndScheduled> s_schedule;

HandleRec * CSndScheduled::RoomScriptContext () {
    return m_context;
}

bool SndScheduleAdd (CSndScheduled * sound) {
    ASSERT(sound && sound->m_context);
    ASSERT(!sound->IsLinked());
    // A script that plays itself would multiply within one frame: the
    // schedule refuses a script past its cap as the priority queue refuses
    // a sound past its own.
    if (s_schedule.Count() >= SND_SCHEDULE_MAX)
        return false;
    sound->SetPriority((i32)SndGetNowMs());
    s_schedule.PriQInsert(sound);
    return true;
}

void SndScheduleRemove (CSndScheduled * sound) {
    ASSERT(sound);
    if (sound->IsLinked())
        s_schedule.PriQRemove(sound);
    SndRoomEnvironmentRemove(sound);
}

unsigned SndSoundsScheduledCount () {
    return s_schedule.Count();
}

CSndScheduled * SndScheduleAt (unsigned index) {
    return index < s_schedule.Count() ? (CSndScheduled *)s_schedule.At(index) : nullptr;
}

void SndScriptSchedule () {
    const u32 now = SndGetNowMs();
    while (CSndScheduled * sound = (CSndScheduled *)s_schedule.Head()) {
        if (PriQBefore((i32)now, sound->GetPriority()))
            break;
        const u32 delay = SndScriptRun(sound->m_context);
        if (SndScriptTakeEnvironment(sound->m_context))
            SndRoomEnvironmentAdd(sound);
        if (!delay) {
            SndScheduleRemove(sound);
            sound->ScheduleEnded();
            continue;
        }
        sound->SetPriority((i32)(now + delay));
    }
}
