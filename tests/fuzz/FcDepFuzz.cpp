// FcDepFuzz: dependency tables from untrusted bytes, parsed, listed and expanded whole.
#include "FuzzUtil.h"

#include "Net/FileCli/FcInt.h"

#include <map>
#include <vector>

struct DepFuzzEntry {
    u32              fileId;
    u32              baseId;
    std::vector<u32> deps;
};

// The table file read by its rules, plainly: the code of its first fault.
static unsigned DepFuzzRead (const uint8_t * data, unsigned bytes, std::vector<DepFuzzEntry> * entries) {
    auto word = [data](unsigned at) {
        return (u32)data[at] | (u32)data[at + 1] << 8 | (u32)data[at + 2] << 16 | (u32)data[at + 3] << 24;
    };
    if (bytes < 4)
        return FC_DEP_SHORT;
    if (word(0))
        return FC_DEP_RESERVED;
    unsigned at = 4;
    while (at < bytes) {
        if (bytes - at < 8)
            return FC_DEP_SHORT;
        DepFuzzEntry entry = { word(at), word(at + 4), {} };
        at += 8;
        if (!entry.fileId)
            return FC_DEP_ZERO_FILE;
        if (!entry.baseId)
            return FC_DEP_ZERO_BASE;
        for (;;) {
            if (bytes - at < 4)
                return FC_DEP_UNTERMINATED;
            u32 dep = word(at);
            at += 4;
            if (!dep)
                break;
            entry.deps.push_back(dep);
        }
        entries->push_back(entry);
    }

    std::map<u32, unsigned> index;
    for (unsigned i = 0; i < entries->size(); ++i) {
        if (!index.emplace((*entries)[i].baseId, i).second)
            return FC_DEP_DUPLICATE;
    }
    for (const DepFuzzEntry & entry : *entries) {
        for (u32 dep : entry.deps) {
            if (!index.count(dep))
                return FC_DEP_UNKNOWN_DEP;
        }
    }
    // Peeling off the entries that nothing left depends on ends with every
    // entry exactly when there is no cycle.
    std::vector<unsigned> needers(entries->size());
    for (const DepFuzzEntry & entry : *entries) {
        for (u32 dep : entry.deps)
            ++needers[index[dep]];
    }
    std::vector<unsigned> free;
    for (unsigned i = 0; i < entries->size(); ++i) {
        if (!needers[i])
            free.push_back(i);
    }
    size_t peeled = 0;
    while (!free.empty()) {
        unsigned i = free.back();
        free.pop_back();
        ++peeled;
        for (u32 dep : (*entries)[i].deps) {
            if (!--needers[index[dep]])
                free.push_back(index[dep]);
        }
    }
    return peeled == entries->size() ? FC_DEP_OK : FC_DEP_CYCLE;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size > 1 << 16)
        return 0;
    FuzzBlock file(data, (unsigned)size);
    std::vector<DepFuzzEntry> entries;
    unsigned expected = DepFuzzRead(file.data, file.bytes, &entries);

    TArray<FcDepPair> listed;
    bool listedOk = FcDepListFile(file.bytes, file.data, &listed);
    unsigned code = FcDepParse(file.bytes, file.data);
    FUZZ_CHECK(code == expected);
    FUZZ_CHECK(listedOk == (code == FC_DEP_OK));

    TArray<FcDepPair> all;
    FcDepListAll(&all);
    if (code != FC_DEP_OK) {
        FUZZ_CHECK(!all.Count() && !listed.Count());
        return 0;
    }
    FUZZ_CHECK(all.Count() == entries.size() && listed.Count() == entries.size());
    for (unsigned i = 0; i < entries.size(); ++i) {
        FUZZ_CHECK(all[i].fileId == entries[i].fileId && all[i].baseId == entries[i].baseId);
        FUZZ_CHECK(listed[i].fileId == entries[i].fileId && listed[i].baseId == entries[i].baseId);
    }

    // Everything asked for: every entry once, each after all it depends on.
    SortFileDepend * state = nullptr;
    TArray<FcDepPair> expanded(all);
    FcDepExpand(&expanded, &state, false);
    FUZZ_CHECK(expanded.Count() == entries.size());
    std::map<u32, unsigned> position;
    for (unsigned i = 0; i < expanded.Count(); ++i)
        FUZZ_CHECK(position.emplace(expanded[i].baseId, i).second);
    for (const DepFuzzEntry & entry : entries) {
        FUZZ_CHECK(position.count(entry.baseId));
        FUZZ_CHECK(expanded[position[entry.baseId]].fileId == entry.fileId);
        for (u32 dep : entry.deps)
            FUZZ_CHECK(position[dep] < position[entry.baseId]);
    }

    // Without dependencies the same request gives the table in its order.
    TArray<FcDepPair> alone(all);
    FcDepExpand(&alone, &state, true);
    FUZZ_CHECK(alone.Count() == all.Count());
    for (unsigned i = 0; i < all.Count(); ++i)
        FUZZ_CHECK(alone[i].baseId == all[i].baseId && alone[i].fileId == all[i].fileId);

    FcDepFreeState(state);
    FcDepClear();
    return 0;
}
