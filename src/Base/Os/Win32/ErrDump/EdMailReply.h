// EdMailReply: finds the mail server's answers in the crash mail's reply buffer.
// The server's bytes are outside data: this step only looks at what it is
// given, so it needs no system header and is fuzzed on its own.
#pragma once

// One segment of a loopback or Ethernet link: a reply line longer than this
// is no reply of a mail server.
#define ED_MAIL_REPLY_BYTES 1460

// The dialogue's states, in the order the server's answers move them.
enum EdMailReplyState {
    ED_MAIL_GREETING,       // the server's greeting, then helo
    ED_MAIL_HELO,           // then mail from
    ED_MAIL_RECIPIENT,      // then one rcpt per recipient
    ED_MAIL_DATA,           // then data
    ED_MAIL_MESSAGE,        // "354", then the message
    ED_MAIL_ACCEPTED,       // the answer to the message: only a 2xx sends it
    ED_MAIL_QUIT,           // quit sent: the mail is out
};

// The four characters a line must start with to answer the state; "?" is
// any character.
const char * EdMailReplyPattern (unsigned state);

// True when the line (length bytes, its line end included) starts with the
// pattern. A continued reply ("250-") never answers a pattern ending in a
// space.
bool EdMailReplyMatches (const char * line, unsigned length, const char * pattern);

// Looks at the complete lines of bytes[*at, used) for the first one that
// answers the pattern. On a match *at moves just past that line and the
// result is true. Otherwise *at moves past the last complete line (the lines
// that answered nothing are dropped) and the result is false.
bool EdMailReplyFind (const char * bytes, unsigned used, unsigned * at, const char * pattern);

// Drops bytes[0, at), keeping the partial line at the front for the next
// receive. False when the buffer is full and holds no line end: the reply
// can never complete.
bool EdMailReplyKeep (char * bytes, unsigned * used, unsigned at, unsigned capacity);
