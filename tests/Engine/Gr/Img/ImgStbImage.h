// ImgStbImage: stb_image compiled once into the image library's test program, the reference decoder of the file codec tests.
#pragma once

// The test program is one translation unit: whichever test file comes first
// brings the decoder in, with every format it knows.
#ifndef STBI_INCLUDE_STB_IMAGE_H
#define STB_IMAGE_STATIC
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
#endif

#include <vector>

// The pixels stb_image decodes from bytes with `channels` bytes per pixel
// (R, G, B[, A]), with the dims it found; empty when it refuses them.
inline std::vector<unsigned char> ImgStbDecode (const std::vector<unsigned char> & file, int channels, int * width,
                                                int * height) {
    int             found = 0;
    unsigned char * pixels = stbi_load_from_memory(file.data(), (int)file.size(), width, height, &found, channels);
    if (!pixels)
        return {};
    std::vector<unsigned char> out(pixels, pixels + (size_t)*width * *height * channels);
    stbi_image_free(pixels);
    return out;
}
