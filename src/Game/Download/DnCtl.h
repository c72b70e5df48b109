// DnCtl: the download windows' controls: the alert window's button and text plus bars, pictures, images and shapes.
#pragma once

#include "Game/Alert/AlertCtl.h"
#include "Game/Download/DnArt.h"

enum EDnCtlKind {
    DN_CTL_BUTTON,
    DN_CTL_OPTION,
    DN_CTL_TEXT,
    DN_CTL_FILL,
    DN_CTL_FRAME,
    DN_CTL_STRIPES,
    DN_CTL_PICTURE,
    DN_CTL_IMAGE,
    DN_CTL_BAR,
    DN_CTL_PERCENT_BAR,
    DN_CTL_IMAGE_BAR,
    DN_CTL_SHINE,
};

#define DN_CTL_COLORS 4

// The alert control comes first: the shared input rules see only it. Its
// kind is the alert button for buttons (they take the default frame), the
// alert text for texts and the link for options (push, hover, tab stop).
struct DnCtl {
    AlertCtl   base;
    EDnCtlKind kind;
    u32        colors[DN_CTL_COLORS];
    unsigned   colorCount;
    u32        value;           // bar 0..4,096; percent and image bar 0..100; shine position
    // The decoded picture or image (ARGB, alpha 0 where a texel is
    // transparent), or null when it could not be decoded: nothing is drawn.
    u32 *      pixels;
    int        pixelWidth;
    int        pixelHeight;
};

// Flags at creation (plus the given extra ones).
#define DN_CTL_BUTTON_FLAGS (ALERT_CTL_PUSH | ALERT_CTL_TAB_STOP)
#define DN_CTL_OPTION_FLAGS (ALERT_CTL_PUSH | ALERT_CTL_HOVER | ALERT_CTL_TAB_STOP)

DnCtl * DnCtlCreateButton (unsigned id, const AlertCtlRect & rect, u32 face, u32 textColor, unsigned extraFlags,
                           const char * text);
DnCtl * DnCtlCreateOption (unsigned id, const AlertCtlRect & rect, u32 normal, u32 focus, unsigned style,
                           unsigned extraFlags, const char * text);
DnCtl * DnCtlCreateText (unsigned id, const AlertCtlRect & rect, u32 color, unsigned style, const char * text);
DnCtl * DnCtlCreateFill (unsigned id, const AlertCtlRect & rect, u32 color);
DnCtl * DnCtlCreateFrame (unsigned id, const AlertCtlRect & rect, u32 color);
DnCtl * DnCtlCreateStripes (unsigned id, const AlertCtlRect & rect, const u32 * colors, unsigned count);
DnCtl * DnCtlCreatePicture (unsigned id, const AlertCtlRect & rect, const DnPicture & picture);
DnCtl * DnCtlCreateImage (unsigned id, const AlertCtlRect & rect, const DnImageFile & file);
DnCtl * DnCtlCreateBar (unsigned id, const AlertCtlRect & rect, u32 color);
DnCtl * DnCtlCreatePercentBar (unsigned id, const AlertCtlRect & rect, u32 barColor, u32 textColor);
DnCtl * DnCtlCreateImageBar (unsigned id, const AlertCtlRect & rect, u32 track, const DnImageFile & fill);
DnCtl * DnCtlCreateShine (unsigned id, const AlertCtlRect & rect, u32 light, u32 low, u32 high);
void    DnCtlDestroy (DnCtl * ctl);

void DnCtlDraw (const DnCtl * ctl, const AlertCanvas & canvas);

// DXT1 blocks into ARGB texels (transparent texels get alpha 0). False for
// a block count that does not match the size.
bool DnCtlDecodeDxt1 (const u8 * blocks, unsigned blockBytes, unsigned width, unsigned height, u32 * texels);
// Unpacks and decodes an embedded picture; null (logged) when it is damaged.
u32 * DnCtlDecodePicture (const DnPicture & picture);
// Decodes an image file into ARGB with stb_image; null (logged at Error)
// when the bytes are not a readable image or it is too large.
u32 * DnImageDecode (const u8 * data, unsigned bytes, int * width, int * height);
