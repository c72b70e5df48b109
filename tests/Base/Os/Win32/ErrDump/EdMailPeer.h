// EdMailPeer: the tests' client of the mail peer (tests/peers/smtp_peer.py) and its control socket.
#pragma once

#include <winsock2.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <vector>

// One connection as the peer saw it.
struct EdMailSession {
    bool                     ended = false;     // false: none came in time
    std::string              type;              // "x08", or "none" when not expected
    std::vector<std::string> commands;
    std::string              data;              // as received, dot-stuffing and all
    bool                     early = false;     // spoke before a reply's last line
};

// The message as a server reads it: a line's first "." is taken out.
inline std::string EdMailUnstuff (const std::string & data) {
    std::string out;
    bool        lineStart = true;
    for (size_t i = 0; i < data.size(); ++i) {
        if (lineStart && data[i] == '.') {
            lineStart = false;
            continue;
        }
        out += data[i];
        lineStart = data[i] == '\n';
    }
    return out;
}

class EdMailPeer {
public:
    ~EdMailPeer () {
        if (m_control != INVALID_SOCKET)
            closesocket(m_control);
        if (m_started)
            WSACleanup();
    }

    // "127.0.0.1:n" of the peer's mail port; empty when the tests run without it.
    static std::string Server () { return Variable("VD_SMTP_PEER"); }

    static unsigned Port () {
        std::string server = Server();
        size_t      colon  = server.find(':');
        return colon == std::string::npos ? 0 : (unsigned)atoi(server.c_str() + colon + 1);
    }

    bool Connect () {
        std::string control = Variable("VD_SMTP_PEER_CONTROL");
        size_t      colon   = control.find(':');
        if (colon == std::string::npos)
            return false;
        WSADATA data;
        m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        m_control = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address     = {};
        address.sin_family      = AF_INET;
        address.sin_port        = htons((u_short)atoi(control.c_str() + colon + 1));
        address.sin_addr.s_addr = inet_addr(control.substr(0, colon).c_str());
        return m_control != INVALID_SOCKET && !connect(m_control, (sockaddr *)&address, sizeof(address));
    }

    // One command, its one-line answer.
    std::string Command (const std::string & line) {
        std::string out = line + "\n";
        send(m_control, out.data(), (int)out.size(), 0);
        return ReadLine();
    }

    EdMailSession Next (unsigned ms = 15000) {
        EdMailSession session;
        std::string   line = Command("NEXT " + std::to_string(ms));
        if (line != "SESSION")
            return session;
        for (line = ReadLine(); !line.empty() && line != "END"; line = ReadLine()) {
            if (line.compare(0, 6, "TYPE x") == 0)
                session.type = line.substr(6);
            else if (line.compare(0, 5, "TYPE ") == 0)
                session.type = line.substr(5);
            else if (line.compare(0, 4, "CMD ") == 0)
                session.commands.push_back(line.substr(4));
            else if (line.compare(0, 6, "DATA x") == 0)
                session.data = FromHex(line.substr(6));
            else if (line == "EARLY")
                session.early = true;
        }
        session.ended = line == "END";
        return session;
    }

private:
    SOCKET      m_control = INVALID_SOCKET;
    bool        m_started = false;
    std::string m_pending;

    static std::string Variable (const char * name) {
        const char * value = getenv(name);
        return value ? value : "";
    }

    static std::string FromHex (const std::string & hex) {
        std::string out;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            out += (char)strtoul(hex.substr(i, 2).c_str(), nullptr, 16);
        return out;
    }

    std::string ReadLine () {
        for (;;) {
            size_t end = m_pending.find('\n');
            if (end != std::string::npos) {
                std::string line = m_pending.substr(0, end);
                m_pending.erase(0, end + 1);
                return line;
            }
            char buffer[4096];
            int  received = recv(m_control, buffer, sizeof(buffer), 0);
            if (received <= 0)
                return std::string();
            m_pending.append(buffer, (size_t)received);
        }
    }
};

// The dialog's and the mail's tests need the mail peer; without it (the
// plain test run) they skip. The dialog's tests hold the desktop only in
// the run beside the peer.
#define ED_REQUIRE_MAIL_PEER(peer)                                          \
    do {                                                                    \
        if (EdMailPeer::Server().empty())                                   \
            GTEST_SKIP() << "needs the mail peer (VD_SMTP_PEER)";           \
        ASSERT_TRUE((peer).Connect());                                      \
        ASSERT_EQ((peer).Command("RESET"), "OK");                           \
    } while (0)
