// MdlCombineSeam: the model file objects the combiner reads and writes, without the file table, the material side or the graphics core behind them.
#include "Engine/Model/ModelLoadInt.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

static wchar_t * CopyName (const wchar_t * name) {
    const unsigned chars = StrLen(name) + 1;
    wchar_t *      copy  = (wchar_t *)MemAlloc(chars * sizeof(wchar_t), 0, __FILE__, __LINE__);
    MemCopy(copy, name, chars * sizeof(wchar_t));
    return copy;
}

CModelFile::CModelFile (u32 kind, const wchar_t * fileName)
    : m_kind(kind), m_fileName(CopyName(fileName)), m_instanceCount(0), m_valid(false), m_flags(0), m_expiry(0),
      m_serial(0), m_unused(false) {}

CModelFile::~CModelFile () {
    MemFree(m_fileName);
}

CModelSkel::CModelSkel (const wchar_t * fileName) : CModelFile(KIND_SKELETON, fileName), ModelSkelData() {}

CModelSkel::~CModelSkel () {
    if (m_load) {
        ModelSkelLoadFree(m_load);
        delete m_load;
    }
}

CModelGeom::CModelGeom (const wchar_t * fileName)
    : CModelFile(KIND_GEOMETRY, fileName), ModelGeomData(), m_mtlFile(), m_checkedSkel(0), m_checkedResult(false) {}

CModelGeom::~CModelGeom () {
    ModelGeomUnload(this);
}

void ModelGeomUnload (CModelGeom * geom) {
    if (ModelGeomLoad * load = geom->m_load) {
        ModelGeomLoadFree(load);
        delete load;
        geom->m_load = nullptr;
    }
}
