// Product: the identity constants of the program.
#include "Base/Rtl/Product.h"

const wchar_t * ProductGetName () {
    return L"Valdren";
}

const wchar_t * ProductGetTag () {
    return L"Vd";
}

const wchar_t * ProductGetShortNameW () {
    return L"vd1";
}

const char * ProductGetShortNameA () {
    return "vd1";
}

unsigned ProgramGetId () {
    return 1;
}

unsigned ProgramGetBuild () {
    return 38033;
}
