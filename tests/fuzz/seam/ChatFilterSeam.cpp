// ChatFilterSeam: the user data folder, store times and the server's filter state for the chat filter's fuzz target.
#include "ChatFilterSeam.h"

#include "Base/Os/Win32/Install/Install.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAccount.h"

static int s_chatFilterValue = -1;

void ChatFilterSeamSetReady (bool ready) {
    s_chatFilterValue = ready ? 0 : -1;
}

int NetGameClientGetChatFilterValue () {
    return s_chatFilterValue;
}

void InGetUserDataPath (wchar_t * userDataPath, unsigned chars) {
    ASSERT(userDataPath && chars);
    StrCopy(userDataPath, CHAT_FILTER_SEAM_FOLDER, chars);
}

// Files on the memory disk are never stored anew while open: one time for all.
u64 FileGetWriteTime (HFile file) {
    ASSERT(file);
    return 1;
}
