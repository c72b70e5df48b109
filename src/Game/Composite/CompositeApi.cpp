// CompositeApi: the composite data file's load from the archive, the controlled player's composite, the per-frame rebuild and the item pictures of the interface.
#include "Game/Composite/CompositeInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Model/Model.h"
#include "Game/Const/ConstColor.h"
#include "Game/Item/ItemCli.h"

// Item pictures are drawn whole and tinted in place: modifiable, no mip levels, full detail.
#define COMPOSITE_UI_TEXTURE_FLAGS (GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_NO_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL)
// The side of a tinted item picture.
#define COMPOSITE_UI_TEXTURE_SIDE  64

// The composite of the character the player controls; the module holds a
// handle of its own on it.
static HCompositePlayer s_controlledPlayer;

//============================================================================
// The data file
//============================================================================
bool CompositeLoadData () {
    static const char kOp[] = "CompositeLoadData";
    CompositeDataFree();
    unsigned error = 0;
    HFile    file  = FileOpenId(COMPOSITE_FILE_ID, FILE_OPEN_READ, &error);
    if (!file) {
        LogPrint(LOG_ERROR, "%s: Failed to open composite data file (archive file %u, error %u)", kOp,
                 COMPOSITE_FILE_ID, error);
        return false;
    }
    unsigned     bytes  = 0;
    const void * data   = FileRead(file, &bytes);
    const bool   loaded = data && CompositeDataLoad(data, bytes, kOp);
    if (data)
        FileReadRelease(file, data);
    HandleClose(file);
    if (loaded)
        return true;

    // Gone from the archive, and the removal written now: the next start
    // fetches the file again instead of failing on the same bytes.
    FileArchiveRemove(nullptr, COMPOSITE_FILE_ID);
    FileArchiveSetFlushMode(nullptr, 1);
    LogPrint(LOG_ERROR, "%s: Failed to parse composite data file (corrupt), %u bytes", kOp, bytes);
    return false;
}

//============================================================================
// The controlled player's composite
//============================================================================
static void CheckPlayerHandle (HCompositePlayer composite) {
    ASSERT_TEXT(HandleGetObject(composite, COMPOSITE_HANDLE_KEY), "ptr");
    ASSERT_TEXT(!StrCmpA(composite->typeName, COMPOSITE_HANDLE_TYPE_PLAYER), "ptr");
}

u32 CompositeGetControlledGeometry (u32 compositeId) {
    if (!s_controlledPlayer)
        return 0;
    // LEAST STAND-IN: the player composite chooses the geometry its race and
    // sex wear; until it exists no composite has any.
    (void)compositeId;
    return 0;
}

void CompositeSetControlled (HCompositePlayer composite) {
    // The new one is held before the old one goes: they may be one composite.
    HCompositePlayer previous = s_controlledPlayer;
    s_controlledPlayer        = nullptr;
    if (composite) {
        CheckPlayerHandle(composite);
        s_controlledPlayer = HandleDuplicate(composite);
    }
    HandleCloseSafe(previous);
}

void CompositePollPending () {
    // LEAST STAND-IN: composites queue their rebuilds here once they exist;
    // until then there is nothing to rebuild.
}

void CompositeReleaseAll () {
    // LEAST STAND-IN: the composite texture caches join here with the composites.
    s_controlledPlayer = HandleCloseSafe(s_controlledPlayer);
}

//============================================================================
// Item pictures
//============================================================================
static HGrTexture WhitePicture () {
    static const u32 s_white = 0xFFFFFFFF;
    return GrBuildSolidColorTexture(&s_white);
}

static HGrTexture ArchiveTexture (u32 fileId) {
    wchar_t path[3];
    MakeArchiveFilePath(fileId, path);
    return GrTextureCreateFromFile(path, COMPOSITE_UI_TEXTURE_FLAGS);
}

// The picture tinted under its mask, over the untinted picture, as a new texture.
static HGrTexture Tint (HGrTexture texture, HGrTexture mask, const ConstColorRecord & color) {
    HGrTexture tinted = GrTextureDuplicate(texture);
    GrTextureAdjust(tinted, color.c0, color.c1, color.c2, color.c3, color.c4);
    GrTextureCopy(tinted, { 0, 0 }, mask, GR_BLT_PRESERVE_DEST_RGB);
    HGrTexture out = GrTextureCreateEmpty(GR_FORMAT_DXT3, { COMPOSITE_UI_TEXTURE_SIDE, COMPOSITE_UI_TEXTURE_SIDE }, 0,
                                          COMPOSITE_UI_TEXTURE_FLAGS);
    GrTextureCopy(out, { 0, 0 }, texture, 0);
    GrTextureCopy(out, { 0, 0 }, tinted, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA);
    HandleClose(tinted);
    return out;
}

HGrTexture LoadUiTexture (u32 id, u32 itemFlags, u32 color, u8 dye) {
    const u32 given = id;
    if (itemFlags & ITEM_FLAG_COMPOSITE)
        id = CompositeGetControlledGeometry(id);
    if (!id) {
        LogPrint(LOG_ERROR, "LoadUiTexture(): Composite %u does not have geometry.", given);
        return WhitePicture();
    }
    // File ids come with the server's item data.
    wchar_t path[3];
    if ((id & COMPOSITE_FILE_ID_RESERVED_BIT) || !MakeArchiveFilePath(id, path)) {
        LogPrint(LOG_ERROR, "LoadUiTexture(): file %#x is no archive file.", id);
        return WhitePicture();
    }
    HGrTexture texture = nullptr;
    HGrTexture mask    = nullptr;
    LoadUiTextureWorker(path, COMPOSITE_UI_TEXTURE_FLAGS, COMPOSITE_UI_TEXTURE_FLAGS, &texture, &mask);
    if (!texture && mask) {
        // A downloaded model file can carry a mask alone: it masks nothing.
        LogPrint(LOG_ERROR, "LoadUiTexture(): Model (fileId = 0x%x) has a ui mask without its texture.", id);
        mask = HandleCloseSafe(mask);
    }
    if (!texture) {
        texture = ArchiveTexture(COMPOSITE_FILE_UI_FALLBACK);
        mask    = ArchiveTexture(COMPOSITE_FILE_UI_FALLBACK_MASK);
        LogPrint(LOG_ERROR, "LoadUiTexture(): Model (fileId = 0x%x) missing ui texture.", id);
    }
    if (!mask)
        return texture;
    // The colour word and dye byte come with the item from the server: a
    // word that is no colour leaves the picture untinted (logged).
    ConstColorRecord record;
    if (!ConstColorIsDefault(color, itemFlags) && ConstColorUnpackChecked(color, itemFlags, dye, &record)) {
        HGrTexture tinted = Tint(texture, mask, record);
        HandleClose(texture);
        texture = tinted;
    }
    HandleClose(mask);
    return texture;
}

HGrTexture LoadUiTextureForItem (u32 itemId) {
    ASSERT_TEXT(itemId, "itemId");
    const ItemData * data = ItemCliGetData(itemId);
    ASSERT(data);
    return LoadUiTexture(data->fileId, data->flags, data->attrWord, data->attrByte);
}

HGrTexture LoadUiTextureByFlags (u32 fileId, u32 itemFlags) {
    ASSERT_TEXT(fileId || !(itemFlags & ITEM_FLAG_COMPOSITE), "fileId || !(itemFlags & ITEM_FLAG_COMPOSITE)");
    return LoadUiTexture(fileId, itemFlags | COMPOSITE_ITEM_FLAG_DYE, 0, 0);
}

HGrTexture LoadUiTextureColored (u32 fileId, u32 itemFlags, u32 color, u8 dye) {
    ASSERT_TEXT(fileId || !(itemFlags & ITEM_FLAG_COMPOSITE), "fileId || !(itemFlags & ITEM_FLAG_COMPOSITE)");
    return LoadUiTexture(fileId, itemFlags | COMPOSITE_ITEM_FLAG_DYE, color, dye);
}

HGrTexture LoadUiTextureFileId (u32 fileId) {
    ASSERT_TEXT(fileId, "fileId");
    return LoadUiTexture(fileId, COMPOSITE_ITEM_FLAG_DYE, 0, 0);
}
