// NtSocket: overlapped TCP sockets on the completion port: the executive's socket slots and socket layer.
#pragma once

#include "Base/Os/Win32/Nt/Nt.h"

// Fills the socket slots of the operation table and registers the socket
// layer with the worker pool; called by NtApiInit before main.
void    NtSocketApiInit (ExeApi * api);

// Settings of the layer, in one place.
#define NT_SOCK_RECV_BYTES            1460u     // the receive buffer each socket holds
#define NT_SOCK_MIN_SEND_OP_BYTES     4096u     // queued send buffers come in whole units of this
#define NT_SOCK_CONNECT_TIMEOUT_MS    10000u    // a connect time-out of 0 means this
#define NT_SOCK_BACKLOG_QUEUE_MS      120000u   // a queued send this old ...
#define NT_SOCK_BACKLOG_CONN_MS       180000u   // ... on a connection this old drops it
#define NT_SOCK_ACCEPT_TIMEOUT_MS     10000u    // an accepted socket must identify itself in this time
#define NT_SOCK_ACCEPT_RECHECK_MS     2000u     // the accept-timeout timer never fires sooner than this
#define NT_SOCK_LISTEN_BACKLOG        200
#define NT_SOCK_MAX_LISTEN            64        // listening sockets watched at once
#define NT_SOCK_DIRECT_READS          64        // direct reads after a completion before the next overlapped one

//============================================================================
// Slots without a wrapper
//============================================================================
bool    NtSocketSendNotify (NtSocket * sock, const void * buffer, unsigned bytes, void * ownerValue);
void    NtSocketSetNotifyProc (NtSocket * sock, ExeSockNotifyProc notifyProc);
void    NtSocketSetMinSendBuffer (NtSocket * sock, unsigned bytes);
NtListen * NtSocketListen (unsigned port, ExeSockNotifyProc notifyProc, unsigned sendBufferBytes,
                           unsigned recvBufferBytes, u32 localAddr);
void    NtSocketListenClose (NtListen * listen);
void    NtSocketListenSetBuffers (NtListen * listen, unsigned sendBufferBytes, unsigned recvBufferBytes);
// The port a listen record listens on (the bound one when 0 was asked).
unsigned NtSocketListenGetPort (NtListen * listen);
