// CtlMarkupInt: the markup walker of the markup text control and its tag parameter parsing, kept apart from the
// frame system so that it can run over any host (the control's passes, the fuzz target).
#pragma once

#include "Base/Rtl/Types.h"

namespace CtlTextMl {

enum { TAG_PARAMS = 12 };
enum { TAG_TEXT_CHARS = 128 };

// Tag kinds; a paired tag's code carries TAG_PAIRED, its closing form TAG_CLOSING.
enum ETag {
    TAG_BR      = 0,
    TAG_BRX     = 1,
    TAG_IMG     = 2,
    TAG_P       = 3,
    TAG_QUOTE   = 4,
    TAG_A       = 5,
    TAG_B       = 6,
    TAG_C       = 7,
    TAG_FONT    = 8,
    TAG_INDENT  = 9,
    TAG_LI      = 10,
    TAG_U       = 11,
    TAG_S       = 12,
};
#define CTLTEXTML_TAG_PAIRED  0x40000000u
#define CTLTEXTML_TAG_CLOSING 0xC0000000u
#define CTLTEXTML_TAG_KIND    0x3FFFFFFFu

// Parameter indices, also the bits of the mask.
enum EParam {
    PARAM_HALIGN        = 0,
    PARAM_ART_SIZE      = 1,
    PARAM_CONSUME_V     = 2,
    PARAM_FILE_ID       = 3,
    PARAM_COLOR         = 4,
    PARAM_SIZE          = 5,
    PARAM_HOVER_COLOR   = 6,
    PARAM_TEXT_FLOW     = 7,
    PARAM_VIEW_POS      = 8,
    PARAM_VIEW_SIZE     = 9,
    PARAM_VALUE         = 10,
    PARAM_TEXT          = 11,
};
enum EAlign {
    ALIGN_CENTER    = 1,
    ALIGN_LEFT      = 2,
    ALIGN_RIGHT     = 3,
};

struct Params {
    u32     mask;
    float   artSize[2];
    u32     halign;
    u32     consumeV;
    u32     fileId;
    u32     textFlow;
    u32     color;
    float   size[2];
    u32     hoverColor;
    float   viewPos[2];
    float   viewSize[2];
    u32     value;
    wchar_t text[TAG_TEXT_CHARS];
};

// The style in force for a run of text.
struct SnippetState {
    u32     anchorId;
    u32     linkColor;
    u32     anchorAttributes;
    u32     linkHoverColor;
    u32     textColor;
    u32     attributes;
    i32     textStyle;          // -1: the frame's
    u32     level;
    u32     inAnchor;
    wchar_t anchorText[TAG_TEXT_CHARS];
};

// A run of text offered to the host on one line; y is the line's top, text grows downwards.
struct Snippet {
    const wchar_t *      text;
    u32                  count;         // offered
    const SnippetState * state;
    float                x, y;          // the pen
    float                left, right;   // the line's bounds
    float                lineHeight;
    // Out: the characters that fit (at most count) and the pen's x after them.
    u32                  fit;
    float                penX;
};

struct ImagePlace {
    u32                  index;         // into the control's images, or the archive file id
    bool                 fromFile;
    bool                 bullet;        // the list bullet of the resources, index unused
    float                x0, y0, x1, y1;
    float                artSize[2];
    float                viewPos[2];
    float                viewSize[2];
    const SnippetState * state;
};

// The bullet artwork of list items; artSize 0 means there is none.
struct Bullet {
    float artSize[2];
    float viewPos[2];
    float viewSize[2];
    float offset[2];
};

struct Host {
    void *  user;
    float   baseFontHeight;
    float   pixelSize;
    u32     imageCount;
    Bullet  bullet;
    // The font height of a text style other than -1.
    float (*fontHeight)(void * user, i32 style);
    // -1 when no text style has the name.
    i32   (*findStyle)(void * user, const wchar_t * name);
    bool  (*fileExists)(void * user, u32 fileId);
    // Fills fit and penX.
    void  (*snippet)(void * user, Snippet * snippet);
    // May be null: images are then only laid out.
    void  (*image)(void * user, const ImagePlace & place);
};

// The user data of an anchor button, by its index in the control's pool.
struct AnchorParam {
    u32     anchorId;
    wchar_t text[TAG_TEXT_CHARS];
};

struct Rect {
    float x0, y0, x1, y1;
};

// Walks the text within the bounds (y1 the top); the out rectangle, when given, grows to cover what was placed
// and must start inverted. False when the walk stopped early: a broken tag, no room.
bool Markup (const SnippetState & initial, const Host & host, const Rect & bounds, Rect * outRect,
             const wchar_t * text);

// Parameters from just past the tag name up to its ">", which the cursor is left on (or on the terminator when
// there is none). context: the tag's text for the logs.
void ConvertParamSeries (const wchar_t ** cursor, Params * params, const Host & host, const wchar_t * context);
// False when the text holds no valid value; logs its own faults.
bool ConvertParamUnsigned (const wchar_t ** cursor, u32 * value, const Host & host, const wchar_t * context);
// "(" count numbers ")"; false, with zeros, on a fault.
bool ConvertParamCoordinateFloat (const wchar_t ** cursor, u32 count, float * values, const wchar_t * context);

// The colour brightened by 30 per channel, each capped at 255.
u32  BrightenColor (u32 argb);
// Folds the open tags over the initial state.
void FoldState (const SnippetState & initial, u32 count, const u32 * kinds, const Params * params,
                SnippetState * state);

}   // namespace CtlTextMl
