#!/bin/sh
# Fails on an #include under src/ that crosses the layers where the design does not ask for it.
#
# Three rules:
# - Base (Rtl with the platform layer, Compress, Crypt, Services) includes
#   nothing of Engine, Net or Game.
# - Engine, Net and Game include one another only for the pairs of folders in
#   CROSSINGS, each of which carries a service one offers the other.
# - The platform's system headers (HEADERS) are included only in folders named
#   Win32 and in the parts that sit over a platform interface (PLATFORM).
#   Tests and benchmarks are not checked.
#
# Every later change that adds a crossing or a platform part the design asks
# for adds its line to the list here, with the service or the reason; a line
# without one is refused.
set -eu
cd "$(dirname "$0")/.."

# <including folder> <included folder> <the service it carries>
CROSSINGS='
Game/Main  Engine/Agent   start-up and shutdown clear and update the agents
Game/Main  Engine/Event   start-up runs the main event context, its timers and input
Game/Main  Engine/Gr      the main context reads the device mode
Game/Main  Engine/Model   start-up sets the model loader going and shuts it down
Game/Main  Engine/Sound   start-up and shutdown of sound, its profile and the active-application state
Game/Main  Engine/Text    start-up sets the coded-text string count
Game/Main  Net/DiagLib    the diagnostic tool option runs the tool and names its log
Game/Main  Net/FileCli    start-up reads the file client port
Game/Download Net/FileCli  the download API hands the game requests to the file client and reads its progress
Game/Main  Net/GameLib    start-up opens and closes the game-client API, its install flag and server address
Engine/Agent   Net/Msg  the message tables of the agents register on the game channel
Game/Account   Net/Msg  the message tables of the account client register on the game channel
Game/Char      Net/Msg  the message tables of the character client register on the game channel
Game/Cinematic Net/Msg  the message tables of the cinematic client register on the game channel
Game/Comm      Net/Msg  the message tables of the communication component register on the game channel
Game/Gadget    Net/Msg  the message tables of the gadget client register on the game channel
Game/Guild     Net/Msg  the message tables of the guild client register on the game channel
Game/Item      Net/Msg  the message tables of the item client register on the game channel
Game/Mission   Net/Msg  the message tables of the mission client register on the game channel
Game/Party     Net/Msg  the message tables of the party client register on the game channel
Game/Trade     Net/Msg  the message tables of the trade client register on the game channel
Game/Net   Engine/Event   the game-client API posts its results and connection notices to the main context
Game/Net   Net/Msg        the game-client connections draw their key-exchange seeds from the random pool
Game/Net   Engine/Agent   the game connection becomes the track sink of the agents after its key exchange
Game/Net   Engine/Frame   the frame-rate question of the game server reports whether gamepad input is active
Game/Net   Engine/Gr      the frame-rate question of the game server is answered from the frame-time counter
Game/Net   Net/Sspi       the portal log-in takes the tokens of a domain log-in from the security package
Game/Net   Net/GameLib    the game-client API implements the start and stop its public face declares, and the game connection sends the system and platform report records of the game channel
Game/Net   Engine/Text    the error texts of the store platform are coded texts of the string files
Game/Pref  Engine/Event   preferences save on an event timer
Game/Pref  Engine/Frame   preference changes are broadcast to frames; the key remap
Game/Pref  Engine/Gr      display preferences read the device metrics and adapter
Game/Pref  Net/GameLib    the account blob reads and sets the game-client home region and log-in data
Game/Ui    Engine/Event   the frame-rate limit and the close request on the event engine
Game/Ui    Engine/Frame   the UI creates its frames
Game/Ui    Engine/Gr      the UI creates and destroys the device window
Game/Alert Engine/Gr      the alert window minimises the device window, when there is one, before it opens a web page
Game/Download Engine/Gr      downloaded textures are expanded by the texture decoder of the image library
Game/Download Engine/Model   downloaded model files are expanded by the model file expander
Game/Download Engine/Map     downloaded maps and terrain textures are re-expanded by the map services
Engine/Event Engine/Gr   the event engine holds the graphics device of the interactive context until that context ends
'

# <file, or folder and all below it> <why it may include the platform's headers>
PLATFORM='
src/Engine/Gr/Dx9       the Direct3D 9 back-end
src/Engine/Gr/Gles3     the OpenGL ES 3 back-end
src/Engine/Sound/Ds     the DirectSound device
src/Engine/Sound/OpenAL the OpenAL device
src/Net/DiagLib         the diagnostic tool runs its processes and reads their pipes
src/Engine/Gr/Img/ImgJpeg.cpp the JPEG writer loads the system imaging library (GDI+) and hands it the pixels
'

# The platform's system headers (compared in lower case). The C and C++
# run-time's own headers are not the platform's.
HEADERS='
windows.h windef.h winbase.h winuser.h wingdi.h winnt.h winreg.h winerror.h winternl.h ntstatus.h
winsock.h winsock2.h ws2tcpip.h mswsock.h iphlpapi.h icmpapi.h winhttp.h wininet.h
shellapi.h shlobj.h shlwapi.h shobjidl.h knownfolders.h intshcut.h objbase.h ole2.h oleauto.h
combaseapi.h unknwn.h commctrl.h commdlg.h richedit.h
mmsystem.h mmreg.h dsound.h xaudio2.h mmdeviceapi.h audioclient.h
d3d9.h d3d9types.h d3dx9.h d3d11.h dxgi.h ddraw.h dinput.h xinput.h
imm.h msctf.h dbt.h setupapi.h hidsdi.h
dbghelp.h psapi.h tlhelp32.h wincrypt.h wincred.h wintrust.h sspi.h security.h lmcons.h
gl/gl.h egl/egl.h gles3/gl3.h gles2/gl2.h
'

export CROSSINGS PLATFORM HEADERS
find src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inl' -o -name '*.c' -o -name '*.cpp' \) \
    -exec grep -nE '^[[:space:]]*#[[:space:]]*include' /dev/null {} + |
awk '
function fail(file, line, text, why) {
    printf "%s:%s: %s\n    %s\n", file, line, text, why
    bad++
}
function table(text, name, pairs,    n, lines, i, f, k) {
    n = split(text, lines, "\n")
    for (i = 1; i <= n; i++) {
        k = split(lines[i], f, " ")
        if (k == 0)
            continue
        if (k < 3 - (name == "PLATFORM")) {
            printf "check-layers.sh: %s line without a reason: %s\n", name, lines[i]
            broken = 1
        }
        if (pairs)
            allowed[f[1] " " f[2]] = 1
        else
            platform[f[1]] = 1
    }
}
# The folder of a path under its top folder: "Engine/Event" of "Engine/Event/Event.h".
function folder(path,    p, n) {
    n = split(path, p, "/")
    return n >= 3 ? p[1] "/" p[2] : p[1]
}
function platformPart(file,    p, n, i, prefix) {
    n = split(file, p, "/")
    prefix = p[1]
    for (i = 2; i <= n; i++) {
        if (p[i] == "Win32" && i < n)
            return 1
        prefix = prefix "/" p[i]
        if (prefix in platform)
            return 1
    }
    return 0
}
BEGIN {
    table(ENVIRON["CROSSINGS"], "CROSSINGS", 1)
    table(ENVIRON["PLATFORM"], "PLATFORM", 0)
    n = split(ENVIRON["HEADERS"], h, /[ \n]+/)
    for (i = 1; i <= n; i++)
        if (h[i] != "")
            header[h[i]] = 1
    if (broken)
        exit 2
}
{
    file = substr($0, 1, index($0, ":") - 1)
    rest = substr($0, length(file) + 2)
    line = substr(rest, 1, index(rest, ":") - 1)
    text = substr(rest, length(line) + 2)
    sub(/^[ \t]+/, "", text)
    if (!match(text, /[<"][^>"]+[>"]/))
        next
    inc = substr(text, RSTART + 1, RLENGTH - 2)
    split(file, fp, "/")
    top = fp[2]
    split(inc, ip, "/")
    itop = ip[1]
    if (top == "Base" && (itop == "Engine" || itop == "Net" || itop == "Game")) {
        fail(file, line, text, "Base includes nothing of Engine, Net or Game")
    } else if ((top == "Engine" || top == "Net" || top == "Game") &&
               (itop == "Engine" || itop == "Net" || itop == "Game") && itop != top) {
        pair = folder(substr(file, 5)) " " folder(inc)
        if (!(pair in allowed))
            fail(file, line, text, "no allowed crossing " pair " (CROSSINGS in scripts/check-layers.sh)")
    }
    if (tolower(inc) in header && !platformPart(file))
        fail(file, line, text, "a platform header outside the platform layer and the parts over a platform interface (PLATFORM in scripts/check-layers.sh)")
}
END {
    if (broken)
        exit 2
    if (bad) {
        printf "check-layers: %d include(s) cross the layers\n", bad
        exit 1
    }
    print "check-layers: ok"
}
'
