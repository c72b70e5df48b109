// ImgConvDxt: the converters that decode, encode and transcode DXT blocks without blending.
#include "Engine/Gr/Img/ImgInt.h"

const u8 g_imgConvDxtLink = 0;
