// One line on the game's output for every connection that ends, naming the
// side, the slot, whether the game ended it or lost it, and why:
//
//   net: server slot 2: lost: nothing heard for 12.0 s
//   net: server slot 1: lost: the other side closed the connection
//   net: client: lost: its send queue is full (65536 bytes unsent)
//   net: client: closed: this game closed it
//
// A connection writes exactly one such line, from the thread that reads it,
// when that thread ends. Tests may take the lines instead of the output.
#pragma once

// `who` is "server slot N" or "client"; `lost` tells a connection that broke
// from one this game closed on purpose.
void LogConnectionEnd(const char *who, bool lost, const char *reason);

// Receives every line (without its newline) instead of standard error; null
// puts the output back.
using ConnectionLogSink = void (*)(const char *line);
void SetConnectionLogSink(ConnectionLogSink sink);
