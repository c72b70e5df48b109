// Path: composing file paths from a path's drive, folder, name and extension.
#pragma once

#include "Base/Rtl/Types.h"

// Every operation writes a terminated result of at most dstChars characters
// (cut to fit); '/' in the inputs comes out as '\'. Each part of a path is at
// most 255 characters.

// The folder joined with the file name, with one separator between them.
// dst may be the same buffer as either input.
void PathAddFilename (wchar_t * dst, const wchar_t * src, const wchar_t * fileName, unsigned dstChars);

// The drive and folder of the path ("C:\games\" of "C:\games\a.txt").
void PathRemoveFilename (wchar_t * dst, const wchar_t * src, unsigned dstChars);

// The name and extension of the path.
void PathGetFilename (wchar_t * dst, const wchar_t * src, unsigned dstChars);

// The path without its extension.
void PathNormalize (wchar_t * dst, const wchar_t * src, unsigned dstChars);

// The path with its extension replaced by ext (with or without its '.'; null
// or empty drops it). dst must not be ext.
void PathSetExtension (wchar_t * dst, const wchar_t * src, const wchar_t * ext, unsigned dstChars);

// The path with its own extension, or ext when it has none. dst must not be ext.
void PathSetDefaultExtension (wchar_t * dst, const wchar_t * src, const wchar_t * ext, unsigned dstChars);

// The drive and folder of the running executable, ending with a separator.
void PathGetProgramDirectory (wchar_t * dst, unsigned dstChars);

// The program's own file of that extension: the program folder, the
// product's tag and the extension ("C:\games\Vd.dat" for ".dat").
void PathGetProgramFile (wchar_t * dst, const wchar_t * ext, unsigned dstChars);
