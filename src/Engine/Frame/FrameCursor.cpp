// FrameCursor: the mouse cursor's picture, which follows the frame under the mouse, given to the device as a
// hardware cursor or drawn over the interface; its counted visibility; and the drag frame that follows the mouse.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <math.h>
#include <new>

#define CURSOR_SIZE             32      // the device takes no other
#define CURSOR_TEXTURE_FLAGS    68
#define CURSOR_TEX_OP           7
#define CURSOR_SORT_ORDER       11
#define CURSOR_LAYER_FLAGS      0
#define ADAPTER_HW_CURSOR       0x40

struct ArtFile;

// One picture and where it meets the mouse. The texture is the record's own and is filled by copying, so that
// whoever gave the picture may change or close theirs.
struct FrameCursorArt {
    Coord2u     hotSpot;
    HGrMaterial material;       // the software cursor's, built on first use
    HGrTexture  texture;
    u32         dirty;          // the device must be given the picture again
    u32         defaultLook;    // the gamepad cursor shows its own default instead
    ArtFile *   pending;        // a file still being read: the default picture shows until it is there
};

// An art file's texture, kept while the module lives; the file is named in the log once when it fails.
struct ArtFile {
    wchar_t *  name;
    HGrTexture texture;
    bool       reported;
    THashLink  link;
};

namespace {
struct ArtFiles {
    THashBase table;
    ArtFiles () : table(offsetof(ArtFile, link)) { table.HashSetSlotCount(8); }
};
} // namespace

static ArtFiles & Files () {
    static ArtFiles s_files;
    return s_files;
}

static FrameCursorArt   s_sysArt[FRAME_CURSORS];
static HGrTexture       s_defaultPicture;
static u32              s_sysCursor;
static FrameCursorArt * s_activeArt;
static Frame *          s_activePart;   // the part whose art (or the arrow for none) is on show; null: a system cursor
static HGrModel         s_swCursorModel;
static bool             s_swCursorPlaced;   // the root existed to place it
static i32              s_showCount;
static Vec2             s_mouse;
static FrameId          s_dragFrame;
static Vec2             s_dragGrab;
static u32              s_cursorCount;

static bool Shown () {
    return s_showCount >= 0;
}

//============================================================================
// Art files
//============================================================================
static ArtFile * FileGet (const wchar_t * filename) {
    u32       hash = StrHashI(filename);
    ArtFile * file = (ArtFile *)Files().table.FindIf(
        hash, [filename] (void * node) { return !StrCmpI(((ArtFile *)node)->name, filename); });
    if (!file) {
        HGrTexture texture = GrTextureCreateFromFile(filename, CURSOR_TEXTURE_FLAGS);
        ASSERT_TEXT(texture, "texture");
        file           = new (MEM_ALLOC(sizeof(ArtFile))) ArtFile;
        file->name     = StrDup(filename);
        file->texture  = texture;
        file->reported = false;
        Files().table.HashAdd(file, hash);
    }
    return file;
}

static void FilesFlush () {
    while (ArtFile * file = (ArtFile *)Files().table.Head()) {
        Files().table.HashRemove(file);
        HandleClose(file->texture);
        MemFree(file->name);
        file->~ArtFile();
        MemFree(file);
    }
}

// Downloaded art may be missing, broken or of another size; the core then draws a clear placeholder, which
// would hide the pointer.
static void FileReport (ArtFile * file) {
    if (file->reported)
        return;
    file->reported    = true;
    wchar_t * display = FileDisplayName(file->name);
    LogPrintW(LOG_ERROR, L"Frame: cursor art '%s' cannot be loaded; the default picture shows", display);
    MemFree(display);
}

//============================================================================
// Pictures
//============================================================================
static void TakePicture (FrameCursorArt * art, HGrTexture source) {
    if (!art->texture)
        art->texture = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u { CURSOR_SIZE, CURSOR_SIZE }, 0,
                                            CURSOR_TEXTURE_FLAGS);
    GrTextureCopy(art->texture, Coord2u { 0, 0 }, source, 0);
    ASSERT_TEXT(art->texture, "m_texture");
    art->dirty = 1;
}

// The file's picture when it is there; until then, or for good when it failed, the default one. A cursor
// picture is small: a read under way is waited for rather than shown late.
static void TakeFile (FrameCursorArt * art, ArtFile * file) {
    art->pending = nullptr;
    switch (GrTextureGetPictureState(file->texture, true)) {
        case GR_TEXTURE_PICTURE_READY:
            TakePicture(art, file->texture);
            return;
        case GR_TEXTURE_PICTURE_FAILED:
            FileReport(file);
            break;
        default:
            art->pending = file;
            break;
    }
    TakePicture(art, s_defaultPicture);
}

// True when a file the art waited for has come (or failed) and the picture changed.
static bool Resolve (FrameCursorArt * art) {
    if (!art || !art->pending || GrTextureGetPictureState(art->pending->texture, true) == GR_TEXTURE_PICTURE_PENDING)
        return false;
    TakeFile(art, art->pending);
    return true;
}

static void CopyArt (FrameCursorArt * art, const FrameCursorArt & from) {
    TakePicture(art, from.texture);
    art->pending = from.pending;
    art->hotSpot = from.hotSpot;
}

static void ArtRelease (FrameCursorArt * art) {
    if (art->material)
        HandleClose(art->material);
    if (art->texture)
        HandleClose(art->texture);
    *art = FrameCursorArt {};
}

//============================================================================
// The software cursor: a 32-pixel quad drawn after the interface
//============================================================================
static u32 HotSpotPixel (u32 value) {
    return value < CURSOR_SIZE ? value : CURSOR_SIZE - 1;
}

static void EnsureMaterial (FrameCursorArt * art) {
    if (art->material)
        return;
    const i32 texOp      = CURSOR_TEX_OP;
    const u32 layerFlags = CURSOR_LAYER_FLAGS;
    art->material = GrMaterialCreate(1, &art->texture, &texOp, &layerFlags, nullptr, nullptr, FRAME_MATERIAL_FLAGS,
                                     CURSOR_SORT_ORDER);
    ASSERT_TEXT(art->material, "m_material");
}

static void ModelApply (FrameCursorArt * art) {
    EnsureMaterial(art);
    GrModelSetMaterial(s_swCursorModel, art->material);
    // The hot spot pixel's centre meets the mouse.
    float size = CURSOR_SIZE * FrameGetPixelSize();
    float hx = (float)HotSpotPixel(art->hotSpot.x), hy = (float)HotSpotPixel(art->hotSpot.y);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, Vec3 { -(hx / CURSOR_SIZE + 1.0f / 64) * size,
                                                    -(size * (1 - hy / CURSOR_SIZE - 1.0f / 64)), 0 });
    GrModelSetWorldTransform(s_swCursorModel, 0);
    GrTransformSetIdentity(GR_TRANSFORM_WORLD);
}

// The root's clip transform moved to the mouse.
static void ModelPlace () {
    Frame * root = FrameGetRoot();
    if (!s_swCursorModel || !root)
        return;
    float width, height;
    FrameGetRootSize(&width, &height);
    FrameRectSetClipTransform(root);
    GrTransformTranslate(GR_TRANSFORM_PROJECTION, Vec3 { s_mouse.x * width, s_mouse.y * height, 0 });
    GrModelSetCurrentTransforms(s_swCursorModel);
    s_swCursorPlaced = true;
}

// From the arrow, sized to the current pixel.
static void ModelBuild () {
    if (s_swCursorModel)
        HandleClose(s_swCursorModel);
    float            size  = CURSOR_SIZE * FrameGetPixelSize();
    FrameCursorArt & arrow = s_sysArt[0];
    EnsureMaterial(&arrow);
    s_swCursorModel  = FrameModelCreateQuad(FrameRectF { 0, 0, size, size }, FrameUv { 0, 0 }, FrameUv { 1, 1 },
                                            arrow.material);
    s_swCursorPlaced = false;
    ModelApply(&arrow);
}

//============================================================================
// The art on show
//============================================================================
static void Refresh (FrameCursorArt * art) {
    ASSERT(art == s_activeArt);
    if (s_swCursorModel)
        ModelApply(art);
    else
        art->dirty = 1;
    FrameGamepadCursorSetOverlay(art->defaultLook ? nullptr : art->texture);
}

static void Activate (FrameCursorArt * art) {
    if (art == s_activeArt)
        return;
    s_activeArt = art;
    Resolve(art);
    Refresh(art);
}

HGrTexture FrameCursorGetOverlayTexture () {
    return s_activeArt && !s_activeArt->defaultLook ? s_activeArt->texture : nullptr;
}

void FrameCursorSetActivePart (Frame * frame) {
    if (!s_cursorCount)
        return;
    s_activePart = frame;
    if (frame)
        Activate(frame->cursor.m_art ? frame->cursor.m_art : &s_sysArt[0]);
    else
        Activate(&s_sysArt[s_sysCursor]);
}

void FrameCursorSelectSystem (u32 cursor) {
    ASSERT_TEXT(cursor < arrsize(s_sysArt), "cursor < arrsize(s_sysArt)");
    s_sysCursor = cursor;
    if (!s_activePart && s_cursorCount)
        Activate(&s_sysArt[cursor]);
}

//============================================================================
// The part
//============================================================================
static void ModuleStart () {
    s_defaultPicture = FrameCursorCreateDefaultPicture();
    for (FrameCursorArt & art : s_sysArt) {
        art             = FrameCursorArt {};
        art.texture     = GrTextureDuplicate(s_defaultPicture);
        art.dirty       = 1;
        art.defaultLook = 1;
    }
    s_sysCursor  = 0;
    s_activeArt  = nullptr;
    s_activePart = nullptr;
    u32 flags    = 0;
    GrGetAdapterInfo(GrDeviceGetInterface(nullptr), 0, 0, nullptr, &flags, nullptr);
    if (!(flags & ADAPTER_HW_CURSOR)) {
        ModelBuild();
        ModelPlace();
    }
    Activate(&s_sysArt[s_sysCursor]);
}

static void ModuleEnd () {
    if (s_swCursorModel) {
        HandleClose(s_swCursorModel);
        s_swCursorModel  = nullptr;
        s_swCursorPlaced = false;
    }
    for (FrameCursorArt & art : s_sysArt)
        ArtRelease(&art);
    HandleClose(s_defaultPicture);
    s_defaultPicture = nullptr;
    FilesFlush();
    s_activeArt  = nullptr;
    s_activePart = nullptr;
    s_sysCursor  = 0;
    s_showCount  = 0;
    s_mouse      = Vec2 {};
    s_dragFrame  = 0;
}

void FrameCursorBuild (Frame * frame) {
    frame->cursor.m_art = nullptr;
    if (!s_cursorCount++)
        ModuleStart();
}

static void FreeArt (Frame * frame) {
    FrameCursorArt * art = frame->cursor.m_art;
    if (!art)
        return;
    frame->cursor.m_art = nullptr;
    if (s_activeArt == art) {
        s_activeArt = nullptr;
        Activate(s_activePart == frame ? &s_sysArt[0] : &s_sysArt[s_sysCursor]);
    }
    ArtRelease(art);
    MemFree(art);
}

void FrameCursorTeardown (Frame * frame) {
    ASSERT_TEXT(s_cursorCount, "s_cursorCount");
    if (s_activePart == frame)
        FrameCursorSetActivePart(nullptr);
    if (s_dragFrame == frame->msg.m_id)
        s_dragFrame = 0;
    FreeArt(frame);
    if (!--s_cursorCount)
        ModuleEnd();
}

// The record is made on the first cursor call for the frame.
static FrameCursorArt * PartArt (Frame * frame) {
    if (!frame->cursor.m_art)
        frame->cursor.m_art = new (MEM_ALLOCZ(sizeof(FrameCursorArt))) FrameCursorArt {};
    return frame->cursor.m_art;
}

// A frame's art changed: it goes on show when the frame's part is the active one.
static void PartArtChanged (Frame * frame, bool hadArt) {
    if (s_activePart != frame)
        return;
    if (!hadArt)
        Activate(frame->cursor.m_art);
    else if (s_activeArt == frame->cursor.m_art)
        Refresh(s_activeArt);
}

//============================================================================
// Public faces
//============================================================================
void FrameSetCursorTexture (FrameId frameId, HGrTexture texture) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(texture, "texture");
    Frame * frame  = FrameLookup(frameId);
    bool    hadArt = frame->cursor.m_art != nullptr;
    FrameCursorArt * art = PartArt(frame);
    art->pending         = nullptr;
    TakePicture(art, texture);
    PartArtChanged(frame, hadArt);
}

void FrameSetCursorArt (FrameId frameId, const wchar_t * filename) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(filename, "filename");
    Frame * frame  = FrameLookup(frameId);
    bool    hadArt = frame->cursor.m_art != nullptr;
    TakeFile(PartArt(frame), FileGet(filename));
    PartArtChanged(frame, hadArt);
}

void FrameSetCursorArtEx (FrameId frameId, const wchar_t * filename, const Coord2u & hotSpot) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(filename, "filename");
    Frame *          frame = FrameLookup(frameId);
    FrameCursorArt * art   = PartArt(frame);
    TakeFile(art, FileGet(filename));
    art->hotSpot = hotSpot;
    if (s_activeArt == art)
        Refresh(art);
    s_activePart = frame;
    Activate(art);
}

void FrameSetCursor (FrameId frameId, u32 cursor) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(cursor < FRAME_CURSORS, "cursor < FRAME_CURSORS");
    ASSERT_TEXT(cursor < arrsize(s_sysArt), "cursor < arrsize(s_sysArt)");
    Frame *          frame  = FrameLookup(frameId);
    bool             hadArt = frame->cursor.m_art != nullptr;
    FrameCursorArt * art    = PartArt(frame);
    CopyArt(art, s_sysArt[cursor]);
    art->defaultLook = cursor == 0;
    PartArtChanged(frame, hadArt);
}

void FrameSetSystemCursor (u32 cursor, const wchar_t * filename, const Coord2u & hotSpot) {
    ASSERT_TEXT(cursor < FRAME_CURSORS, "cursor < FRAME_CURSORS");
    ASSERT_TEXT(cursor < arrsize(s_sysArt), "cursor < arrsize(s_sysArt)");
    ASSERT_TEXT(filename, "filename");
    ASSERT(s_cursorCount);
    FrameCursorArt * art = &s_sysArt[cursor];
    TakeFile(art, FileGet(filename));
    art->hotSpot = hotSpot;
    if (s_activeArt == art)
        Refresh(art);
}

void FrameClearCursor (FrameId frameId) {
    ASSERT_TEXT(frameId, "frameId");
    FreeArt(FrameLookup(frameId));
}

//============================================================================
// Visibility
//============================================================================
void FrameCursorShow (bool show) {
    bool before = Shown();
    s_showCount += show ? 1 : -1;
    if (Shown() == before)
        return;
    if (!s_swCursorModel) {
        if (!show) {
            const Coord2u none = { 0, 0 };
            GrDeviceSetCursor(nullptr, nullptr, &none);
        }
        else if (s_activeArt)
            s_activeArt->dirty = 1;
    }
    FrameMsgBroadcast(FRAME_MSG_CURSOR_SHOW, (void *)(uintptr_t)(show ? 1 : 0), nullptr);
}

void FrameShowCursor (bool show) {
    FrameCursorShow(show);
}

bool FrameIsCursorShown () {
    return Shown();
}

// The event engine shows (non-zero) or hides the system cursor, as for relative mouse movement.
static void OnCursorShowEvent (const EventInfo * info, const void * data) {
    if (info->bytes < sizeof(u32)) {
        LogPrint(LOG_ERROR, "Frame: cursor show event of %u bytes refused", info->bytes);
        return;
    }
    u32 word;
    MemCopy(&word, data, sizeof(word));
    FrameCursorShow(word != 0);
}

void FrameCursorInitialize () {
    EventSetHandler(EVENT_RELATIVE_MOUSE, OnCursorShowEvent, 0);
}

//============================================================================
// Mouse and passes
//============================================================================
void FrameCursorOnMouseMove (float x, float y) {
    if (!isfinite(x) || !isfinite(y))
        return;
    s_mouse = Vec2 { x, y };
    ModelPlace();
    if (s_dragFrame) {
        float width, height;
        FrameGetRootSize(&width, &height);
        FrameMoveTo(s_dragFrame, Vec2 { x * width - s_dragGrab.x, y * height - s_dragGrab.y });
    }
}

void FrameCursorOnDisplaySize () {
    if (!s_swCursorModel)
        return;
    ModelBuild();
    ModelApply(s_activeArt);
    ModelPlace();
}

void FrameCursorUpdate () {
    if (!s_cursorCount)
        return;
    if (Resolve(s_activeArt))
        Refresh(s_activeArt);
    if (s_swCursorModel || !Shown() || !s_activeArt || !s_activeArt->dirty)
        return;
    const Coord2u hotSpot = { HotSpotPixel(s_activeArt->hotSpot.x), HotSpotPixel(s_activeArt->hotSpot.y) };
    GrDeviceSetCursor(nullptr, s_activeArt->texture, &hotSpot);
    s_activeArt->dirty = 0;
}

void FrameCursorRender () {
    if (!s_swCursorModel || !Shown())
        return;
    if (!s_swCursorPlaced)
        ModelPlace();
    GrDeviceRenderModels(nullptr, 1, &s_swCursorModel, 0);
}

//============================================================================
// Drag frame
//============================================================================
FrameId FrameCreateDragFrame (u32 style, FrameProc frameProc, void * createParam, const Vec2 & size,
                              const Vec2 & grabOffset) {
    ASSERT_TEXT(frameProc && !s_dragFrame, "frameProc && !s_dragFrame");
    Frame * root = FrameGetRoot();
    ASSERT_TEXT(root, "frame");
    FrameId id = FrameCreate(root->msg.m_id, style | FRAME_STYLE_POPUP, FRAME_CODE_DRAG, frameProc, createParam,
                             nullptr);
    if (!id || !FrameIsValid(id))
        return id;
    // It is carried by the pointer, never under it.
    FrameSetMouseFlags(id, 0, ~0u);
    float width, height;
    FrameGetRootSize(&width, &height);
    FrameSetRect(id, Vec2 { s_mouse.x * width - grabOffset.x, s_mouse.y * height - grabOffset.y }, size);
    s_dragFrame = id;
    s_dragGrab  = grabOffset;
    return id;
}

void FrameDestroyDragFrame () {
    FrameId id  = s_dragFrame;
    s_dragFrame = 0;
    if (id)
        FrameClose(id);
}
