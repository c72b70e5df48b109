// ImgJpeg: the JPEG writer, through the platform's image encoder.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Types.h"

// Writes one level of XRGB 8888 (rows top to bottom) as a JPEG file into
// out; false for any other format, level count or an empty image, and when
// the platform's encoder is unavailable. The palette is ignored. The first
// write that passes those checks links the platform's imaging library once
// per process; a link that failed is not tried again.
bool ImgJpegWrite (const void * const * levelTable, const u32 * palette, unsigned format, Coord2u dims, u32 levelCount,
                   TArray<u8> * out);

// The process-wide link to the platform's imaging library.
struct ImgJpegState {
    void *    module;      // null when the library is unavailable
    u8        encoder[16]; // class id of its JPEG encoder
    uintptr_t token;       // what its start-up handed back, for its shutdown
};

// Stores in state the class id of the encoder whose MIME type is
// "image/jpeg" (ASCII case ignored); false when there is none or the list
// cannot be read. The library named by state->module must be started.
bool ImgJpegFindEncoder (ImgJpegState * state);

// Stops and unloads the library; registered for process exit by the link.
void ImgJpegShutdown ();

//============================================================================
// Test seam: the platform calls the link and the writer make.
//============================================================================
struct ImgJpegPlatform {
    void * (*load)(const wchar_t * path);               // the library's module, null on failure
    void * (*lookup)(void * module, const char * name); // an entry of it, null when missing
    void (*unload)(void * module);
};

// Installs calls (null: the platform's own) and returns the ones replaced.
ImgJpegPlatform ImgJpegSetPlatform (const ImgJpegPlatform * calls);
