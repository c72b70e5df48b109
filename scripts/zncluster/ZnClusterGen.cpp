// ZnClusterGen: writes the groundcover clusters' programs and material blocks as the table src/Engine/Map/Zones/ZnClusterBuiltin.cpp.
// Run by scripts/zncluster/make-builtin.sh; not part of the default build.
#include "Engine/Map/Zones/ZnClusterImages.h"

#include "../GenTable.h"

#include <stdio.h>

int main (int argc, char ** argv) {
    FILE * out = GenOpen(argc, argv, "ZnClusterGen");
    if (!out)
        return 1;
    fprintf(out, "// ZnClusterBuiltin: the groundcover clusters' programs and material blocks (written by scripts/zncluster/ZnClusterGen; do not edit).\n");
    fprintf(out, "#include \"Engine/Map/Zones/ZnMapInt.h\"\n\n#include \"Base/Rtl/Assert.h\"\n\n");
    GenArray(out, "s_pixel", ZnClusterPixelProgram());
    GenArray(out, "s_vertex", ZnClusterVertexProgram());
    fprintf(out, "static const char * const s_constants[] = {\n");
    for (const std::string & name : ZnClusterProgramConstants())
        fprintf(out, "    \"%s\",\n", name.c_str());
    fprintf(out, "};\n\n");
    std::vector<std::string> materials = ZnClusterMaterials();
    for (size_t i = 0; i < materials.size(); ++i) {
        char name[32];
        snprintf(name, sizeof(name), "s_material%u", (unsigned)i);
        GenArray(out, name, materials[i]);
    }
    fprintf(out, "static const u8 * const s_materials[ZN_CLUSTER_MATERIALS] = {");
    for (size_t i = 0; i < materials.size(); ++i)
        fprintf(out, "%ss_material%u", i ? ", " : "", (unsigned)i);
    fprintf(out, "};\nstatic const u32 s_materialBytes[ZN_CLUSTER_MATERIALS] = {");
    for (size_t i = 0; i < materials.size(); ++i)
        fprintf(out, "%s%u", i ? ", " : "", (unsigned)materials[i].size());
    fprintf(out, "};\n\n");
    fprintf(out,
            "const void * ZnClusterBuiltinMaterial (u32 which, u32 * bytes) {\n"
            "    ASSERT(which < ZN_CLUSTER_MATERIALS);\n"
            "    *bytes = s_materialBytes[which];\n"
            "    return s_materials[which];\n"
            "}\n\n"
            "u32 ZnClusterBuiltinProgram (bool vertex, u32 * bytes, const void ** data, const char * const ** names) {\n"
            "    *bytes = vertex ? sizeof(s_vertex) : sizeof(s_pixel);\n"
            "    *data  = vertex ? s_vertex : s_pixel;\n"
            "    *names = s_constants;\n"
            "    return (u32)arrsize(s_constants);\n"
            "}\n");
    return fclose(out) ? 1 : 0;
}
