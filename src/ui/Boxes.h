#pragma once

#include <string>

// The boxes the core shows the user: what a message box or an input box
// holds, whatever shows it.
namespace qvn::ui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesYesToAllNoCancel };
enum class Icon { None, Information, Question, Stop, Error };
enum class Answer { Ok, Cancel, Yes, YesToAll, No };

struct MessageBoxRequest {
    std::string text;
    std::string caption; // empty: the application's title
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    Answer defaultButton = Answer::Ok;
    // Why, behind the short text: a "Show details" part of a window's box,
    // standard error on a terminal. Empty: none.
    std::string detail = {};
    // What a question is about (the files' sizes and times), shown right
    // under the text. Empty: none.
    std::string facts = {};
};

struct InputBoxRequest {
    std::string caption; // empty: the application's title
    std::string prompt;
    std::string initialText;
    int maxLength = 0; // 0: no limit
    bool secret = false; // a password: what is typed is not shown
};

} // namespace qvn::ui
