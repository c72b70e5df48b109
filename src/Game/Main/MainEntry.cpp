// Main: the program entry. Starts the runtime, says so in the log, and ends it again.
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Path.h"
#include "Base/Rtl/Product.h"

int main (int, char **) {
    // The log file sits beside the executable and is named by the product tag.
    wchar_t folder[260];
    wchar_t path[260];
    PathGetProgramDirectory(folder, arrsize(folder));
    PathAddFilename(path, folder, ProductGetTag(), arrsize(path));
    PathSetDefaultExtension(path, path, L".log", arrsize(path));

    LogQueue * queue = LogQueueCreate(0);
    unsigned   file  = LogFileOpen(path);
    LogPrint(LOG_DEBUG, "%S build %u: runtime started", ProductGetName(), ProgramGetBuild());
    LogPrint(LOG_DEBUG, "%S: runtime stopped", ProductGetName());
    LogFileClose(file);
    LogQueueDestroy(queue);
    return 0;
}
