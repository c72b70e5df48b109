// GrQueueBench: recording and flushing device commands to a back-end that only walks them, against a plain loop.
#include "Bench.h"

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"

#include <string.h>
#include <vector>

namespace {

const u32 COMMANDS = 100000;

u64 s_walkSum;

// What a back-end that draws nothing still does: read each record's type.
DdiResult WalkRun (void *, const DdiCommand * command) {
    s_walkSum += command->type;
    return DDI_OK;
}

DdiResult WalkEntry (u32, u32 bytes, const void * records) {
    return GrDdiWalk(bytes, records, WalkRun, nullptr);
}

// The mix of a typical frame's small records: clears, fog, viewports, updates.
void Record (CGrDevice * device) {
    for (u32 i = 0; i < COMMANDS; ++i) {
        switch (i & 3) {
            case 0: {
                DdiCmdClear * command = (DdiCmdClear *)GrDeviceQueueAppend(device, GR_QUEUE_DRAW, sizeof(DdiCmdClear));
                command->hdr.type     = DDI_CMD_CLEAR;
                command->flags        = 3;
                command->color        = i;
                break;
            }
            case 1: {
                DdiCmdSetFog * command = (DdiCmdSetFog *)GrDeviceQueueAppend(device, GR_QUEUE_DRAW, sizeof(DdiCmdSetFog));
                command->hdr.type      = DDI_CMD_SET_FOG;
                command->color         = i;
                command->fogNear       = 1.0f;
                command->fogFar        = 100.0f;
                command->applyNow      = 1;
                break;
            }
            case 2: {
                DdiCmdSetViewport * command =
                    (DdiCmdSetViewport *)GrDeviceQueueAppend(device, GR_QUEUE_DRAW, sizeof(DdiCmdSetViewport));
                command->hdr.type = DDI_CMD_SET_VIEWPORT;
                command->x0 = command->y0 = 0.0f;
                command->x1 = command->y1 = 1.0f;
                command->applyNow         = 1;
                break;
            }
            default: {
                DdiCmdUpdateTexture * command =
                    (DdiCmdUpdateTexture *)GrDeviceQueueAppend(device, GR_QUEUE_RESOURCE, 28);
                command->hdr.type  = DDI_CMD_UPDATE_TEXTURE;
                command->textureId = i;
                command->left = command->top = 0;
                command->right = command->bottom = 16;
                break;
            }
        }
    }
}

// The same bytes written into two plain buffers and walked by a plain loop.
u64 PlainWalk (const u8 * bytes, size_t count) {
    u64 sum = 0;
    for (size_t at = 0; at < count;) {
        const DdiCommand * command = (const DdiCommand *)(bytes + at);
        sum += command->type;
        at += command->size;
    }
    return sum;
}

void Plain (std::vector<u8> & draw, std::vector<u8> & resource) {
    size_t drawAt = 0, resourceAt = 0;
    for (u32 i = 0; i < COMMANDS; ++i) {
        switch (i & 3) {
            case 0: {
                DdiCmdClear * command = (DdiCmdClear *)(draw.data() + drawAt);
                drawAt += sizeof(*command);
                command->hdr  = {sizeof(*command), DDI_CMD_CLEAR};
                command->flags = 3;
                command->color = i;
                break;
            }
            case 1: {
                DdiCmdSetFog * command = (DdiCmdSetFog *)(draw.data() + drawAt);
                drawAt += sizeof(*command);
                command->hdr      = {sizeof(*command), DDI_CMD_SET_FOG};
                command->color    = i;
                command->fogNear  = 1.0f;
                command->fogFar   = 100.0f;
                command->applyNow = 1;
                break;
            }
            case 2: {
                DdiCmdSetViewport * command = (DdiCmdSetViewport *)(draw.data() + drawAt);
                drawAt += sizeof(*command);
                command->hdr = {sizeof(*command), DDI_CMD_SET_VIEWPORT};
                command->x0 = command->y0 = 0.0f;
                command->x1 = command->y1 = 1.0f;
                command->applyNow         = 1;
                break;
            }
            default: {
                DdiCmdUpdateTexture * command = (DdiCmdUpdateTexture *)(resource.data() + resourceAt);
                resourceAt += sizeof(*command);
                command->hdr       = {sizeof(*command), DDI_CMD_UPDATE_TEXTURE};
                command->textureId = i;
                command->left = command->top = 0;
                command->right = command->bottom = 16;
                break;
            }
        }
    }
    s_walkSum += PlainWalk(resource.data(), resourceAt);
    s_walkSum += PlainWalk(draw.data(), drawAt);
}

} // namespace

int main () {
    GrSetDispatchForTest(WalkEntry);
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
    if (!device) {
        printf("GrQueueBench: no device\n");
        return 1;
    }
    CGrDevice * ptr = GrDeviceLookup(device);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceValidate(device);

    // The queues keep their storage between flushes, as they do frame after frame.
    Record(ptr);
    GrDeviceFlushQueues(ptr);
    double core = BenchTime(
        [&] {
            Record(ptr);
            GrDeviceFlushQueues(ptr);
        },
        9);

    std::vector<u8> draw(COMMANDS * 32), resource(COMMANDS * 32);
    Plain(draw, resource);
    double plain = BenchTime([&] { Plain(draw, resource); }, 9);

    BenchReport("record + flush 100,000 commands", core, "plain write + walk", plain, COMMANDS);
    printf("goal: ratio under 2\n");
    BenchKeep(s_walkSum);

    HandleClose(device);
    GrSetDispatchForTest(nullptr);
    return 0;
}
