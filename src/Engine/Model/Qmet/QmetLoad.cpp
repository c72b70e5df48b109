// QmetLoad: reading a material effects file whole and checking its head (ModelEffectsRead).
#include "Engine/Model/Qmet/Qmet.h"

#include "Base/Rtl/File.h"
#include "Base/Rtl/Handle.h"

#include <string.h>

static u32 HeadWord (const u8 * bytes, u32 at) {
    u32 word;
    memcpy(&word, bytes + at, 4);
    return word;
}

bool ModelEffectsRead (const wchar_t * fileName, TArray<u8> * dataBuffer, const u8 ** data) {
    if (!fileName || !fileName[0] || !dataBuffer || !data)
        return false;
    HFile file = FileOpen(fileName, FILE_OPEN_READ, nullptr);
    if (!file)
        return false;
    unsigned   size  = 0;
    const u8 * bytes = (const u8 *)FileRead(file, &size);
    // Only the head is checked here: the tables behind it are the
    // consumer's to check before it follows them.
    const bool ok = bytes && size > 12 && !memcmp(bytes + QMET_HEAD_MAGIC, "QMET", 4)
                    && HeadWord(bytes, QMET_HEAD_VERSION) == QMET_FILE_VERSION
                    && HeadWord(bytes, QMET_HEAD_INSIDE) < size;
    if (ok) {
        dataBuffer->Append(bytes, size);
        *data = dataBuffer->Data();
    }
    if (bytes)
        FileReadRelease(file, bytes);
    HandleClose(file);
    return ok;
}
