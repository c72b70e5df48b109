// ItemNameFuzz: item names and descriptions composed from the server's item data and modifier words:
// whatever the words name, the builder must not fail and its texts must be valid coded strings.
#include "FuzzUtil.h"

#include "Engine/Text/Text.h"
#include "Game/Item/ItemCli.h"
#include "Game/Item/ItemName.h"

static u32 Word (const uint8_t * bytes) {
    return (u32)bytes[0] | ((u32)bytes[1] << 8) | ((u32)bytes[2] << 16) | ((u32)bytes[3] << 24);
}

// The input: a head of ITEM_NAME_FUZZ_HEAD bytes {item type, request flags
// (low byte), request flags (high byte), quantity, item flags (4 bytes),
// amount (2 bytes), param (2 bytes), value (2 bytes), spare (2 bytes)}, then
// the modifier code, four bytes a word, little-endian.
enum { ITEM_NAME_FUZZ_HEAD = 16 };

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 12 || size < ITEM_NAME_FUZZ_HEAD)
        return 0;
    static ItemNameBuilder s_builder;
    static TextBuffer      s_base;
    // The text context is the default property context's, as outside every event context.
    static bool            s_ready = [] {
        ItemTypeTableInitDefaults();
        ItemTypeTableInitValues();
        ItemNameBuilderInit(&s_builder);
        TextBuildIntoParams(&s_base, 30001, TEXT_PARAM_NUM1, 7u, 0);
        return true;
    }();
    (void)s_ready;

    FuzzBlock       block(data, (unsigned)size);
    const uint8_t * head      = block.data;
    const u32       itemType  = head[0] % 50;        // a few types past the table as well
    const u32       request   = head[1] | ((u32)head[2] << 8);
    const u32       quantity  = head[3];
    const u32       itemFlags = Word(head + 4);
    const u32       amount    = head[8] | ((u32)head[9] << 8);
    const u32       param     = head[10] | ((u32)head[11] << 8);
    const u32       value     = head[12] | ((u32)head[13] << 8);

    const unsigned count = (block.bytes - ITEM_NAME_FUZZ_HEAD) / 4;
    FuzzBlock      codeBlock(count * sizeof(u32));
    u32 *          code = (u32 *)codeBlock.data;
    for (unsigned i = 0; i < count; ++i)
        code[i] = Word(block.data + ITEM_NAME_FUZZ_HEAD + 4 * i);

    const wchar_t * name        = nullptr;
    const wchar_t * single      = nullptr;
    const wchar_t * description = nullptr;
    ItemNameBuild(&s_builder, s_base.Data(), quantity, itemType, value, request, itemFlags, amount, param, count,
                  count ? code : nullptr, &name, &single, &description);
    FUZZ_CHECK(name && TextValidateCoded(name));
    FUZZ_CHECK(single && TextValidateCoded(single));
    FUZZ_CHECK(!description || TextValidateCoded(description));
    TextFrameCleanup();
    return 0;
}
