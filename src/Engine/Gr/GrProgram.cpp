// GrProgram: material programs, interned pixel and vertex shader token streams with their constant names.
#include "Engine/Gr/GrProgram.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrId.h"

#include <stddef.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// An ordered list of constant names, shared by every program given the same list.
struct CIGrConstNames {
    THashLink                 m_link;
    u32                       m_refCount = 0;
    std::vector<std::string>  m_names;
    std::vector<const char *> m_ptrs;    // what the back-ends read
};

} // namespace

class CIGrMaterialProgram : public CGrIdObject {
public:
    CIGrMaterialProgram (u32 vertexFlag) : CGrIdObject(vertexFlag ? DDI_ID_VERTEX_PROGRAM : DDI_ID_PIXEL_PROGRAM), m_vertexFlag(vertexFlag) {}
    ~CIGrMaterialProgram () override;

    THashLink        m_link;
    std::vector<u8>  m_bytes;
    u32              m_vertexFlag;
    CIGrConstNames * m_names = nullptr;
};

static THash<CIGrConstNames>      s_nameTable(offsetof(CIGrConstNames, m_link));
static THash<CIGrMaterialProgram> s_programTable;

static u32 NamesHash (u32 count, const char * const names[]) {
    u32 h = 0x325D1EAE;
    for (u32 i = 0; i < count; ++i) {
        for (const u8 * c = (const u8 *)names[i]; *c; ++c)
            h = h + (g_hashDataTable[h >> 24] ^ g_hashDataTable[*c] ^ (h >> 6));
    }
    return h;
}

static CIGrConstNames * NamesIntern (u32 count, const char * const names[]) {
    if (!s_nameTable.SlotCount())
        s_nameTable.HashSetSlotCount(8);
    u32 hash = NamesHash(count, names);
    CIGrConstNames * list = (CIGrConstNames *)s_nameTable.FindIf(hash, [count, names](void * node) {
        const CIGrConstNames * l = (const CIGrConstNames *)node;
        if (l->m_names.size() != count)
            return false;
        for (u32 i = 0; i < count; ++i) {
            if (strcmp(l->m_names[i].c_str(), names[i]))
                return false;
        }
        return true;
    });
    if (!list) {
        list = new CIGrConstNames;
        for (u32 i = 0; i < count; ++i)
            list->m_names.push_back(names[i]);
        for (const std::string & name : list->m_names)
            list->m_ptrs.push_back(name.c_str());
        s_nameTable.HashAdd(list, hash);
    }
    ++list->m_refCount;
    return list;
}

static void NamesRelease (CIGrConstNames * list) {
    if (--list->m_refCount)
        return;
    s_nameTable.HashRemove(list);
    delete list;
}

CIGrMaterialProgram::~CIGrMaterialProgram () {
    // The base destructor gives the id back on every device that built it.
    if (m_names)
        NamesRelease(m_names);
    if (m_link.IsLinked())
        s_programTable.HashRemove(this);
}

static u32 ProgramHash (u32 size, const void * data, u32 vertexFlag) {
    // HashData continued over the flag: the flag's bytes hashed after the program's.
    std::vector<u8> buf((const u8 *)data, (const u8 *)data + size);
    buf.insert(buf.end(), (const u8 *)&vertexFlag, (const u8 *)&vertexFlag + 4);
    return HashData(buf.data(), (unsigned)buf.size());
}

HGrMaterialProgram GrMaterialProgramCreate (
    u32                 vertexFlag,
    u32                 size,
    const void *        data,
    u32                 constantCount,
    const char * const  constants[]
) {
    ASSERT(size);
    ASSERT(data);
    ASSERT(!constantCount || constants);
    ASSERT(PropIsInteractive());
    CIGrConstNames * names = constantCount ? NamesIntern(constantCount, constants) : nullptr;
    u32 hash = ProgramHash(size, data, vertexFlag);
    CIGrMaterialProgram * program = (CIGrMaterialProgram *)s_programTable.FindIf(hash, [=](void * node) {
        const CIGrMaterialProgram * p = (const CIGrMaterialProgram *)node;
        return p->m_bytes.size() == size && p->m_vertexFlag == vertexFlag && !memcmp(p->m_bytes.data(), data, size);
    });
    if (program) {
        if (names)
            NamesRelease(names);
    } else {
        program = new CIGrMaterialProgram(vertexFlag);
        program->m_bytes.assign((const u8 *)data, (const u8 *)data + size);
        program->m_names = names;
        if (!s_programTable.SlotCount()) {
            // A class with virtual functions: its link offset comes from an object.
            s_programTable.SetLinkOffset((u32)((const u8 *)&program->m_link - (const u8 *)program));
            s_programTable.HashSetSlotCount(8);
        }
        s_programTable.HashAdd(program, hash);
    }
    return HandleCreate(program, "HGrMaterialProgram", GR_MATERIAL_PROGRAM_KEY, nullptr, nullptr);
}

void GrMaterialProgramClose (HGrMaterialProgram program) {
    HandleClose(program);
}

CIGrMaterialProgram * IGrMaterialProgramFromHandle (HGrMaterialProgram program) {
    return (CIGrMaterialProgram *)HandleGetObject(program, GR_MATERIAL_PROGRAM_KEY);
}

void IGrMaterialProgramAddRef (CIGrMaterialProgram * program) {
    ++program->m_refCount;
}

void IGrMaterialProgramRelease (CIGrMaterialProgram * program) {
    i32 prevCount = program->m_refCount--;
    ASSERT(prevCount);
    if (prevCount == 1)
        delete program;
}

u32 IGrMaterialProgramGetId (const CIGrMaterialProgram * program) {
    return program->m_id;
}

bool IGrMaterialProgramIsVertex (const CIGrMaterialProgram * program) {
    return program->m_vertexFlag != 0;
}

static void GetProgram (u32 type, u32 programId, u32 * size, const void ** bytes, u32 * constantCount, const char * const ** constantNames) {
    const CIGrMaterialProgram * program = (const CIGrMaterialProgram *)GrIdDeref(type, programId);
    *size  = (u32)program->m_bytes.size();
    *bytes = program->m_bytes.data();
    if (program->m_names) {
        *constantCount = (u32)program->m_names->m_ptrs.size();
        *constantNames = program->m_names->m_ptrs.data();
    } else {
        *constantCount = 0;
        *constantNames = nullptr;
    }
}

void GrDdiGetPixelProgram (u32 programId, u32 * size, const void ** bytes, u32 * constantCount, const char * const ** constantNames) {
    GetProgram(DDI_ID_PIXEL_PROGRAM, programId, size, bytes, constantCount, constantNames);
}

void GrDdiGetVertexProgram (u32 programId, u32 * size, const void ** bytes, u32 * constantCount, const char * const ** constantNames) {
    GetProgram(DDI_ID_VERTEX_PROGRAM, programId, size, bytes, constantCount, constantNames);
}
