// OsClipboard: Unicode text to and from the system clipboard for the edit controls.
#include "Base/Os/Win32/OsClipboard.h"

#include <windows.h>

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Str.h"

void OsClipboardGetText (unsigned maxChars, TArray<wchar_t> * text) {
    ASSERT(maxChars);
    ASSERT(text);
    ASSERT(!text->Count());

    if (IsClipboardFormatAvailable(CF_UNICODETEXT) && OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const wchar_t * source = (const wchar_t *) GlobalLock(data)) {
                // The block may come from another program: never read past its size.
                size_t   limit = GlobalSize(data) / sizeof(wchar_t);
                unsigned count = 0;
                while (count + 1 < maxChars && count < limit && source[count])
                    ++count;
                text->SetCount(count);
                if (count)
                    memcpy(text->Data(), source, count * sizeof(wchar_t));
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    text->Add(0);
}

void OsClipboardSetText (const wchar_t * text) {
    ASSERT(text);
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();

    size_t  bytes = (StrLen(text) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
    if (block) {
        if (void * dest = GlobalLock(block)) {
            memcpy(dest, text, bytes);
            GlobalUnlock(block);
            // Once handed over the block belongs to the system.
            if (!SetClipboardData(CF_UNICODETEXT, block))
                GlobalFree(block);
        }
        else {
            GlobalFree(block);
        }
    }
    CloseClipboard();
}
