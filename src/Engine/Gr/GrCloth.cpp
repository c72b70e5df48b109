// GrCloth: cloth vertex writers, one per texture-coordinate set count and normal direction.
#include "Engine/Gr/GrCloth.h"

#include "Base/Rtl/Assert.h"

// Cloths look writers up often; the table is sized once and never grows.
#define GR_CLOTH_WRITER_SLOTS 1024

static THash<CGrClothWriter> & Registry () {
    static THash<CGrClothWriter> s_registry;
    return s_registry;
}

u32 GrClothWriterHash (u32 texCoordSets, u32 reversedNormal) {
    return reversedNormal ? texCoordSets << 1 : texCoordSets;
}

CGrClothWriter::CGrClothWriter (u32 texCoordSets, u32 reversedNormal)
    : m_texCoordSets(texCoordSets), m_reversedNormal(reversedNormal) {
    ASSERT(texCoordSets >= 1 && texCoordSets <= 4);
    HashRegisterStatic(Registry(), this, GrClothWriterHash(texCoordSets, reversedNormal), GR_CLOTH_WRITER_SLOTS);
}

// The registrations live in GrBuild.
extern const u8 g_grBuildLink;
[[gnu::used]] static const u8 * const s_clothBuildLink = &g_grBuildLink;

const CGrClothWriter * GrClothWriterFind (u32 texCoordSets, u32 reversedNormal) {
    return (const CGrClothWriter *)Registry().FindIf(GrClothWriterHash(texCoordSets, reversedNormal),
                                                     [&](void * node) {
        const CGrClothWriter * writer = (const CGrClothWriter *)node;
        return writer->m_texCoordSets == texCoordSets && writer->m_reversedNormal == reversedNormal;
    });
}

const CGrClothWriter * GrClothWriterFirst () {
    return Registry().Head();
}

const CGrClothWriter * GrClothWriterNext (const CGrClothWriter * writer) {
    return Registry().Next(writer);
}
