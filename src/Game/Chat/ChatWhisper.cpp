// ChatWhisper: the authentication service's whispers and chat notices turned into chat lines, the queue of whispers received while delivery is off, and the whisper sound for a new whisperer.
#include "Game/Chat/ChatLogInt.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharCli.h"
#include "Game/Chat/ChatEdit.h"
#include "Game/Chat/CtFilter.h"
#include "Game/Comm/CommCli.h"
#include "Game/Friend/Friend.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcAuthTrans.h"
#include "Game/Net/Cli/GcPortalWeb.h"
#include "Game/Party/PartyCli.h"
#include "Game/Trade/TradeCli.h"

#include <string.h>
#include <utility>

// Chat channels of the lines posted here.
#define CHAT_CHANNEL_SYSTEM         10
#define CHAT_CHANNEL_NOTICE         13
#define CHAT_CHANNEL_WHISPER        14

// Texts of the lines.
#define CHAT_TEXT_WHISPER           1645    // %str1% the sender, %str2% the text
#define CHAT_TEXT_NOTE_FROM         1891    // %str1% the note's sender
#define CHAT_TEXT_NOTE_COUNT        1892    // %num1% the notes waiting
#define CHAT_TEXT_NOTES_MANY        1926
#define CHAT_TEXT_ADDRESSEE_AWAY    1917    // %str1% the addressee
#define CHAT_TEXT_FLAG_NOTICE       1925
#define CHAT_TEXT_RESULT_OK         1890    // %str1% the notice's text
// Notes waiting from which the player is also told to clear some.
#define CHAT_NOTES_MANY             30

// Results of a sent whisper that do more than show their line.
#define CHAT_RESULT_DELIVERED       2
#define CHAT_RESULT_AWAY            118
#define CHAT_RESULT_LOG_IN_AGAIN    123
#define CHAT_RESULT_TIP             231

// The preference that lets whispers through only from the party, friends and the trade partner.
#define CHAT_PREF_WHISPER_FRIENDS   85
// Friend categories whose whispers that preference lets through, and the one
// that passes only while its player is the trade partner.
#define CHAT_FRIEND_CATEGORY_FRIEND 1
#define CHAT_FRIEND_CATEGORY_TRADE  4

// The whisper sound: an archive file, played without a handle.
#define CHAT_WHISPER_SOUND_FILE     152357
// A whisperer whose last whisper is this old makes the sound again.
#define CHAT_WHISPER_QUIET_MS       180000u

// Whispers come from other players at whatever rate the service passes them
// on: the queue kept while delivery is off and the recent whisperers are
// capped. A whisper beyond the queue's cap is refused (logged); beyond the
// whisperers' cap the oldest is forgotten, so a new whisperer still sounds.
#define CHAT_WHISPER_QUEUE_MAX      1024
#define CHAT_WHISPERERS_MAX         1024


//============================================================================
// Delivery
//============================================================================
// Whether preference 85 lets the sender's whispers through.
static bool IsAllowedSender (const wchar_t * sender) {
    PlayerId player   = CharCliFindPlayerByName(sender);
    u32      position = 0;
    if (player && PartyCliFindPlayer(0, player, &position))
        return true;
    const FriendRecord * record = FriendFindByCharacterName(sender);
    if (!record)
        return false;
    if (record->category == CHAT_FRIEND_CATEGORY_FRIEND || record->category == FRIEND_CATEGORY_LOCAL)
        return true;
    return record->category == CHAT_FRIEND_CATEGORY_TRADE && TradeCliIsPartner(sender);
}

static void PlayWhisperSound () {
    wchar_t path[3];
    if (MakeArchiveFilePath(CHAT_WHISPER_SOUND_FILE, path))
        SndPlay(path, SND_FLAG_NO_HANDLE);
}

// The sender's time becomes now, at the newest end; a sender not heard from
// within CHAT_WHISPER_QUIET_MS makes the sound.
static void NoteWhisperer (CtChatLog * log, const wchar_t * sender) {
    TArray<ChatWhisperer> & list = log->whisperers;
    u32                     now  = TimeGetMs();
    unsigned                expired = 0;
    while (expired < list.Count() && now - list[expired].timeMs >= CHAT_WHISPER_QUIET_MS)
        ++expired;
    list.DeleteRange(0, expired);

    ChatWhisperer whisperer;
    unsigned      index = 0;
    while (index < list.Count() && StrCmp(list[index].name, sender))
        ++index;
    if (index < list.Count()) {
        whisperer = list[index];
        list.DeleteOrdered(index);
    }
    else {
        if (list.Count() >= CHAT_WHISPERERS_MAX)
            list.DeleteOrdered(0);
        StrCopy(whisperer.name, sender, arrsize(whisperer.name));
        PlayWhisperSound();
    }
    whisperer.timeMs = now;
    list.Add(whisperer);
}

static void Deliver (CtChatLog * log, const wchar_t * sender, const wchar_t * text) {
    const ChatHooks & hooks = ChatGetHooks();
    if (hooks.prefGetFlag && hooks.prefGetFlag(CHAT_PREF_WHISPER_FRIENDS) && !IsAllowedSender(sender))
        return;
    NoteWhisperer(log, sender);
    ChatEditAddWhisperPartner(sender);
    CommCliPostCodedText(CHAT_CHANNEL_WHISPER, TextBuildParams(CHAT_TEXT_WHISPER, TEXT_PARAM_STR1, sender,
                                                               TEXT_PARAM_STR1 + 1, text, TEXT_PARAM_END));
}

void ChatWhisperDeliverQueued (CtChatLog * log) {
    TArray<ChatQueuedWhisper> queue = std::move(log->queue);
    for (ChatQueuedWhisper & whisper : queue) {
        Deliver(log, whisper.sender, whisper.text);
        MemFree(whisper.text);
    }
}

void ChatWhisperFree (CtChatLog * log) {
    for (ChatQueuedWhisper & whisper : log->queue)
        MemFree(whisper.text);
    log->queue.Free();
    log->whisperers.Free();
}

//============================================================================
// The notifications
//============================================================================
// 45: a whisper received.
static void OnWhisper (CtChatLog * log, const ChatNotice & notice) {
    // The filter works on copies: a whisper it empties, by its sender's name
    // or its text, is dropped, but a censored name stays the sender's.
    wchar_t name[CHAT_WHISPER_NAME_CHARS];
    wchar_t text[CHAT_NOTICE_TEXT_CHARS];
    StrCopy(name, notice.name, arrsize(name));
    StrCopy(text, notice.text, arrsize(text));
    const ChatHooks & hooks = ChatGetHooks();
    unsigned          level = hooks.prefGetRegionMode ? hooks.prefGetRegionMode() : 0;
    ChatFilterApply(name, level);
    ChatFilterApply(text, level);
    if (!name[0] || !text[0])
        return;
    StrCopy(name, notice.name, arrsize(name));

    if (log->enabled) {
        Deliver(log, name, text);
        return;
    }
    if (log->queue.Count() >= CHAT_WHISPER_QUEUE_MAX) {
        LogPrint(LOG_ERROR, "ChatLogOnWhisper: %u whispers wait for delivery already, the whisper is refused",
                 log->queue.Count());
        return;
    }
    ChatQueuedWhisper * queued = log->queue.PushSlot();
    StrCopy(queued->sender, name, arrsize(queued->sender));
    queued->text = StrDup(text);
}

// 46: the result of a whisper sent, or a text of the game server.
static void OnWhisperResult (const ChatNotice & notice) {
    const wchar_t * addressee = notice.name;
    switch (notice.value) {
        case CHAT_RESULT_DELIVERED:
            ChatEditAddWhisperPartner(addressee);
            break;
        case CHAT_RESULT_AWAY:
            CommCliPostCodedText(CHAT_CHANNEL_SYSTEM, TextBuildParams(CHAT_TEXT_ADDRESSEE_AWAY, TEXT_PARAM_STR1,
                                                                      addressee, TEXT_PARAM_END));
            ChatEditAddWhisperPartner(addressee);
            break;
        case CHAT_RESULT_LOG_IN_AGAIN:
            NetGameClientPortalLogin(nullptr, nullptr, nullptr);
            return;
        case CHAT_RESULT_TIP: {
            ChatMsgTip tip = { 0, 0, 1 };
            ChatBroadcast(CHAT_MSG_TIP, &tip);
            break;
        }
        default:
            break;
    }
    CommCliPostCodedText(CHAT_CHANNEL_SYSTEM,
                         TextBuildParams(CommCliGetResultText(notice.value), TEXT_PARAM_NUM1, notice.number,
                                         TEXT_PARAM_STR1, addressee, TEXT_PARAM_STR1 + 1, notice.text, TEXT_PARAM_END));
}

// 48: a note arrived; its sender is looked up by its key.
static void OnNote (const ChatNotice & notice) {
    GcNoteRecord note;
    if (NetGameClientLookupInfo(notice.key, &note))
        CommCliPostCodedText(CHAT_CHANNEL_SYSTEM,
                             TextBuildParams(CHAT_TEXT_NOTE_FROM, TEXT_PARAM_STR1, note.name1, TEXT_PARAM_END));
}

// 49: the outcome of a request, with its text.
static void OnResultNotice (const ChatNotice & notice) {
    u32 textId = notice.value ? CommCliGetResultText(notice.value) : CHAT_TEXT_RESULT_OK;
    CommCliPostCodedText(CHAT_CHANNEL_SYSTEM, TextBuildParams(textId, TEXT_PARAM_STR1, notice.text, TEXT_PARAM_END));
}

static void OnNoteCount (u32 count) {
    CommCliPostCodedText(CHAT_CHANNEL_SYSTEM,
                         TextBuildParams(CHAT_TEXT_NOTE_COUNT, TEXT_PARAM_NUM1, count, TEXT_PARAM_END));
    if (count >= CHAT_NOTES_MANY)
        CommCliPostCodedText(CHAT_CHANNEL_SYSTEM, TextBuild(CHAT_TEXT_NOTES_MANY));
}

void ChatWhisperOnPost (const EventInfo * info, const void * data) {
    if (info->bytes < sizeof(EventPostHeader))
        return;
    EventPostHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.code < GC_KIND_TEXT || header.code > GC_KIND_NOTE_COUNT)
        return;
    CtChatLog * log = ChatLogGet();
    ASSERT_TEXT(log, "s_log");
    // The data the event carries, as far as the header's own count agrees.
    unsigned bytes = info->bytes - (unsigned)sizeof(header);
    if (header.bytes < bytes)
        bytes = header.bytes;
    // Large (two texts of 512 units): kept off the stack of the dispatcher.
    ChatNotice * notice = (ChatNotice *)MEM_ALLOC(sizeof(ChatNotice));
    if (ChatNoticeRead(header.code, (const u8 *)data + sizeof(header), bytes, notice)) {
        switch (notice->kind) {
            case GC_KIND_TEXT:
                OnWhisper(log, *notice);
                break;
            case GC_KIND_MESSAGE:
                OnWhisperResult(*notice);
                break;
            case CHAT_KIND_FLAG_NOTICE:
                if (notice->value)
                    CommCliPostCodedText(CHAT_CHANNEL_NOTICE, TextBuild(CHAT_TEXT_FLAG_NOTICE));
                break;
            case GC_KIND_NOTE:
                OnNote(*notice);
                break;
            case CHAT_KIND_RESULT_NOTICE:
                OnResultNotice(*notice);
                break;
            case GC_KIND_NOTE_COUNT:
                OnNoteCount(notice->value);
                break;
            default:
                break;
        }
    }
    MemFree(notice);
}
