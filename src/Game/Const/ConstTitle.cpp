// ConstTitle: the titles' client data: each title's name text.
#include "Game/Const/Const.h"

#include "Base/Rtl/Assert.h"

static const ConstTitleClientData s_titleClientData[CONST_TITLES] = {
    { 0, 16419 },  { 1, 27516 },  { 2, 27524 },  { 3, 32056 },  { 4, 32071 },  { 5, 32086 },  { 6, 32095 },
    { 7, 32104 },  { 8, 32109 },  { 9, 32119 },  { 10, 32125 }, { 11, 32129 }, { 12, 32139 }, { 13, 32149 },
    { 14, 32153 }, { 15, 39320 }, { 16, 39328 }, { 17, 51047 }, { 18, 51149 }, { 19, 51158 }, { 20, 53240 },
    { 21, 55298 }, { 22, 57300 }, { 23, 57716 }, { 24, 58718 }, { 25, 58722 }, { 26, 58727 }, { 27, 58731 },
    { 28, 58736 }, { 29, 58740 }, { 30, 58744 }, { 31, 58748 }, { 32, 58752 }, { 33, 58756 }, { 34, 57731 },
    { 35, 61734 }, { 36, 61738 }, { 37, 61742 }, { 38, 70085 }, { 39, 70098 }, { 40, 70111 }, { 41, 70124 },
    { 42, 72137 }, { 43, 81193 }, { 44, 82604 }, { 45, 84011 }, { 46, 84021 }, { 47, 88535 },
};

const ConstTitleClientData * ConstTitleGetClientData (unsigned index) {
    ASSERT(index < arrsize(s_titleClientData));
    return &s_titleClientData[index];
}
