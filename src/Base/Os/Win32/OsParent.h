// OsParent: what the process that started the program learns from its standard error: its process id, each box shown, its start and the end of its shutdown.
#pragma once

// A launcher or script that runs the program without a desktop anyone sees
// (or whose log cannot be written) learns from these lines what the log
// would tell it. Each is a line of its own, framed as the crash report's
// head is ("*--> Crash <--*"), so that it stands apart from other output:
//   *--> Process <id> <--*     the process id, in decimal, at start-up
//   *--> Box <--*              a box is shown: the lines after it, up to
//   *--> End of box <--*       this one, are its title, an empty line, its text
//   *--> Started <--*          the program's work has begun (the game started)
//   *--> Shut down <--*        the shutdown has run to its end
void OsParentTellStart ();
// A null or empty caption: the text already starts with the title and an
// empty line (the download's windows carry their title so).
void OsParentTellBox (const char * caption, const char * text);
void OsParentTellStarted ();
void OsParentTellShutdown ();
