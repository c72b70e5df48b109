// CommCliSeam: the authentication service a kept chat line is passed on to, which the fuzz build never has (its
// target takes the lines through the communication client's own seam).
#include "Game/Net/Cli/GcAuthCmd.h"

void NetGameClientSendCommValue (const wchar_t text[]) {
    (void)text;
}
