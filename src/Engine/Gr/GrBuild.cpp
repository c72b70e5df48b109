// GrBuild: the graphics core's start-up registrations: the cloth vertex writers and the vertex-format converters.
#include "Engine/Gr/GrCloth.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrFvfInt.h"

// Named by the lookups so that the linker keeps this file.
extern const u8 g_grBuildLink;
const u8        g_grBuildLink = 0;

// The containers of the material, texture, transform, font and light
// modules are their own function-local statics, built on first use.
// LEAST STAND-IN: those modules are not here yet.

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

//============================================================================
// Vertex-format converters (destination, source, transform): the pairs the
// system converts all the time
//============================================================================
// Position with or without a normal, and the group applied.
static TGrFvfConverter<0x1, 0x5, 0>     s_fvf1;
static TGrFvfConverter<0x5, 0x1, 0>     s_fvf2;
static TGrFvfConverter<0x5, 0x7, 1>     s_fvf3;
// The same with one to four texture-coordinate sets.
static TGrFvfConverter<0x101, 0x105, 0> s_fvf4;
static TGrFvfConverter<0x105, 0x101, 0> s_fvf5;
static TGrFvfConverter<0x105, 0x105, 1> s_fvf6;
static TGrFvfConverter<0x101, 0x103, 1> s_fvf7;
static TGrFvfConverter<0x105, 0x107, 1> s_fvf8;
static TGrFvfConverter<0x301, 0x305, 0> s_fvf9;
static TGrFvfConverter<0x305, 0x301, 0> s_fvf10;
static TGrFvfConverter<0x305, 0x305, 1> s_fvf11;
static TGrFvfConverter<0x305, 0x307, 1> s_fvf12;
static TGrFvfConverter<0x701, 0x705, 0> s_fvf13;
static TGrFvfConverter<0x705, 0x701, 0> s_fvf14;
static TGrFvfConverter<0x705, 0x705, 1> s_fvf15;
static TGrFvfConverter<0x705, 0x707, 1> s_fvf16;
static TGrFvfConverter<0xF01, 0xF05, 0> s_fvf17;
static TGrFvfConverter<0xF05, 0xF01, 0> s_fvf18;
static TGrFvfConverter<0xF05, 0xF05, 1> s_fvf19;
static TGrFvfConverter<0xF05, 0xF07, 1> s_fvf20;
// Texture coordinates dropped.
static TGrFvfConverter<0x5, 0x105, 0>   s_fvf21;
static TGrFvfConverter<0x5, 0x305, 0>   s_fvf22;
static TGrFvfConverter<0x5, 0x705, 0>   s_fvf23;
static TGrFvfConverter<0x5, 0xF05, 0>   s_fvf24;
static TGrFvfConverter<0x5, 0x107, 1>   s_fvf25;
static TGrFvfConverter<0x5, 0x307, 1>   s_fvf26;
static TGrFvfConverter<0x5, 0x707, 1>   s_fvf27;
static TGrFvfConverter<0x5, 0xF07, 1>   s_fvf28;
// Sets added or dropped.
static TGrFvfConverter<0x705, 0x105, 0> s_fvf29;
static TGrFvfConverter<0x705, 0x305, 0> s_fvf30;
static TGrFvfConverter<0x105, 0x305, 0> s_fvf31;
static TGrFvfConverter<0x705, 0x105, 1> s_fvf32;
static TGrFvfConverter<0x705, 0x305, 1> s_fvf33;
static TGrFvfConverter<0x105, 0x305, 1> s_fvf34;
// Normal, tangent and bitangent packed into the tangent frame.
static TGrFvfConverter<0x141, 0x135, 0> s_fvf35;
static TGrFvfConverter<0x341, 0x335, 0> s_fvf36;
static TGrFvfConverter<0x341, 0x337, 1> s_fvf37;
static TGrFvfConverter<0x343, 0x337, 0> s_fvf38;
static TGrFvfConverter<0x741, 0x735, 0> s_fvf39;
static TGrFvfConverter<0x741, 0x737, 1> s_fvf40;
static TGrFvfConverter<0x743, 0x737, 0> s_fvf41;
static TGrFvfConverter<0xF41, 0xF37, 1> s_fvf42;
static TGrFvfConverter<0xF43, 0xF37, 0> s_fvf43;
static TGrFvfConverter<0xF41, 0xF35, 0> s_fvf44;
