// FrameCursorArt: the built-in arrow every system cursor starts with, drawn here so that a pointer shows before
// any art file arrives.
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"

#define ARROW_SIZE          32
#define ARROW_TEXTURE_FLAGS 68      // a cursor picture others copy from

// Rows from the top; the tip at (0, 0) is the hot spot. X outline, o fill, anything else clear.
static const char * const s_arrowRows[] = {
    "X",
    "XX",
    "XoX",
    "XooX",
    "XoooX",
    "XooooX",
    "XoooooX",
    "XooooooX",
    "XoooooooX",
    "XooooooooX",
    "XoooooooooX",
    "XooooooXXXXX",
    "XoooXooX",
    "XooX XooX",
    "XoX  XooX",
    "XX    XooX",
    "X     XooX",
    "       XooX",
    "       XooX",
    "        XX",
};

static u32 ArrowPixel (char c) {
    switch (c) {
        case 'X': return 0xFF000000u;
        case 'o': return 0xFFFFFFFFu;
        default: return 0;
    }
}

HGrTexture FrameCursorCreateDefaultPicture () {
    u32 * pixels = (u32 *)MEM_ALLOCZ(ARROW_SIZE * ARROW_SIZE * sizeof(u32));
    for (u32 row = 0; row < arrsize(s_arrowRows); ++row) {
        const char * line = s_arrowRows[row];
        for (u32 col = 0; line[col] && col < ARROW_SIZE; ++col)
            pixels[row * ARROW_SIZE + col] = ArrowPixel(line[col]);
    }
    void *     bits[1] = { pixels };
    HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_ARGB8888, Coord2u { ARROW_SIZE, ARROW_SIZE }, 1,
                                         ARROW_TEXTURE_FLAGS);
    MemFree(pixels);
    ASSERT_TEXT(texture, "texture");
    return texture;
}
