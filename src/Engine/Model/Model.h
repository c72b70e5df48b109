// Model: the model system's start-up flag, its load nesting counters and its shutdown.
#pragma once

#include "Base/Rtl/Types.h"

// delta +1 or -1. While the sync-load counter is above 0, pending loads finish at once.
void ModelNestCounter (int delta);
void ModelNestSyncLoad (int delta);
int  ModelGetNestCounter ();
int  ModelGetNestSyncLoad ();

void ModelSetStartFlag (u32 value);
u32  ModelGetStartFlag ();

// Finishes pending loads and releases every model.
void ModelShutdown ();
