// Model: the model system's start-up flag, its load nesting counters, its shutdown and the expansion of model files.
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

// Expands a downloaded model file (chunk-file form types 2 and 5) from its
// compact stored form and stores the expanded streams under the file id
// itself (stream 0 keeps the received form). With a slice state (slice
// non-null) it may return before finishing, leaving *slice set for the next
// call, and clears it when done. Non-zero when every part expanded.
int ModelFileDecompress (u32 fileId, unsigned bytes, const void * data, void ** slice);
