// ContainerBench: growable-array operations timed against std::vector doing the same work.
#include "Base/Rtl/Array.h"
#include "Bench.h"

#include <vector>

static const unsigned kCount = 1000000;

int main () {
    printf("ContainerBench: %u elements of 4 bytes\n", kCount);

    std::vector<u32> source(kCount);
    for (unsigned i = 0; i < kCount; ++i)
        source[i] = i * 2654435761u;

    // Append one element at a time into a new array (growth included).
    double arrAdd = BenchTime([] {
        TArray<u32> a;
        for (unsigned i = 0; i < kCount; ++i)
            a.Add(i);
        BenchKeep(a.Data()[kCount - 1]);
    });
    double vecAdd = BenchTime([] {
        std::vector<u32> v;
        for (unsigned i = 0; i < kCount; ++i)
            v.push_back(i);
        BenchKeep(v[kCount - 1]);
    });
    BenchReport("TArray Add", arrAdd, "vector push_back", vecAdd, kCount);

    // The same into storage that is already large enough: the per-element
    // cost without the growth policy's reallocations.
    double arrAddRoom = BenchTime([] {
        TArray<u32> a;
        a.SetCount(kCount);
        a.Clear();
        for (unsigned i = 0; i < kCount; ++i)
            a.Add(i);
        BenchKeep(a.Data()[kCount - 1]);
    });
    double vecAddRoom = BenchTime([] {
        std::vector<u32> v;
        v.reserve(kCount);
        for (unsigned i = 0; i < kCount; ++i)
            v.push_back(i);
        BenchKeep(v[kCount - 1]);
    });
    BenchReport("TArray Add, preallocated", arrAddRoom, "vector push_back, reserved", vecAddRoom, kCount);

    // Checked indexing over the whole array.
    TArray<u32> arr;
    arr.Append(source.data(), kCount);
    std::vector<u32> vec(source);
    double arrIndex = BenchTime([&] {
        u32 sum = 0;
        for (unsigned i = 0; i < arr.Count(); ++i)
            sum += arr[i];
        BenchKeep(sum);
    });
    double vecIndex = BenchTime([&] {
        u32 sum = 0;
        for (size_t i = 0; i < vec.size(); ++i)
            sum += vec[i];
        BenchKeep(sum);
    });
    BenchReport("TArray operator[]", arrIndex, "vector operator[]", vecIndex, kCount);

    // Refill from a buffer, then pop every element.
    double arrPop = BenchTime([&] {
        arr.Clear();
        arr.Append(source.data(), kCount);
        u32 sum = 0;
        while (arr.Count())
            sum += arr.Pop();
        BenchKeep(sum);
    });
    double vecPop = BenchTime([&] {
        vec.assign(source.begin(), source.end());
        u32 sum = 0;
        while (!vec.empty()) {
            sum += vec.back();
            vec.pop_back();
        }
        BenchKeep(sum);
    });
    BenchReport("TArray refill + Pop", arrPop, "vector assign + pop_back", vecPop, kCount);

    // Unordered deletion from the front: the last element fills the hole.
    double arrDel = BenchTime([&] {
        arr.Clear();
        arr.Append(source.data(), kCount);
        while (arr.Count())
            arr.DeleteUnordered(0);
        BenchKeep(arr.Count());
    });
    double vecDel = BenchTime([&] {
        vec.assign(source.begin(), source.end());
        while (!vec.empty()) {
            vec[0] = vec.back();
            vec.pop_back();
        }
        BenchKeep(vec.size());
    });
    BenchReport("TArray refill + DeleteUnordered", arrDel, "vector assign + swap-pop", vecDel, kCount);
    return 0;
}
