// DnBloatSeam: the model expander the download sorter links to; the fuzz build sorts files but never expands a model.
#include "../FuzzUtil.h"

#include "Engine/Model/Model.h"

int ModelFileDecompress (u32, unsigned, const void *, void **) {
    FUZZ_CHECK(!"the fuzz build expands no model");
    return 0;
}
