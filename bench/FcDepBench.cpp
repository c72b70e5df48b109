// FcDepBench: expanding requests on a game-sized dependency table against a plain depth-first walk over std::unordered_map.
#include "Bench.h"

#include "Net/FileCli/FcInt.h"

#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

const unsigned kEntries = 100000;
const unsigned kAsked   = 10000;

struct DepBenchEntry {
    u32              fileId;
    u32              baseId;
    std::vector<u32> deps;
};

// Entries with distinct random base ids, each on up to four entries listed
// before it (mostly near it, as related files are), so the graph has no cycle.
std::vector<DepBenchEntry> DepBenchTable () {
    std::mt19937               rng(7);
    std::unordered_set<u32>    taken;
    std::vector<DepBenchEntry> entries(kEntries);
    for (unsigned i = 0; i < kEntries; ++i) {
        u32 baseId;
        do
            baseId = rng() | 1;
        while (!taken.insert(baseId).second);
        entries[i].baseId = baseId;
        entries[i].fileId = rng() | 1;
        unsigned deps = i ? rng() % 5 : 0;
        for (unsigned d = 0; d < deps; ++d) {
            unsigned span = i < 200 ? i : 200;
            unsigned pick = rng() % 4 ? i - 1 - rng() % span : rng() % i;
            entries[i].deps.push_back(entries[pick].baseId);
        }
    }
    return entries;
}

std::vector<u32> DepBenchFile (const std::vector<DepBenchEntry> & entries) {
    std::vector<u32> words = { 0 };
    for (const DepBenchEntry & entry : entries) {
        words.push_back(entry.fileId);
        words.push_back(entry.baseId);
        words.insert(words.end(), entry.deps.begin(), entry.deps.end());
        words.push_back(0);
    }
    return words;
}

// The reference: the same order (dependencies first, the last-listed one
// first, each file once) by a walk with its own stack over a standard map.
struct DepRefEntry {
    u32              fileId;
    std::vector<u32> deps;
};

void DepRefExpand (const std::unordered_map<u32, DepRefEntry> & table, const std::vector<u32> & asked,
                   std::vector<FcDepPair> * out) {
    std::vector<std::pair<u32, bool>> stack;
    std::unordered_set<u32>           emitted;
    out->clear();
    for (size_t i = asked.size(); i--; ) {
        if (table.count(asked[i]))
            stack.push_back({ asked[i], false });
    }
    while (!stack.empty()) {
        auto [baseId, expanded] = stack.back();
        stack.pop_back();
        if (emitted.count(baseId))
            continue;
        const DepRefEntry & entry = table.find(baseId)->second;
        if (!expanded && !entry.deps.empty()) {
            stack.push_back({ baseId, true });
            for (u32 dep : entry.deps)
                stack.push_back({ dep, false });
            continue;
        }
        emitted.insert(baseId);
        out->push_back({ entry.fileId, baseId });
    }
}

} // namespace

int main () {
    std::vector<DepBenchEntry> entries = DepBenchTable();
    std::vector<u32>           file    = DepBenchFile(entries);
    std::unordered_map<u32, DepRefEntry> table;
    for (const DepBenchEntry & entry : entries)
        table[entry.baseId] = { entry.fileId, entry.deps };

    std::mt19937     rng(11);
    std::vector<u32> asked(kAsked);
    for (u32 & baseId : asked)
        baseId = entries[rng() % kEntries].baseId;

    double parse = BenchTime([&] {
        FcDepClear();
        if (FcDepParse((unsigned)(file.size() * sizeof(u32)), file.data()) != FC_DEP_OK) {
            printf("the table did not parse\n");
            exit(1);
        }
    }, 3);
    printf("parse of a %u-entry table (%u bytes): %.2f ms\n", kEntries, (unsigned)(file.size() * 4), parse * 1e3);

    SortFileDepend *  state = nullptr;
    TArray<FcDepPair> pairs;
    std::vector<FcDepPair> reference;
    double ours = BenchTime([&] {
        pairs.Clear();
        for (u32 baseId : asked)
            pairs.Add({ 0, baseId });
        FcDepExpand(&pairs, &state, false);
        BenchKeep(pairs.Count());
    });
    double ref = BenchTime([&] {
        DepRefExpand(table, asked, &reference);
        BenchKeep(reference.size());
    });

    // Both must give the same files in the same order for the figures to mean anything.
    bool same = pairs.Count() == reference.size();
    for (unsigned i = 0; same && i < pairs.Count(); ++i)
        same = pairs[i].fileId == reference[i].fileId && pairs[i].baseId == reference[i].baseId;
    printf("expansion of %u base ids: %u files%s\n", kAsked, pairs.Count(), same ? "" : " (DIFFERS FROM THE REFERENCE)");
    BenchReport("FcDepExpand, per base id asked", ours, "unordered_map walk", ref, kAsked);
    printf("goal: ratio at most 2.00\n");

    FcDepFreeState(state);
    FcDepClear();
    return same ? 0 : 1;
}
