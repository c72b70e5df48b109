// FcHooks: what start-up hands the file client (the re-expansion of files and the event contexts), and what it does without.
#include "Net/FileCli/FcInt.h"

#include "Base/Rtl/Assert.h"

static FcExpander     s_expander;
static FcContextHooks s_context;

void FcSetExpander (const FcExpander * expander) {
    if (expander) {
        ASSERT(expander->getForbiddenKind && expander->getKindFlags && expander->expand);
        s_expander = *expander;
    }
    else {
        s_expander = FcExpander();
    }
}

void FcSetContextHooks (const FcContextHooks * hooks) {
    if (hooks) {
        ASSERT(hooks->getActive && hooks->onQuit && hooks->setBit);
        s_context = *hooks;
    }
    else {
        s_context = FcContextHooks();
    }
}

const char * FcExpandForbiddenKind (unsigned bytes, const void * data, unsigned * type) {
    return s_expander.getForbiddenKind ? s_expander.getForbiddenKind(bytes, data, type) : nullptr;
}

unsigned FcExpandKindFlags (unsigned bytes, const void * data) {
    return s_expander.getKindFlags ? s_expander.getKindFlags(bytes, data) : 0;
}

void FcExpand (u32 fileId, unsigned bytes, const void * data, bool * failed, TArray<u8> * newData, void ** slice) {
    if (s_expander.expand) {
        s_expander.expand(fileId, bytes, data, failed, newData, slice);
        return;
    }
    *failed = false;
    if (slice)
        *slice = nullptr;
}

void * FcContextActive () {
    return s_context.getActive ? s_context.getActive() : nullptr;
}

void FcContextOnQuit (FcDrainProc drain) {
    if (s_context.onQuit)
        s_context.onQuit(drain);
}

void FcContextSetBit (void * context, unsigned sequence) {
    if (context && s_context.setBit)
        s_context.setBit(context, sequence);
}
