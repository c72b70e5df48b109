// ConstManifest: the built-in lists of archive files the download fetches as a group.
#include "Game/Const/ConstInt.h"

#include "Base/Rtl/Assert.h"

const u32 * ConstManifestGet (unsigned manifest, unsigned * count) {
    ASSERT(count);
    switch (manifest) {
        case CONST_MANIFEST_STARTUP:
        case CONST_MANIFEST_PREFETCH:
        case CONST_MANIFEST_EXTRA:
            *count = g_constManifests[manifest].count;
            return g_constManifests[manifest].ids;
        DEFAULT_FATAL(manifest);
    }
    return nullptr;
}
