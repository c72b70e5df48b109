// ImgAdj: recolouring of images in place through a 3 x 4 colour matrix, with the ready-made adjustments.
#pragma once

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// Row k gives output channel k (0 blue, 1 green, 2 red): columns 0 to 2
// weigh blue, green and red, column 3 is an offset in 8-bit channel units.
struct ImgAdjMatrix {
    float m[3][4];
};

// The same entries in 16.16 fixed point.
struct ImgAdjFixedMatrix {
    i32 m[3][4];
};

// Luminance weights (of 65,536) that keep white at 255.
enum {
    IMG_ADJ_LUM_RED   = 14443,
    IMG_ADJ_LUM_GREEN = 46649,
    IMG_ADJ_LUM_BLUE  = 4701,
};

void ImgAdjMatrixIdentity (ImgAdjMatrix * matrix);
// matrix := adjustment x matrix (the adjustment acts after what matrix holds).
void ImgAdjMatrixConcat (const ImgAdjMatrix & adjustment, ImgAdjMatrix * matrix);
// Each builds one adjustment and concatenates it onto the matrix.
void ImgAdjBrightnessContrast (float offsetBlue, float offsetGreen, float offsetRed, float contrast,
                               ImgAdjMatrix * matrix);
void ImgAdjBrightnessContrast2 (float offset, float contrast, ImgAdjMatrix * matrix);
void ImgAdjColorScale (float scaleBlue, float scaleGreen, float scaleRed, ImgAdjMatrix * matrix);
void ImgAdjHueRotate (float angle, float saturation, float value, ImgAdjMatrix * matrix);

// Recolours every one of `levels` tightly packed levels in place; dims are those of level 0.
void ImgAdjApplyMatrix (void * const * bits, unsigned format, Coord2u dims, u32 levels, const ImgAdjMatrix * matrix);

// A registered adjuster of one format: recolours one level in place.
class CImgColorAdjuster {
public:
    explicit CImgColorAdjuster (unsigned format);
    virtual ~CImgColorAdjuster () {}
    CImgColorAdjuster (const CImgColorAdjuster &)             = delete;
    CImgColorAdjuster & operator= (const CImgColorAdjuster &) = delete;

    virtual void Adjust (void * bits, Coord2u dims, const ImgAdjFixedMatrix & matrix) const = 0;

    u32       m_format;
    THashLink m_link;
};
