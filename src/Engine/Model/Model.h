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

//============================================================================
// Model textures, effects tables and materials
//============================================================================
// Loads the effects tables at interface start-up: table 1 from the archive
// file (id non-zero), table 2 from the path (non-null); both cleared first.
void ModelTexInitialize (u32 fileId, const wchar_t * path);
// Closes the shared placeholders, the effects tables and the unused material sets.
void ModelTexShutdown ();
// Quality mode 0 or 1; a change frees every unused material set first.
void ModelSetTextureQuality (u32 mode);
u32  ModelGetTextureQuality ();
// flag non-zero: one level more of synchronous texture loading; 0: one less.
void ModelTexNestSyncLoad (int flag);
