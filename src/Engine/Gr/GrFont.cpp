// GrFont: fonts, their glyph pages and the glyph cache.
#include "Engine/Gr/GrInt.h"

// LEAST STAND-IN: there are no fonts yet, so a frame has nothing to age.
void GrFontEndFrame () {
}
