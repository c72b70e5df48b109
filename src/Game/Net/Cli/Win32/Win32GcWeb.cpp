// Win32GcWeb: the HTTPS session the web-portal log-in sends its requests on.
// LEAST STAND-IN: no session is opened, since no portal request is made yet;
// opening and closing do nothing.
#include "Game/Net/Cli/Win32/Win32GcWeb.h"

void GcWebOpen () {
}

void GcWebClose () {
}
