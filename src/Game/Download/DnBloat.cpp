// DnBloat: the kinds of downloaded files and their re-expansion into the form the game loads.
#include "Game/Download/DnBloat.h"
#include "Game/Download/DownloadForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Services/Riff.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Map/Map.h"
#include "Engine/Model/Model.h"

#include <string.h>

static DnBloatExpanderForTest s_expanderForTest;

void DnBloatSetExpanderForTest (DnBloatExpanderForTest expander) {
    s_expanderForTest = expander;
}

const char * DnBloatGetForbiddenKind (unsigned bytes, const void * data, unsigned * type) {
    *type = RiffIsValid(data, bytes);
    switch (*type) {
        case 1:
            return "Server map";
        case 4:
        case 6:
        case 7:
            return "Invalid riff type";
        default:
            return nullptr;
    }
}

unsigned DnBloatGetKind (unsigned bytes, const void * data) {
    switch (RiffIsValid(data, bytes)) {
        case RIFF_TYPE_INVALID:
            break;
        case 1:
            return DN_KIND_SERVER_MAP;
        case 2:
            return DN_KIND_MODEL;
        case 3:
            return DN_KIND_MAP;
        case 5:
            return DN_KIND_MODEL_5;
        case 8:
            return DN_KIND_CHUNK_8;
        default:
            // The servers never send these types to clients: no expander
            // exists for them, and storing them would break their readers.
            return DN_KIND_REFUSED;
    }
    if (bytes >= 4 && !memcmp(data, "QTEX", 4))
        return DN_KIND_TEXTURE;
    if (bytes >= 4 && !memcmp(data, "QTTX", 4))
        return DN_KIND_TERRAIN_TEXTURE;
    return DN_KIND_PLAIN;
}

unsigned DnBloatGetKindFlags (unsigned bytes, const void * data) {
    // Maps use the interactive context's map services, and bloating one
    // takes long enough to stall play.
    return DnBloatGetKind(bytes, data) == DN_KIND_MAP ? DN_BLOAT_INTERACTIVE | DN_BLOAT_HEAVY : 0;
}

static int CallExpander (unsigned kind, u32 fileId, unsigned bytes, const void * data, TArray<u8> * newData,
                         void ** slice) {
    switch (kind) {
        case DN_KIND_TEXTURE:
            return s_expanderForTest ? s_expanderForTest(kind, fileId, bytes, data, newData, slice)
                                     : ImgIsQtex(bytes, data, newData, slice);
        // What a file server may send but no client stores fails as a
        // damaged download does: it is asked for again.
        case DN_KIND_SERVER_MAP:
            LogPrint(LOG_ERROR, "Server map: file %#x is refused", fileId);
            return 0;
        case DN_KIND_REFUSED:
            LogPrint(LOG_ERROR, "Invalid riff type: file %#x is refused", fileId);
            return 0;
        case DN_KIND_MAP:
            // The map expander stores what it produces itself.
            return s_expanderForTest ? s_expanderForTest(kind, fileId, bytes, data, nullptr, nullptr)
                                     : MapBloatFile(fileId, bytes, data, nullptr, 0, nullptr);
        case DN_KIND_MODEL:
        case DN_KIND_MODEL_5:
            return s_expanderForTest ? s_expanderForTest(kind, fileId, bytes, data, nullptr, slice)
                                     : ModelFileDecompress(fileId, bytes, data, slice);
        case DN_KIND_TERRAIN_TEXTURE:
            // A terrain texture the writer cannot convert is still stored as
            // received: the terrain reads either form.
            if (s_expanderForTest)
                s_expanderForTest(kind, fileId, bytes, data, newData, nullptr);
            else
                MapBloatTerrainTexture(bytes, data, newData);
            return 1;
        DEFAULT_FATAL(kind);
    }
}

void DnBloatExpand (u32 fileId, unsigned bytes, const void * data, bool * failed, TArray<u8> * newData,
                    void ** slice) {
    ASSERT(failed && newData);
    *failed = false;
    // A sliced expansion keeps what it has produced so far between calls.
    if (!slice || !*slice)
        newData->Clear();
    unsigned kind = DnBloatGetKind(bytes, data);
    if (kind == DN_KIND_PLAIN || kind == DN_KIND_CHUNK_8)
        return;

    int ok = CallExpander(kind, fileId, bytes, data, newData, slice);
    if (slice && *slice)
        return;
    if (!ok) {
        *failed = true;
        return;
    }
    // A map takes long to bloat; the log says which one arrived so.
    if (kind == DN_KIND_MAP)
        LogPrint(LOG_DEBUG, "Map %#x bloated on arrival", fileId);
    // An expansion normally keeps the received bytes as its head; one that
    // does not is kept all the same, but worth knowing about.
    if (newData->Count() && (newData->Count() < bytes || memcmp(newData->Data(), data, bytes) != 0))
        LogPrint(LOG_ERROR, "Bloating mismatch %#x type %u", fileId, kind);
}
