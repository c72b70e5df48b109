// ExeFileText: a file's content as UTF-16 text, whatever its mark.
// Little-endian as it is, big-endian swapped, narrow text converted.
#include "Base/Rtl/Exe/ExeFileInt.h"

#include "Base/Os/Win32/OsStr.h"
#include "Base/Rtl/Assert.h"

static const wchar_t BYTE_ORDER_MARK = 0xFEFF;

const wchar_t * ExeFileReadText (const void * data, unsigned bytes, unsigned * chars) {
    ASSERT(data);
    ASSERT(chars);
    const u8 * content = (const u8 *)data;
    // Whole units only: a last odd byte is no character, and the terminator
    // must sit on a unit of its own.
    unsigned units = bytes / 2;

    if (bytes >= 2 && content[0] == 0xFF && content[1] == 0xFE && !(bytes & 1)) {
        // The two zero bytes after every content terminate it.
        *chars = units;
        return (const wchar_t *)data;
    }

    ExeFileBuffer * text;
    if (bytes >= 2 && ((content[0] == 0xFE && content[1] == 0xFF) || (content[0] == 0xFF && content[1] == 0xFE))) {
        bool swap = content[0] == 0xFE;
        text      = ExeFileBufferCreate((u64)units * 2);
        u8 * dest = ExeFileBufferData(text);
        for (unsigned i = 0; i < units; ++i) {
            dest[2 * i]     = content[2 * i + swap];
            dest[2 * i + 1] = content[2 * i + !swap];
        }
        *chars = units;
    }
    else {
        // The mark, the conversion of every byte and the terminator: a byte
        // never becomes more than one unit. Text beyond what a buffer holds
        // is cut.
        u64 textUnits = (u64)bytes + 2;
        if (textUnits > EXE_FILE_BUFFER_MAX / 2)
            textUnits = EXE_FILE_BUFFER_MAX / 2;
        text           = ExeFileBufferCreate(textUnits * 2);
        wchar_t * dest = (wchar_t *)ExeFileBufferData(text);
        dest[0]        = BYTE_ORDER_MARK;
        *chars         = 1 + (unsigned)OsStrToWide(dest + 1, (const char *)data, (size_t)textUnits - 1);
    }

    // The text's pointer is the one handed out; the content as read goes back.
    const wchar_t * result;
    {
        CExeFileLock lock;
        result = (const wchar_t *)ExeFileBufferLock(text);
        ExeFileBufferRelease(text);
    }
    ExeFileReadRelease(data);
    return result;
}
