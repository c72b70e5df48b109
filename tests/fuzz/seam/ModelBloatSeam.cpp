// ModelBloatSeam: the animation files the model expander combines, of which the fuzz build has none.
#include "Engine/Model/ModelBloatInt.h"

void MdlAnimFilesCombine (const wchar_t *, const u8 *, u32, const void *, unsigned, MdlSeqTable *,
                          MdlSkelBloatResult *) {}
