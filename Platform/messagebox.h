// Modal message boxes, the one way the game tells the user about a failure.
//
// With a display the box is a real window (SDL). Tests install a handler that
// records the box and gives the answer, so a box never blocks a test. Without
// a display, or with BRIND_NO_MSGBOX set in the environment, the box is
// written to stderr and answered with OK or No, the answer every failure path
// of the game expects.
#pragma once
#include <functional>

enum class MessageBoxKind { Ok, YesNo };
enum class MessageBoxAnswer { Ok = 1, Yes = 6, No = 7 };

MessageBoxAnswer ShowMessageBox(const char *text, const char *caption,
                                MessageBoxKind kind = MessageBoxKind::Ok);

using MessageBoxHandler =
    std::function<MessageBoxAnswer(const char *caption, const char *text, MessageBoxKind kind)>;

// Installs a handler for every later box; an empty handler restores the default.
void SetMessageBoxHandler(MessageBoxHandler handler);
