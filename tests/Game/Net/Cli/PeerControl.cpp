// PeerControl: the tests' side of a scripted peer's control socket (tests/peers/scripted_peer.py).
#include "PeerControl.h"

#include <sstream>
#include <stdlib.h>
#include <winsock2.h>

static bool ReadEnv (const char * name, std::string * out) {
    char  text[128];
    DWORD chars = GetEnvironmentVariableA(name, text, sizeof(text));
    if (!chars || chars >= sizeof(text))
        return false;
    *out = text;
    return true;
}

bool PeerControlOpen (PeerControl * peer, const char * envName) {
    std::string control;
    if (!ReadEnv(envName, &peer->clientText) || !ReadEnv((std::string(envName) + "_CONTROL").c_str(), &control))
        return false;
    std::wstring wide(peer->clientText.begin(), peer->clientText.end());
    if (!ExeAddrFromString(&peer->clientAddr, wide.c_str(), 0))
        return false;
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    size_t      colon = control.find(':');
    sockaddr_in sa    = {};
    sa.sin_family      = AF_INET;
    sa.sin_addr.s_addr = inet_addr(control.substr(0, colon).c_str());
    sa.sin_port        = htons((u_short)atoi(control.c_str() + colon + 1));
    SOCKET s           = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Each command is one short line waiting for its answer: no batching.
    BOOL on = TRUE;
    if (s != INVALID_SOCKET)
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char *)&on, sizeof(on));
    if (s == INVALID_SOCKET || connect(s, (sockaddr *)&sa, sizeof(sa))) {
        if (s != INVALID_SOCKET)
            closesocket(s);
        return false;
    }
    peer->sock = (uintptr_t)s;
    return true;
}

void PeerControlClose (PeerControl * peer) {
    if (peer->sock != ~(uintptr_t)0)
        closesocket((SOCKET)peer->sock);
    peer->sock = ~(uintptr_t)0;
}

std::string PeerCommand (PeerControl * peer, const std::string & line) {
    std::string out = line + "\n";
    if (send((SOCKET)peer->sock, out.data(), (int)out.size(), 0) != (int)out.size())
        return "ERR send";
    for (;;) {
        size_t end = peer->pending.find('\n');
        if (end != std::string::npos) {
            std::string answer = peer->pending.substr(0, end);
            peer->pending.erase(0, end + 1);
            return answer;
        }
        char buffer[4096];
        int  got = recv((SOCKET)peer->sock, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return "ERR recv";
        peer->pending.append(buffer, got);
    }
}

std::string PeerText (const wchar_t * text) {
    char utf8[4096];
    int  bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof(utf8), nullptr, nullptr);
    std::string out = "s";
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i + 1 < bytes; ++i) {
        unsigned char c = (unsigned char)utf8[i];
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += (char)c;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string PeerBytes (const void * data, unsigned bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "x";
    for (unsigned i = 0; i < bytes; ++i) {
        unsigned char c = ((const unsigned char *)data)[i];
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

unsigned PeerRefusedPort () {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET      sock   = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in in     = {};
    in.sin_family      = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sock, (sockaddr *)&in, sizeof(in));
    int length = sizeof(in);
    getsockname(sock, (sockaddr *)&in, &length);
    closesocket(sock);
    return ntohs(in.sin_port);
}

std::vector<std::string> PeerSplit (const std::string & line) {
    std::istringstream       in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}
