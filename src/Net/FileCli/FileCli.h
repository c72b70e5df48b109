// FileCli: the file client as the program sees it before it runs: the server port in use.
#pragma once

// The file servers' port in use: 6112 until another is chosen.
unsigned FcGetClientPort ();
