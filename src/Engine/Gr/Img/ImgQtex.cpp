// ImgQtex: recognition and expansion of the client's own compressed texture files.
#include "Engine/Gr/Img/Img.h"

#include <string.h>

int ImgIsQtex (unsigned bytes, const void * data, TArray<u8> * newData, void ** slice) {
    if (bytes < 4 || memcmp(data, "QTEX", 4) != 0)
        return 0;
    // LEAST STAND-IN: the texture decoder does not exist yet; reporting
    // success with nothing produced stores the texture as it was received.
    if (slice)
        *slice = nullptr;
    return 1;
}
