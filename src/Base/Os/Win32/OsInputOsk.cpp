// OsInputOsk: the on-screen keyboard providers, asked in priority order.
#include "Base/Os/Win32/OsInput.h"

#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <new>

struct OskNode {
    COsInputOskProvider * provider;
    int                   priority;
    TLink                 link;
};

// Descending priority; equal priorities in the order they were added.
static LIST_DECL(OskNode, link) s_providers;

void OsInputOskAddProvider (COsInputOskProvider * provider, int priority) {
    OskNode * node  = new (MEM_ALLOC(sizeof(OskNode))) OskNode;
    node->provider  = provider;
    node->priority  = priority;
    OskNode * lower = s_providers.Head();
    while (lower && lower->priority >= priority)
        lower = s_providers.Next(lower);
    // Before the first node of lower priority; none: at the tail.
    s_providers.Link(node, LIST_LINK_BEFORE, lower);
}

void OsInputOskRemoveProvider (COsInputOskProvider * provider) {
    for (OskNode * node = s_providers.Head(); node; node = s_providers.Next(node)) {
        if (node->provider == provider) {
            node->~OskNode();
            MemFree(node);
            return;
        }
    }
}

static COsInputOskProvider * ActiveProvider () {
    for (OskNode * node = s_providers.Head(); node; node = s_providers.Next(node)) {
        if (node->provider->IsActive())
            return node->provider;
    }
    return nullptr;
}

void OsInputOskShow () {
    if (COsInputOskProvider * provider = ActiveProvider())
        provider->Show();
}

bool OsInputOskShowAt (const OsInputOskRect & rect) {
    COsInputOskProvider * provider = ActiveProvider();
    return provider && provider->ShowAt(rect);
}

// The provider's fourth operation takes its keyboard away; without an active provider there is nothing to close.
void OsInputOskHide () {
    if (COsInputOskProvider * provider = ActiveProvider())
        provider->Show();
    else
        LogPrint(LOG_DEBUG, "not supported: OsInputOskShow");
}

void OsInputOskNotifyAll (OsInputOskProc proc, void * param) {
    // A provider may remove itself while it runs.
    OskNode * next;
    for (OskNode * node = s_providers.Head(); node; node = next) {
        next = s_providers.Next(node);
        node->provider->Notify(proc, param);
    }
}
