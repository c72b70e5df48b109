// DnBloat: the kinds of downloaded files and their re-expansion into the form the game loads.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

enum {
    DN_KIND_PLAIN           = 0,  // stored as received
    DN_KIND_TEXTURE         = 1,  // "QTEX"
    DN_KIND_SERVER_MAP      = 2,  // chunk file of form type 1: never sent to clients
    DN_KIND_MAP             = 3,  // chunk file of form type 3
    DN_KIND_MODEL           = 4,  // chunk file of form type 2
    DN_KIND_MODEL_5         = 5,  // chunk file of form type 5
    DN_KIND_TERRAIN_TEXTURE = 6,  // "QTTX"
    DN_KIND_CHUNK_8         = 7,  // chunk file of form type 8
    DN_KIND_REFUSED         = 8,  // chunk file of form type 4, 6 or 7: no expander takes it
};

// Kind flags.
enum {
    DN_BLOAT_INTERACTIVE = 0x1,  // expanded only in the interactive context
    DN_BLOAT_HEAVY       = 0x2,  // may be held back during play
};

// A download no client may store: a server-side map (chunk file of type 1)
// or a chunk file of a type no download may carry (4, 6, 7). What it is
// ("Server map", "Invalid riff type") with its type in *type, or null. The
// archive writer refuses such a file as a damaged one before it sorts it.
const char * DnBloatGetForbiddenKind (unsigned bytes, const void * data, unsigned * type);
// The kind of any file; the expansion of the two forbidden kinds fails.
unsigned DnBloatGetKind (unsigned bytes, const void * data);
unsigned DnBloatGetKindFlags (unsigned bytes, const void * data);

// Expands the file into newData (left empty when the kind produces nothing
// for the caller). With a slice state (slice non-null) the expansion may
// return unfinished, leaving *slice set for the next call.
void DnBloatExpand (u32 fileId, unsigned bytes, const void * data, bool * failed, TArray<u8> * newData,
                    void ** slice);
// Hands the file client these procedures as its expander (start-up does).
void DnBloatRegister ();
