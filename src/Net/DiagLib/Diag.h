// Diag: the network diagnostic tool, run instead of the game with the `diag` option.
#pragma once

// The log file's name; the caller puts it into the user data folder.
const wchar_t * DiagGetLogFileName ();
// Runs the tool and returns when it is done; its findings go to the log file.
void DiagRun (const wchar_t * logPath);
