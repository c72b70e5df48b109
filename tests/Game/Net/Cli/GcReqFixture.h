// GcReqFixture: the requests and the server-message handlers driven without a server, their posts read off the main context.
#pragma once

#include "Engine/Event/EventTestDrive.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcAuthInt.h"
#include "Game/Net/Cli/GcApiForTest.h"
#include "Game/Net/Cli/GcAuthMsg.h"
#include "Game/Net/Cli/GcAuthRecv.h"
#include "Game/Net/Cli/GcAuthTrans.h"
#include "Game/Net/Cli/GcTrans.h"

#include <string.h>
#include <string>
#include <vector>

// One posted record.
struct ReqPost {
    u32             kind;
    std::vector<u8> bytes;

    template <class T> T As () const {
        T record = {};
        memcpy(&record, bytes.data(), bytes.size() < sizeof(T) ? bytes.size() : sizeof(T));
        return record;
    }
    u32 Word (unsigned index) const {
        u32 word = 0;
        if ((index + 1) * 4 <= bytes.size())
            memcpy(&word, bytes.data() + index * 4, 4);
        return word;
    }
};

// What the scripted connection layer answers, and what was asked of it.
struct ReqWorld {
    static inline int                  status   = 0;  // the server's state as the runner asks it
    static inline u32                  token    = 5;  // the session's connection id
    static inline bool                 loggedIn = false;
    static inline unsigned             leaves   = 0;
    static inline std::vector<ReqPost> posts;
    static inline std::vector<u32>     sent;    // the ids of the messages the senders sent

    static bool AuthConnect (unsigned) { return false; }
    static int  QueryServer (u32, u32 * out) {
        *out = status ? 0 : token;
        return status;
    }
    static void LeaveGame () { ++leaves; }
    static bool LoggedIn () { return loggedIn; }
    static void OnSend (const uintptr_t words[], unsigned) { sent.push_back((u32)words[0]); }

    static void OnPost (const EventInfo *, const void * data) {
        EventPostHeader header;
        memcpy(&header, data, sizeof(header));
        const u8 * body = (const u8 *)data + sizeof(header);
        posts.push_back({ header.code, std::vector<u8>(body, body + header.bytes) });
    }
};

// A message record of the server, zeroed with its id set.
template <class T> T ReqMsg (u32 id) {
    T msg = {};
    msg.id = id;
    return msg;
}

inline void ReqCopy (wchar_t * dest, const wchar_t * text, size_t chars) {
    wcsncpy(dest, text, chars - 1);
    dest[chars - 1] = 0;
}

class GcReqTest : public EventDriveTest {
protected:
    void SetUp () override {
        ReqWorld::status   = 0;
        ReqWorld::token    = 5;
        ReqWorld::loggedIn = false;
        ReqWorld::leaves   = 0;
        ReqWorld::posts.clear();
        ReqWorld::sent.clear();
        GcAuthSetSendForTest(ReqWorld::OnSend);
        static const GcTransLinks links = { ReqWorld::AuthConnect, ReqWorld::QueryServer, ReqWorld::LeaveGame,
                                            NetGameClientIsAuthReady };
        GcTransSetLinks(&links);
        GcTransSetLastId(0);
        GcAccountResetForTest();
        GcAccountSetLoggedInQueryForTest(ReqWorld::LoggedIn);
        drive.Start([] { EventSetHandler(EVENT_POST, ReqWorld::OnPost, 0); });
        GcTransInit(drive.context);
    }
    void TearDown () override {
        GcTransDestroyAll();
        GcTransSetLinks(nullptr);
        GcAuthSetSendForTest(nullptr);
        GcAccountSetLoggedInQueryForTest(nullptr);
        GcAccountResetForTest();
        EventDriveTest::TearDown();
    }

    // Runs the queue and one turn: the posts made so far are in ReqWorld::posts.
    std::vector<ReqPost> & Posts () {
        GcTransRunQueue();
        // A post makes the context due on the machine clock, which may have
        // passed the drive's own while files were written.
        u32 real = TimeGetSystemMs();
        if ((i32)(real - drive.now) > 0)
            drive.now = real;
        drive.Turn();
        return ReqWorld::posts;
    }
    std::vector<u32> Kinds () {
        std::vector<u32> kinds;
        for (const ReqPost & post : Posts())
            kinds.push_back(post.kind);
        return kinds;
    }

    // The head's id (the transaction a request just made, when the queue was empty).
    u32 HeadId () {
        GcTrans * head = GcTransHead();
        return head ? head->m_transId : 0;
    }

    void Complete (u32 transId, u32 result) {
        GcAuthRecvMsg3 msg = ReqMsg<GcAuthRecvMsg3>(3);
        msg.transId        = transId;
        msg.result         = result;
        GcAuthRecv3(&msg, nullptr);
    }

    void Summary (u32 transId, const wchar_t * name, u32 value, u8 idByte) {
        GcAuthRecvMsg7 msg = ReqMsg<GcAuthRecvMsg7>(7);
        msg.transId        = transId;
        msg.value          = value;
        memset(msg.charId, idByte, sizeof(msg.charId));
        ReqCopy(msg.charName, name, GC_AUTH_NAME_CHARS);
        msg.dataBytes = 3;
        memset(msg.data, idByte, 3);
        GcAuthRecv7(&msg, nullptr);
    }

    // A portal log-in up to its reply: two characters, status 4, the blob
    // "abc", the log-in reply with rights {9:1, 2:5}. The caller completes it.
    u32 StartLogin (const wchar_t * charName = L"") {
        u8  user[16] = { 1 }, token[16] = { 2 };
        u32 id = GcPortalLoginTransCreate(user, token, L"Portal", charName, L"ann@example.net", !charName[0]);
        Summary(id, L"Ann Lee", 7, 0xA1);
        Summary(id, L"Bo Vale", 8, 0xB2);
        GcAuthRecvMsg20 status = ReqMsg<GcAuthRecvMsg20>(20);
        status.transId         = id;
        status.accountStatus   = 4;
        GcAuthRecv20(&status, nullptr);
        GcAuthRecvMsg22 blob = ReqMsg<GcAuthRecvMsg22>(22);
        blob.transId         = id;
        blob.dataBytes       = 3;
        memcpy(blob.data, "abc", 3);
        GcAuthRecv22(&blob, nullptr);
        GcAuthRecvMsg17 reply = ReqMsg<GcAuthRecvMsg17>(17);
        reply.transId         = id;
        reply.region          = 2;
        reply.value           = 77;
        memset(reply.accessMask, 0x11, 8);
        memset(reply.rightsMask, 0x22, 8);
        memset(reply.accountId, 0xAC, 16);
        memset(reply.charId, 0xA1, 16);
        reply.accountFlags      = 0x40;
        GcRightEntry rights[2]  = { { 9, 1 }, { 2, 5 } };
        reply.rightsBytes       = sizeof(rights);
        memcpy(reply.rights, rights, sizeof(rights));
        reply.value2          = 1;
        reply.paidRenamesUsed = 3;
        GcAuthRecv17(&reply, nullptr);
        return id;
    }
};
