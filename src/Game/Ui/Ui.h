// Ui: the UI shell as the main context sees it: start, shutdown, root frame, frame-rate limit.
#pragma once

#include "Base/Rtl/Types.h"

struct LogQueue;

// cap: the window state's cap (0 = none). Applies the preference "FpsLimit",
// the device's refresh rate, the 15..400 clamp and the `fps` option, and
// sets the result with EventSetFrameRate. Returns the rate set.
unsigned UiApplyFrameRateLimit (unsigned cap);

// The UI start: the graphics device and its window. logQueue is the address
// of the main log queue, loginParams the log-in block. False when the start
// cannot go on (the device window cannot be made); the quit event is queued then.
bool UiInitialize (LogQueue ** logQueue, const void * loginParams);
// Starts the frame system with the UI's device, which builds the root frame;
// once, when the game starts, on the interactive event context.
void UiCreateRoot ();
// Whether the root frame exists: from UiCreateRoot to UiShutdown.
bool UiHasRoot ();
// One frame: the agent view's queued actions are played; then, once the
// root frame exists, the text cache is aged by the frame's elapsed time, the
// window cleared to black and presented, and the frame's temporary texts
// released (no window before the game start).
void UiDrawFrame (u32 elapsedMs);
// Stops the frame system, which destroys every frame, and destroys the device.
void UiShutdown ();
