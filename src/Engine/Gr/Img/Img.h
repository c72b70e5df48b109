// Img: the image library's entries that the rest of the client calls.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// Non-zero when the data (at least 4 bytes, starting with "QTEX") is a
// texture whose levels were decoded into newData; 0 otherwise, newData left
// empty. With a slice state (slice non-null) the decoding may stop before
// the end, leaving *slice set for the next call, and clears it when done.
int ImgIsQtex (unsigned bytes, const void * data, TArray<u8> * newData, void ** slice);
