// VersionUpgrade: the step chain, which copies no blob until the end.
#include "Base/Services/VersionUpgrade.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

unsigned VersionUpgradeChain (const void * data, unsigned bytes, unsigned fromVersion, unsigned toVersion,
                              const VersionUpgradeProc table[], void * user, TArray<u8> * out) {
    ASSERT(out);
    ASSERT(data || !bytes);

    TArray<u8>   other;
    const u8 *   current      = (const u8 *)data;
    unsigned     currentBytes = bytes;
    TArray<u8> * holder       = nullptr;   // the array holding current, if any
    bool inOut = current && out->Data() && current >= out->Data() && current < out->Data() + out->Alloc();
    if (inOut)
        holder = out;

    unsigned version = fromVersion;
    for (; version < toVersion; ++version) {
        VersionUpgradeProc proc = table ? table[version] : nullptr;
        if (!proc)
            break;
        TArray<u8> * target = holder == out ? &other : out;
        target->Clear();
        if (!proc(currentBytes, current, user, target))
            break;
        holder       = target;
        current      = target->Data();
        currentBytes = target->Count();
    }

    if (holder == &other) {
        *out = static_cast<TArray<u8> &&>(other);
    }
    else if (holder == out) {
        // Either the last step wrote out, or the input is a part of out that
        // no step replaced (a failed step wrote the other array).
        if (current != out->Data())
            MemCopy(out->Data(), current, currentBytes);
        out->SetCount(currentBytes);
    }
    else {
        // No step succeeded and the input lies outside out.
        out->SetCount(currentBytes);
        if (currentBytes)
            MemCopy(out->Data(), current, currentBytes);
    }
    return version;
}
