// ItemName: the item-name builder (placeholder: the base name only).
#include "Game/Item/ItemName.h"

#include "Engine/Text/Text.h"

void ItemNameBuilderInit (ItemNameBuilder * builder) {
    builder->outName.Clear();
    builder->outSingleName.Clear();
}

void ItemNameBuilderDestroy (ItemNameBuilder * builder) {
    builder->outName.Free();
    builder->outSingleName.Free();
}

const wchar_t * ItemNameBuild (ItemNameBuilder * builder, const wchar_t * baseName, u32, u32, u32, u32, u32, u32,
                               u32, u32, const u32 *, const wchar_t ** outName, const wchar_t ** outSingleName,
                               const wchar_t ** outDescription) {
    const wchar_t * last = nullptr;
    const wchar_t * name = baseName ? baseName : L"";
    if (outName) {
        builder->outName.Clear();
        TextAppendCoded(&builder->outName, name);
        last = *outName = builder->outName.Data();
    }
    if (outSingleName) {
        builder->outSingleName.Clear();
        TextAppendCoded(&builder->outSingleName, name);
        last = *outSingleName = builder->outSingleName.Data();
    }
    if (outDescription)
        *outDescription = nullptr;
    return last;
}

const wchar_t * ItemNameFormatAmount (u32 amount, bool) {
    return TextBuildParams(2498, TEXT_PARAM_NUM1, amount, TEXT_PARAM_END);
}

u32 ItemNameGetTypeText (u32) {
    return 100298;
}

bool ItemTypeAcceptsComponent (u32, u32) {
    return false;
}

bool ItemTypeAcceptsUpgrade (u32, u32, u32, bool) {
    return false;
}
