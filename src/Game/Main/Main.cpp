// Main: the program entry. Starts the runtime, says so in the log, and ends it again.
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Product.h"

int main (int, char **) {
    LogPrint(LOG_DEBUG, "%S build %u: runtime started", ProductGetName(), ProgramGetBuild());
    LogPrint(LOG_DEBUG, "%S: runtime stopped", ProductGetName());
    return 0;
}
