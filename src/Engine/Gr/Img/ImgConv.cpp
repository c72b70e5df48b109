// ImgConv: the converters between uncompressed formats: copies, the ways into and out of ARGB 8888, direct pairs.
#include "Engine/Gr/Img/ImgInt.h"

const u8 g_imgConvLink = 0;
