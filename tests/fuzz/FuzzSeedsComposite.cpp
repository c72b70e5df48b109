// FuzzSeedsComposite: seeds of the composite data file target, written by the tests' own data file writer.
#include "FuzzSeeds.h"

#include "../Game/Composite/CompositeDataWriter.h"

namespace Cw = CompositeDataWriter;

void CompositeDataSeeds () {
    const char * target = "CompositeDataFuzz";
    auto         put    = [target](const char * name, const std::string & bytes) {
        WriteSeed(target, name, bytes.data(), bytes.size());
    };
    put("empty-tables", Cw::File().Add(0).Bytes());

    Cw::File races;
    races.tables = 3;
    races.List(1, 7, 12, { 5, 6 }).List(0, 3, 10, { 7 }).List(2, 9, 1, { 1, 2, 3 });
    races.Add(0)
        .Add(Cw::Word(14, 0, 0, 0x401), { 0x100, 0x1AA })
        .Add(Cw::Word(10, 2, Cw::kOverlay | Cw::kTintSkin, 0x7FF), { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 })
        .Add(Cw::Word(19, 10, Cw::kDev, 0x020), { 0x30 });
    races.trailing = "abc";
    put("races", races.Bytes());

    Cw::File cut = races;
    cut.trailing.clear();
    std::string cutBytes = cut.Bytes();
    put("file-cut-short", cutBytes.substr(0, cutBytes.size() - 2));

    put("large", Cw::Large(300).Bytes());
}
