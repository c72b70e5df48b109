// GrProgram: material programs, interned pixel and vertex shader token streams with their constant names.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Types.h"

typedef HandleRec * HGrMaterialProgram;
#define GR_MATERIAL_PROGRAM_KEY HANDLE_KEY('g', 'r', 'm', 'p')

class CIGrMaterialProgram;

// A handle to the program with these bytes and this kind (vertexFlag 0: a
// pixel program, else a vertex program). An equal program made earlier is
// shared, with the constant names it was first given.
HGrMaterialProgram GrMaterialProgramCreate (
    u32                 vertexFlag,
    u32                 size,
    const void *        data,
    u32                 constantCount,
    const char * const  constants[]
);
void GrMaterialProgramClose (HGrMaterialProgram program);

// For the material module: the program behind a handle (null when the handle
// does not resolve), and the references that program shaders hold.
CIGrMaterialProgram * IGrMaterialProgramFromHandle (HGrMaterialProgram program);
void IGrMaterialProgramAddRef (CIGrMaterialProgram * program);
void IGrMaterialProgramRelease (CIGrMaterialProgram * program);
u32  IGrMaterialProgramGetId (const CIGrMaterialProgram * program);
bool IGrMaterialProgramIsVertex (const CIGrMaterialProgram * program);

// Back-end upcalls (27 and 28): the program's bytes and constant names.
void GrDdiGetPixelProgram (u32 programId, u32 * size, const void ** bytes, u32 * constantCount, const char * const ** constantNames);
void GrDdiGetVertexProgram (u32 programId, u32 * size, const void ** bytes, u32 * constantCount, const char * const ** constantNames);
