// Model: the expansion of downloaded model files.
#include "Engine/Model/Model.h"

int ModelFileDecompress (u32 fileId, unsigned bytes, const void * data, void ** slice) {
    // LEAST STAND-IN: the model file expander does not exist yet; success
    // with nothing stored leaves the model as it was received, to be
    // expanded on its first load once the loader exists.
    if (slice)
        *slice = nullptr;
    return 1;
}
