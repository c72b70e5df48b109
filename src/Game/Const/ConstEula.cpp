// ConstEula: the licence-agreement text files per territory and program language.
#include "Game/Const/ConstItem.h"

#include "Base/Rtl/Assert.h"

// A file id as the archive path MakeArchiveFilePath writes.
#define EULA_PATH(id) { (wchar_t)(((id) - 1) % 65280 + 256), (wchar_t)(((id) - 1) / 65280 + 256), 0 }

// French, German and Spanish have texts of their own; every other language
// reads the English one.
#define EULA_ENGLISH EULA_PATH(381417)
#define EULA_FILES                                                                                          \
    {                                                                                                       \
        EULA_ENGLISH, EULA_ENGLISH, EULA_PATH(381418), EULA_PATH(381419), EULA_ENGLISH, EULA_PATH(381420), \
        EULA_ENGLISH, EULA_ENGLISH, EULA_ENGLISH, EULA_ENGLISH, EULA_ENGLISH                               \
    }
#define EULA_VERSION 25

static const ConstEula s_eula[CONST_EULA_TERRITORIES] = {
    { 0, EULA_VERSION, EULA_FILES }, { 1, EULA_VERSION, EULA_FILES }, { 2, EULA_VERSION, EULA_FILES },
    { 3, EULA_VERSION, EULA_FILES }, { 4, EULA_VERSION, EULA_FILES }, { 5, EULA_VERSION, EULA_FILES },
    { 6, EULA_VERSION, EULA_FILES },
};

const ConstEula * ConstEulaGet (unsigned index) {
    ASSERT(index < arrsize(s_eula));
    ASSERT(s_eula[index].territory == index);
    return &s_eula[index];
}
