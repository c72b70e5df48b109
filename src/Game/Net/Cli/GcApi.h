// GcApi: the network client's start and stop (declared with the public face in Game/Net/Cli/NetGameClient.h).
#pragma once

// Sets the flush queue's interval; when the queue is then due it is flushed
// at once.
void GcSetSendDelay (unsigned ms);
