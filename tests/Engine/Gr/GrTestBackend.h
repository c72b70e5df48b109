// GrTestBackend: a recording back-end behind the dispatch seam: copies every call's records and answers by script.
#pragma once

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrDev.h"

#include <functional>
#include <stdint.h>
#include <string.h>
#include <vector>

namespace GrTestBackend {

// One call of the back-end entry: the device index and a copy of its bytes.
struct Call {
    u32             deviceIndex;
    std::vector<u8> bytes;

    // The records in the order the back-end walks them.
    std::vector<const DdiCommand *> Records () const {
        std::vector<const DdiCommand *> out;
        size_t                          at = 0;
        while (at + sizeof(DdiCommand) <= bytes.size()) {
            const DdiCommand * command = (const DdiCommand *)(bytes.data() + at);
            out.push_back(command);
            u32 step = command->type == DDI_CMD_DRAW_BATCH ? ((const DdiCmdDrawBatch *)command)->total
                                                           : command->size;
            if (step < sizeof(DdiCommand))
                break;
            at += step;
        }
        return out;
    }
    bool Has (u32 type) const {
        for (const DdiCommand * command : Records())
            if (command->type == type)
                return true;
        return false;
    }
};

// The script: a per-command answer (default: as a working device would).
// Commands run on the live records, so upcalls and appends made by the
// script happen inside the command, as a real back-end's do.
struct Backend {
    std::vector<Call>                                      calls;
    std::function<DdiResult(u32, const DdiCommand *)>      script;
    const GrUpcallTable *                                  upcalls = nullptr;
    // What DDI_CMD_READ_FRAME delivers: null means no pixels.
    const void *                                           sourceBits   = nullptr;
    u32                                                    sourceFormat = 0;
    u32                                                    sourceDims[2] = {0, 0};
    u32                                                    sourcePitch   = 0;

    static Backend *& Active () {
        static Backend * s_active;
        return s_active;
    }

    Backend () {
        Active() = this;
        GrSetDispatchForTest(Entry);
    }
    ~Backend () {
        GrSetDispatchForTest(nullptr);
        Active() = nullptr;
    }

    // A device's default duties, enough for the core to run.
    DdiResult Default (u32 deviceIndex, const DdiCommand * command) {
        switch (command->type) {
            case DDI_CMD_IDENTIFY_ADAPTER: {
                const DdiCmdIdentifyAdapter * identify = (const DdiCmdIdentifyAdapter *)command;
                if (identify->flags)
                    *identify->flags = 0;
                return DDI_OK;
            }
            case DDI_CMD_CREATE_DEVICE: {
                // As a back-end does: it keeps the table and reports the
                // largest texture through it, without marking an update.
                upcalls = ((const DdiCmdCreateDevice *)command)->upcalls;
                typedef void (*SetMetric)(u32, u32, u32, u32, bool);
                ((SetMetric)upcalls->entry[GR_UPCALL_SET_MODE_METRIC])(deviceIndex, GR_MODE_WINDOWED,
                                                                       GR_METRIC_TEXTURE_MAX_CX, 4096, false);
                return DDI_OK;
            }
            case DDI_CMD_READ_FRAME: {
                const DdiCmdReadFrame * read = (const DdiCmdReadFrame *)command;
                read->callback(read->bits, read->format, &read->width, sourceBits, sourceFormat, sourceDims,
                               sourcePitch);
                return DDI_OK;
            }
            default:
                return DDI_OK;
        }
    }

    static DdiResult Run (void * context, const DdiCommand * command) {
        Backend * self = (Backend *)context;
        u32       index = self->runningDevice;
        if (self->script)
            return self->script(index, command);
        return self->Default(index, command);
    }

    static DdiResult Entry (u32 deviceIndex, u32 bytes, const void * records) {
        Backend * self = Active();
        Call      call;
        call.deviceIndex = deviceIndex;
        call.bytes.assign((const u8 *)records, (const u8 *)records + bytes);
        self->calls.push_back(std::move(call));
        self->runningDevice = deviceIndex;
        return GrDdiWalk(bytes, records, Run, self);
    }

    // Every record of every call since the last Clear, in order.
    std::vector<const DdiCommand *> AllRecords () const {
        std::vector<const DdiCommand *> out;
        for (const Call & call : calls)
            for (const DdiCommand * command : call.Records())
                out.push_back(command);
        return out;
    }
    const DdiCommand * Last (u32 type) const {
        const DdiCommand * found = nullptr;
        for (const DdiCommand * command : AllRecords())
            if (command->type == type)
                found = command;
        return found;
    }
    size_t CountOf (u32 type) const {
        size_t n = 0;
        for (const DdiCommand * command : AllRecords())
            n += command->type == type;
        return n;
    }
    void Clear () { calls.clear(); }

    u32 runningDevice = 0;
};

// A word of a record at a byte offset, read as the back-ends read it.
inline u32 Word (const DdiCommand * command, u32 offset) {
    u32 word;
    memcpy(&word, (const u8 *)command + offset, 4);
    return word;
}
inline float Float (const DdiCommand * command, u32 offset) {
    float value;
    memcpy(&value, (const u8 *)command + offset, 4);
    return value;
}
inline uintptr_t Pointer (const DdiCommand * command, u32 offset) {
    uintptr_t value;
    memcpy(&value, (const u8 *)command + offset, sizeof(value));
    return value;
}

} // namespace GrTestBackend
