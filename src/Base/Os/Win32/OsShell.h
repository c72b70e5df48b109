// OsShell: hands a document or web address to the shell, which opens it with its default program.
#pragma once

// The shell's "open" verb on the target; false when the shell refused it.
bool OsShellOpen (const wchar_t * target);
