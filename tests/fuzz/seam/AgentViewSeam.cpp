// AgentViewSeam: the frame system's broadcasts, which no frame hears in the fuzz build, for the agent view.
#include "Engine/Frame/Frame.h"

void FrameBroadcast (u32 msgId, void * data, void * result) {
    (void)msgId;
    (void)data;
    (void)result;
}
