// DnImage: the image-file decoder of the download windows' artwork (stb_image, PNG only).
#include "Game/Download/DnCtl.h"

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

// Artwork is small; a larger size in a header is refused before anything is
// allocated for it.
#define DN_IMAGE_MAX_SIDE 4096

u32 * DnImageDecode (const u8 * data, unsigned bytes, int * width, int * height) {
    *width  = 0;
    *height = 0;
    int w = 0, h = 0, channels = 0;
    if (!data || !bytes || bytes > 0x7FFFFFFF || !stbi_info_from_memory(data, (int)bytes, &w, &h, &channels)) {
        LogPrint(LOG_ERROR, "Download: an image could not be read (%u bytes)", bytes);
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > DN_IMAGE_MAX_SIDE || h > DN_IMAGE_MAX_SIDE) {
        LogPrint(LOG_ERROR, "Download: an image of %d x %d is refused", w, h);
        return nullptr;
    }
    stbi_uc * rgba = stbi_load_from_memory(data, (int)bytes, &w, &h, &channels, 4);
    if (!rgba) {
        LogPrint(LOG_ERROR, "Download: an image could not be decoded: %s", stbi_failure_reason());
        return nullptr;
    }
    u32 * pixels = (u32 *)MEM_ALLOC((size_t)w * h * sizeof(u32));
    for (size_t i = 0; i < (size_t)w * h; ++i) {
        const stbi_uc * p = rgba + i * 4;
        pixels[i]         = (u32)p[3] << 24 | (u32)p[0] << 16 | (u32)p[1] << 8 | p[2];
    }
    stbi_image_free(rgba);
    *width  = w;
    *height = h;
    return pixels;
}
