// GrBuild: the graphics core's start-up registrations: the cloth vertex writers.
#include "Engine/Gr/GrCloth.h"
#include "Engine/Gr/GrFvf.h"

// Named by the lookups so that the linker keeps this file.
extern const u8 g_grBuildLink;
const u8        g_grBuildLink = 0;

// The containers of the material, texture, transform, font and light
// modules are their own function-local statics, built on first use, so
// nothing of theirs registers here.

//============================================================================
// Cloth vertex writers: 1 to 4 texture-coordinate sets, plain then reversed normals
//============================================================================
static TGrClothWriter<1, 0> s_clothWriter1;
static TGrClothWriter<2, 0> s_clothWriter2;
static TGrClothWriter<3, 0> s_clothWriter3;
static TGrClothWriter<4, 0> s_clothWriter4;
static TGrClothWriter<1, 1> s_clothWriter5;
static TGrClothWriter<2, 1> s_clothWriter6;
static TGrClothWriter<3, 1> s_clothWriter7;
static TGrClothWriter<4, 1> s_clothWriter8;

// The vertex-format converters register in GrFvfConv, beside their loops.
