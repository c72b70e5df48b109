// ModelMtlGen: writes the model runtime's built-in material images and program as the table src/Engine/Model/ModelMtlBuiltin.cpp.
// Run by scripts/mdlmat/make-builtin.sh; not part of the default build.
#include "Engine/Model/ModelMtlImages.h"

#include "../GenTable.h"

#include <stdio.h>

int main (int argc, char ** argv) {
    FILE * out = GenOpen(argc, argv, "ModelMtlGen");
    if (!out)
        return 1;
    fprintf(out, "// ModelMtlBuiltin: the built-in material images and program of the model runtime (written by scripts/mdlmat/ModelMtlGen; do not edit).\n");
    fprintf(out, "#include \"Engine/Model/ModelMatInt.h\"\n\n#include \"Base/Rtl/Assert.h\"\n\n");
    std::vector<std::string> images = ModelMtlImages();
    for (size_t i = 0; i < images.size(); ++i) {
        char name[32];
        snprintf(name, sizeof(name), "s_image%u", (unsigned)i);
        GenArray(out, name, images[i]);
    }
    GenArray(out, "s_program", ModelMtlProgram());
    fprintf(out, "static const char * const s_programConstants[] = {\n");
    for (const std::string & name : ModelMtlProgramConstants())
        fprintf(out, "    \"%s\",\n", name.c_str());
    fprintf(out, "};\n\n");
    fprintf(out, "static const u8 * const s_images[MODEL_MTL_IMAGES] = {");
    for (size_t i = 0; i < images.size(); ++i)
        fprintf(out, "%ss_image%u", i ? ", " : "", (unsigned)i);
    fprintf(out, "};\nstatic const u32 s_imageBytes[MODEL_MTL_IMAGES] = {");
    for (size_t i = 0; i < images.size(); ++i)
        fprintf(out, "%s%u", i ? ", " : "", (unsigned)images[i].size());
    fprintf(out, "};\n\n");
    fprintf(out,
            "const void * ModelMtlBuiltinImage (u32 image, u32 * bytes) {\n"
            "    ASSERT(image < MODEL_MTL_IMAGES);\n"
            "    *bytes = s_imageBytes[image];\n"
            "    return s_images[image];\n"
            "}\n\n"
            "u32 ModelMtlBuiltinProgram (u32 * bytes, const void ** data, const char * const ** names) {\n"
            "    *bytes = sizeof(s_program);\n"
            "    *data  = s_program;\n"
            "    *names = s_programConstants;\n"
            "    return (u32)arrsize(s_programConstants);\n"
            "}\n");
    return fclose(out) ? 1 : 0;
}
