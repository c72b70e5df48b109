// Buffer: a read cursor over a byte range that never steps past its end.
#pragma once

#include "Base/Rtl/Types.h"

#include <stddef.h>

// Returns the cursor's position and moves it on by bytes; null, with the
// cursor left where it was, when fewer than bytes remain before end. Readers
// of outside data take each field through it so that a short or lying count
// stops the read instead of running past the data.
const u8 * BufferSkip (const u8 ** cursor, const u8 * end, size_t bytes);
