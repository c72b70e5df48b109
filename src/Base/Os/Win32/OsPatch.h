// OsPatch: the client replaces its own executable.
// It writes a new image beside it and starts that copy, which puts itself in place and starts the real one.
#pragma once

#include "Base/Rtl/Types.h"

// The switch appended to the command line of a started copy.
#define OS_PATCH_IMAGE_SWITCH L" -image"

// True when the image is a whole executable for this machine: MZ and PE
// headers within the image, an x86-64 PE32+ optional header, and sections
// that lie within the image. Nothing is signed, so this only keeps damaged or
// foreign images from being started.
bool OsPatchIsExecutableImage (const void * image, unsigned size);
// The same checks for a library (a DLL) for this machine: the optional
// libraries the client installs from its archive are downloaded code too.
bool OsPatchIsLibraryImage (const void * image, unsigned size);

// Checks what the download gives for a received image (its size and the
// CRC-32 of all its bytes) and that it is an executable for this machine.
// Callers must not hand an image to OsPatchInstall before this passes.
bool OsPatchCheckImage (const void * image, unsigned size, unsigned expectedSize, u32 expectedCrc);

// Writes the image as a temporary copy of the target (the program's own file
// when target is null or names no existing file) and starts it with
// OS_PATCH_IMAGE_SWITCH when relaunch is set. With size 0 the target itself is
// started. An image that is not an executable for this machine is refused:
// false, nothing written or started. A copy that cannot be written or started
// is fatal. The patch mutex stays owned, so the copy waits until this process
// has ended.
bool OsPatchInstall (const void * image, unsigned size, const wchar_t * target, bool relaunch);

// The start-up half. In a copy (own extension not ".exe") it puts itself in
// place of the real executable and starts it: false then, and the process
// must end at once. In the real executable it clears the leftovers and
// returns true.
bool OsPatchFinish ();

// Starts the program's own file again with its current arguments, without
// the image switch.
bool OsPatchRestart ();

// Replaces the whole file at path with the data. The data goes to a
// temporary file in the same folder, is flushed, and then takes the path's
// place in one move; on any failure the old file stays as it was. A file
// that holds the path open is waited for up to waitMs, and moved aside to
// the path with ".000" to ".099" when it cannot be replaced in place.
bool OsPatch (const wchar_t * path, const void * data, unsigned size, unsigned waitMs);

// Starts a program with the current arguments (any image switch removed),
// followed by OS_PATCH_IMAGE_SWITCH when relaunch is set.
bool OsPatchLaunch (const wchar_t * program, bool relaunch);

// Forms the command line that OsPatchLaunch starts: the quoted program, the
// arguments of cmdLine after its program name without any image switch, and
// the switch when relaunch is set.
void OsPatchMakeCommandLine (wchar_t * dest, unsigned destChars, const wchar_t * program, const wchar_t * cmdLine,
                             bool relaunch);

// Kept for callers that make a written file replaceable: the file keeps the
// access list it inherits from its folder, so that only those who may
// change the folder may replace the program.
void OsFileSetOpenAccess (const wchar_t * path);
