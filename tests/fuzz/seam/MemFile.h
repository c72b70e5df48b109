// MemFile: the in-memory disk files the POSIX seam's FileOpen reads and writes, for targets and seed writers.
#pragma once

#include <string>

// Sets the whole content of the file at the path, creating it.
void MemFileSet (const wchar_t * path, const std::string & bytes);
// The content of the file at the path; false when there is none.
bool MemFileGet (const wchar_t * path, std::string * bytes);
// The content of an archived file's stream, which the archive seam keeps
// on the same memory disk; false when it was never written.
bool MemArchiveGet (unsigned fileId, unsigned stream, std::string * bytes);
// Forgets every file, so that one input leaves nothing for the next.
void MemFileClear ();
