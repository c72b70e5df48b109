// GrDdiLeast: the queue append of the id table until the device's queues exist.
#include "Engine/Gr/GrDdi.h"
#include "Base/Rtl/Assert.h"

// LEAST STAND-IN: the device's command queues replace this file. Until they
// exist no device can have built an object, so nothing may be queued.
DdiCommand * GrDdiQueueAppend (u32 deviceIndex, u32 queue, u32 bytes) {
    FATAL("no device queues yet");
}
