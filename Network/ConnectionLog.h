// One line on the game's output for every connection that ends, naming the
// side, the slot, whether the connection was closed or lost, and why:
//
//   net: server slot 2: lost: nothing heard for 12.0 s
//   net: server slot 1: closed: the other side closed it
//   net: client: lost: its send queue is full (65536 bytes unsent)
//   net: client: closed: this game closed it
//
// "closed" is a connection one of the two ends ended in order: this game,
// or the other side's game or system (a player's Quit, a round change, a
// program that ended). "lost" is one that broke: silence past its limit, a
// reset or failed link, a bad frame, a send that failed or could not keep up.
//
// A connection writes exactly one such line, from the thread that reads it,
// when that thread ends. Tests may take the lines instead of the output.
#pragma once

// `who` is "server slot N" or "client"; `lost` tells a connection that broke
// from one that was closed.
void LogConnectionEnd(const char *who, bool lost, const char *reason);

// Receives every line (without its newline) instead of standard error; null
// puts the output back.
using ConnectionLogSink = void (*)(const char *line);
void SetConnectionLogSink(ConnectionLogSink sink);
