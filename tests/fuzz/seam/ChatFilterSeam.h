// ChatFilterSeam: what the chat filter reads below it in the fuzz build: the user data folder, a file's store time and the server's filter state.
#pragma once

// The folder InGetUserDataPath gives: the player's word file is this folder's
// file on the memory disk.
#define CHAT_FILTER_SEAM_FOLDER L"user"

// Whether the server's chat-filter list counts as processed
// (NetGameClientGetChatFilterValue 0, else -1).
void ChatFilterSeamSetReady (bool ready);
