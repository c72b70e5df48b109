// MissionCliConfig: the configuration tables the game server sends to the mission client.
#include "Game/Mission/MissionCliInt.h"

#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

#include <string.h>

// Names are kept and compared in the narrow code page, exactly as converted.
static void NarrowName (char (&dest)[MISSION_CONFIG_NAME_CHARS], const wchar_t * name) {
    OsStrToNarrow(dest, name, arrsize(dest));
}

template <class T>
static T * Find (TArray<T> & table, const char * name) {
    for (T & entry : table) {
        if (!strcmp(entry.name, name))
            return &entry;
    }
    return nullptr;
}

// The entry of the name, added when new; null, with an Error, when the table
// is full.
template <class T>
static T * Entry (TArray<T> & table, const char * op, const wchar_t * name) {
    ASSERT(name);
    char narrow[MISSION_CONFIG_NAME_CHARS];
    NarrowName(narrow, name);
    if (T * entry = Find(table, narrow))
        return entry;
    if (table.Count() >= MISSION_CONFIG_ENTRIES) {
        LogPrint(LOG_ERROR, "%s (%s): the table holds its %u names already, the message is dropped", op, narrow,
                 MISSION_CONFIG_ENTRIES);
        return nullptr;
    }
    T * entry = table.PushSlot();
    memset(entry, 0, sizeof(*entry));
    StrCopyA(entry->name, narrow, arrsize(entry->name));
    return entry;
}

static MissionCliConfig * ConfigFor (const char * op) {
    MissionCliContext * context = MissionCliContextFor(op);
    return context ? &context->config : nullptr;
}

void MissionCliOnConfigInt1 (const wchar_t * name, u32 value) {
    MissionCliConfig * config = ConfigFor("MissionCliOnConfigInt1");
    if (MissionConfigInt * entry = config ? Entry(config->ints1, "MissionCliOnConfigInt1", name) : nullptr)
        entry->value = value;
}

void MissionCliOnConfigText (const wchar_t * name, const wchar_t * value) {
    ASSERT(value);
    MissionCliConfig * config = ConfigFor("MissionCliOnConfigText");
    if (MissionConfigText * entry = config ? Entry(config->texts, "MissionCliOnConfigText", name) : nullptr)
        StrCopy(entry->value, value, arrsize(entry->value));
}

void MissionCliOnConfigInt2 (const wchar_t * name, u32 value) {
    MissionCliConfig * config = ConfigFor("MissionCliOnConfigInt2");
    if (MissionConfigInt * entry = config ? Entry(config->ints2, "MissionCliOnConfigInt2", name) : nullptr)
        entry->value = value;
}

u32 MissionCliConfigGetInt (const wchar_t * name, u32 defaultValue) {
    ASSERT(name);
    // Also asked outside every game context (start-up, the feature switches
    // of the log-in screens): the defaults stand there.
    MissionCliContext * context = MissionCliGetContext();
    if (!context)
        return defaultValue;
    char narrow[MISSION_CONFIG_NAME_CHARS];
    NarrowName(narrow, name);
    const MissionConfigInt * entry = Find(context->config.ints2, narrow);
    return entry ? entry->value : defaultValue;
}

bool MissionCliConfigGetValue (const wchar_t * name, u32 defaultValue) {
    return MissionCliConfigGetInt(name, defaultValue) != 0;
}
