// MissionProgress: the HUD's progress bars, a fraction the client moves on at the rate the server sets.
#include "Game/Mission/MissionCliInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <math.h>
#include <string.h>

static void FreeBar (MissionProgressBar * bar) {
    MemFree(bar->text);
    MemFree(bar->text2);
    MemFree(bar);
}

void MissionCliProgressClear (MissionCliContext * context) {
    for (MissionProgressBar * bar : context->barList)
        FreeBar(bar);
    context->barList.Clear();
    context->bars.Clear();
}

// An owned copy, or null for an empty text.
static wchar_t * Label (const wchar_t * text) {
    return text[0] ? MissionCliTextDup(text, MISSION_LABEL_CHARS) : nullptr;
}

static MissionProgressBar * Find (MissionCliContext * context, u32 id) {
    return id < context->bars.Count() ? context->bars[id] : nullptr;
}

// The bar the message names; null, with an Error, for an id beyond the bars
// or one no bar has.
static MissionProgressBar * BarFor (const char * op, u32 id) {
    MissionCliContext * context = MissionCliContextFor(op);
    if (!context)
        return nullptr;
    MissionProgressBar * bar = Find(context, id);
    if (!bar)
        LogPrint(LOG_ERROR, "%s (bar %u): no such bar, the message is dropped", op, id);
    return bar;
}

// The HUD draws from the fraction and moves it by the rate: both must be numbers.
static bool Finite (const char * op, u32 id, float rate, float fraction) {
    if (isfinite(rate) && isfinite(fraction))
        return true;
    LogPrint(LOG_ERROR, "%s (bar %u): rate %g, fraction %g, the message is dropped", op, id, rate, fraction);
    return false;
}

bool MissionCliProgressGet (unsigned id, MissionProgressData * data) {
    ASSERT(data);
    memset(data, 0, sizeof(*data));
    MissionCliContext *        context = MissionCliGetContext();
    const MissionProgressBar * bar     = context ? Find(context, id) : nullptr;
    if (!bar)
        return false;
    data->id               = bar->id;
    data->codedContentText = bar->text;
    data->text2            = bar->text2;
    data->value            = bar->value;
    data->rate             = bar->rate;
    data->fraction         = bar->fraction;
    data->a                = bar->a;
    data->b                = bar->b;
    return true;
}

void MissionCliProgressTick (float step) {
    MissionCliContext * context = MissionCliGetContext();
    if (!context)
        return;
    for (MissionProgressBar * bar : context->barList) {
        float fraction = bar->fraction + step * bar->rate;
        bar->fraction  = fraction > 1.0f ? 1.0f : fraction < 0.0f ? 0.0f : fraction;
    }
}

void MissionCliOnProgressCreate (u32 id, const wchar_t * text, const wchar_t * text2, u32 value, float rate,
                                 float fraction, u32 a, u32 b) {
    MissionCliContext * context = MissionCliContextFor("MissionCliOnProgressCreate");
    if (!context)
        return;
    if (id >= MISSION_PROGRESS_BARS || Find(context, id)) {
        LogPrint(LOG_ERROR, "MissionCliOnProgressCreate (bar %u): beyond the %u bars or in use, the message is "
                 "dropped", id, MISSION_PROGRESS_BARS);
        return;
    }
    if (!Finite("MissionCliOnProgressCreate", id, rate, fraction))
        return;
    MissionProgressBar * bar = (MissionProgressBar *)MEM_ALLOCZ(sizeof(MissionProgressBar));
    bar->id                  = id;
    bar->text                = Label(text);
    bar->text2               = Label(text2);
    bar->value               = (i8)value;
    bar->rate                = rate;
    bar->fraction            = fraction;
    bar->a                   = a;
    bar->b                   = b;
    context->bars.SetChunk(64);
    context->bars.GrowZeroed(id + 1);
    context->bars[id] = bar;
    context->barList.Add(bar);
    MissionCliBroadcast(UI_MSG_MISSION_PROGRESS_CREATED, &id);
}

void MissionCliOnProgressRemove (u32 id) {
    MissionProgressBar * bar = BarFor("MissionCliOnProgressRemove", id);
    if (!bar)
        return;
    // Before the bar goes: a window may read it once more.
    MissionCliBroadcast(UI_MSG_MISSION_PROGRESS_REMOVED, &id);
    MissionCliContext * context = MissionCliGetContext();
    context->bars[id]           = nullptr;
    for (unsigned i = 0; i < context->barList.Count(); ++i) {
        if (context->barList[i] == bar) {
            context->barList.DeleteOrdered(i);
            break;
        }
    }
    FreeBar(bar);
}

void MissionCliOnProgressUpdate (u32 id, u32 value, float rate, float fraction, u32 a, u32 b) {
    MissionProgressBar * bar = BarFor("MissionCliOnProgressUpdate", id);
    if (!bar || !Finite("MissionCliOnProgressUpdate", id, rate, fraction))
        return;
    bar->fraction = fraction;
    bar->value    = (i8)value;
    bar->rate     = rate;
    bar->a        = a;
    bar->b        = b;
    MissionCliBroadcast(UI_MSG_MISSION_PROGRESS_CHANGED, &id);
}

void MissionCliOnProgressTexts (u32 id, const wchar_t * text, const wchar_t * text2) {
    MissionProgressBar * bar = BarFor("MissionCliOnProgressTexts", id);
    if (!bar)
        return;
    MemFree(bar->text);
    MemFree(bar->text2);
    bar->text  = Label(text);
    bar->text2 = Label(text2);
    MissionCliBroadcast(UI_MSG_MISSION_PROGRESS_CHANGED, &id);
}
