/*
 * Shows the program's modal boxes and turns the button pressed or the text typed into the ui
 * types. Message boxes go to MessageBoxW, except the question with Yes to all, which is built as a
 * DialogTemplate. The two dialogs built here work alike: a state struct on the showing function's
 * stack travels by address to WM_INITDIALOG, the procedure fills the controls and ends the dialog
 * with a button id, and the showing function translates that id. Passing the address works because
 * the run is modal and returns only after the dialog has ended.
 */
#include "win32/Boxes.h"

#include <algorithm>

#include "win32/ControlIds.h"
#include "win32/DialogTemplate.h"
#include "win32/Layout.h"
#include "win32/WideText.h"

namespace qvn::win32 {

namespace {

// An empty paragraph adds no blank line: text "A", no facts and detail "B" give "A", one blank
// line, "B".
std::wstring boxText(const ui::MessageBoxRequest& request)
{
    std::string text = request.text;
    for (const std::string* paragraph : {&request.facts, &request.detail})
        if (!paragraph->empty())
            text += "\n\n" + *paragraph;
    return withLineBreaks(wide(text));
}

// The icon ids are for LoadIconW with a null instance, which loads the system's icons. Null for
// None leaves the icon control empty.
const wchar_t* systemIcon(ui::Icon icon)
{
    switch (icon) {
    case ui::Icon::Information:
        return MAKEINTRESOURCEW(32516); // IDI_INFORMATION
    case ui::Icon::Question:
        return MAKEINTRESOURCEW(32514); // IDI_QUESTION
    case ui::Icon::Stop:
    case ui::Icon::Error:
        return MAKEINTRESOURCEW(32513); // IDI_ERROR
    case ui::Icon::None:
        break;
    }
    return nullptr;
}

// Groups the icons as systemIcon does, so that Stop and Error look the same in the system's box
// and in the dialog built here.
UINT iconFlag(ui::Icon icon)
{
    switch (icon) {
    case ui::Icon::Information:
        return MB_ICONINFORMATION;
    case ui::Icon::Question:
        return MB_ICONQUESTION;
    case ui::Icon::Stop:
    case ui::Icon::Error:
        return MB_ICONSTOP;
    case ui::Icon::None:
        break;
    }
    return 0;
}

// The system box's buttons and the place of the default among them.
UINT buttonFlags(const ui::MessageBoxRequest& request)
{
    switch (request.buttons) {
    case ui::Buttons::OkCancel:
        return MB_OKCANCEL | (request.defaultButton == ui::Answer::Cancel ? MB_DEFBUTTON2 : MB_DEFBUTTON1);
    case ui::Buttons::YesNo:
        return MB_YESNO | (request.defaultButton == ui::Answer::No ? MB_DEFBUTTON2 : MB_DEFBUTTON1);
    case ui::Buttons::YesNoCancel:
        // No is the second button and Cancel the third; any other default falls back to Yes, the
        // first.
        return MB_YESNOCANCEL | (request.defaultButton == ui::Answer::No       ? MB_DEFBUTTON2
                                 : request.defaultButton == ui::Answer::Cancel ? MB_DEFBUTTON3
                                                                               : MB_DEFBUTTON1);
    // showMessageBox sends the question with Yes to all to its own dialog before the flags are
    // asked for.
    case ui::Buttons::Ok:
    case ui::Buttons::YesYesToAllNoCancel:
        break;
    }
    return MB_OK;
}

// Reads both MessageBoxW's result and that of the question dialog; only the latter can give
// ids::YesToAll.
ui::Answer answerOf(INT_PTR pressed)
{
    switch (pressed) {
    case IDYES:
        return ui::Answer::Yes;
    case ids::YesToAll:
        return ui::Answer::YesToAll;
    case IDNO:
        return ui::Answer::No;
    case IDCANCEL:
        return ui::Answer::Cancel;
    default:
        return ui::Answer::Ok;
    }
}

// The inverse of answerOf: it finds the button that a request names as its default.
int idOf(ui::Answer answer)
{
    switch (answer) {
    case ui::Answer::Yes:
        return IDYES;
    case ui::Answer::YesToAll:
        return ids::YesToAll;
    case ui::Answer::No:
        return IDNO;
    case ui::Answer::Cancel:
        return IDCANCEL;
    case ui::Answer::Ok:
        break;
    }
    return IDOK;
}

// The question with Yes to all: the text grows the dialog downwards once its
// height in the dialog's font is known.
struct QuestionState {
    std::wstring text;
    ui::Icon icon;
    int defaultId;
};

// Measures the text at the label's width and makes room for it. If the label is 32 pixels high and
// the text needs 80, grow is 48: the label becomes 80 high, the buttons move down 48, and the
// dialog gets 48 taller and moves up 24, so its middle stays where it was.
void growForText(HWND dialog, const std::wstring& text)
{
    const HWND label = ::GetDlgItem(dialog, ids::QuestionText);
    RECT labelRect{};
    ::GetWindowRect(label, &labelRect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&labelRect), 2);
    // The width is the limit at which DT_CALCRECT wraps the lines; the height starts at 0 and is
    // filled in by the measuring.
    RECT needed{0, 0, labelRect.right - labelRect.left, 0};
    const HDC dc = ::GetDC(label);
    // A fresh device context holds the system's default font, so the label's own must be selected
    // or the measured height would belong to other letters.
    const HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(label, WM_GETFONT, 0, 0)));
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, previous);
    ::ReleaseDC(label, dc);
    const int grow = needed.bottom - (labelRect.bottom - labelRect.top);
    // Text that fits keeps the layout of the template; the dialog never shrinks.
    if (grow <= 0)
        return;
    ::SetWindowPos(label, nullptr, 0, 0, needed.right, needed.bottom, SWP_NOMOVE | SWP_NOZORDER);
    for (const int id : {IDYES, ids::YesToAll, IDNO, IDCANCEL}) {
        const HWND button = ::GetDlgItem(dialog, id);
        RECT rect{};
        ::GetWindowRect(button, &rect);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        ::SetWindowPos(button, nullptr, rect.left, rect.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    // Half of the growth goes upwards, because the dialog was centred at its smaller height.
    RECT outer{};
    ::GetWindowRect(dialog, &outer);
    ::SetWindowPos(dialog, nullptr, outer.left, outer.top - grow / 2, outer.right - outer.left,
                   outer.bottom - outer.top + grow, SWP_NOZORDER);
}

INT_PTR CALLBACK questionProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const auto& state = *reinterpret_cast<const QuestionState*>(lParam);
        ::SetDlgItemTextW(dialog, ids::QuestionText, state.text.c_str());
        if (const wchar_t* icon = systemIcon(state.icon))
            ::SendDlgItemMessageW(dialog, ids::QuestionIcon, STM_SETICON,
                                  reinterpret_cast<WPARAM>(::LoadIconW(nullptr, icon)), 0);
        growForText(dialog, state.text);
        ::SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(state.defaultId), 0);
        ::SetFocus(::GetDlgItem(dialog, state.defaultId));
        // FALSE keeps the focus just set; TRUE would let the dialog manager choose the control.
        return FALSE;
    }
    case WM_COMMAND:
        // BN_CLICKED is 0, so the IDCANCEL command that the dialog manager makes of Esc passes
        // this test too.
        if (HIWORD(wParam) == BN_CLICKED) {
            ::EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The default has to be one of the four buttons: Answer::Ok maps to IDOK, an id that none of them
// has.
ui::Answer showQuestionWithYesToAll(HWND owner, const std::string& caption, const ui::MessageBoxRequest& request)
{
    constexpr int Width = 260, ButtonWidth = 50, ButtonHeight = 14, Gap = 4;
    DialogTemplate dialog(wide(caption), 0, Width, 50);
    dialog.add(DialogTemplate::Static, L"", SS_ICON, ids::QuestionIcon, 7, 7, 21, 20);
    dialog.add(DialogTemplate::Static, L"", SS_LEFT | SS_NOPREFIX, ids::QuestionText, 36, 7, Width - 43, 16);
    const struct {
        int id;
        const wchar_t* caption;
    } buttons[] = {{IDYES, L"&Yes"}, {ids::YesToAll, L"Yes to &all"}, {IDNO, L"&No"}, {IDCANCEL, L"Cancel"}};
    const int defaultId = idOf(request.defaultButton);
    // Right-aligned with a margin of 7: 260 - 7 - 200 - 12 = 41, so the buttons start at 41, 95,
    // 149 and 203, and the last ends at 253.
    int left = Width - 7 - 4 * ButtonWidth - 3 * Gap;
    for (const auto& button : buttons) {
        dialog.add(DialogTemplate::Button, button.caption,
                   (button.id == defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP, button.id, left, 30,
                   ButtonWidth, ButtonHeight);
        left += ButtonWidth + Gap;
    }
    QuestionState state{boxText(request), request.icon, defaultId};
    return answerOf(dialog.run(owner, questionProcedure, reinterpret_cast<LPARAM>(&state)));
}

// Refers to the caller's request, which outlives the modal run; text is filled only on OK.
struct InputState {
    const ui::InputBoxRequest& request;
    std::wstring text;
};

INT_PTR CALLBACK inputProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        // The pointer is also kept in DWLP_USER, since WM_COMMAND does not carry it.
        const auto& state = *reinterpret_cast<const InputState*>(lParam);
        ::SetDlgItemTextW(dialog, ids::InputPrompt, wide(state.request.prompt).c_str());
        const HWND edit = ::GetDlgItem(dialog, ids::InputEdit);
        ::SetWindowTextW(edit, wide(state.request.initialText).c_str());
        // A maxLength of 0 leaves the edit's own limit. The limit holds for typing and does not
        // cut the initial text set above.
        if (state.request.maxLength > 0)
            ::SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(state.request.maxLength), 0);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        ::SetFocus(edit);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            auto& state = *reinterpret_cast<InputState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
            // Copied out now, because the edit no longer exists once the modal run has returned.
            state.text = windowText(::GetDlgItem(dialog, ids::InputEdit));
            ::EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

ui::Answer showMessageBox(HWND owner, const std::string& caption, const ui::MessageBoxRequest& request)
{
    if (request.buttons == ui::Buttons::YesYesToAllNoCancel)
        return showQuestionWithYesToAll(owner, caption, request);
    return answerOf(::MessageBoxW(owner, boxText(request).c_str(), wide(caption).c_str(),
                                  buttonFlags(request) | iconFlag(request.icon)));
}

std::optional<std::string> showInputBox(HWND owner, const std::string& caption, const ui::InputBoxRequest& request)
{
    // As wide as its caption needs, at least 180 dialog units.
    const int width = std::max(180, 60 + 5 * static_cast<int>(caption.size()));
    // A caption of 20 bytes asks for 160 units and gets 180; one of 40 bytes gets 260.
    DialogTemplate dialog(wide(caption), 0, width, 67);
    dialog.add(DialogTemplate::Static, L"", SS_LEFT | SS_NOPREFIX, ids::InputPrompt, 7, 7, width - 14, 18);
    dialog.add(DialogTemplate::Edit, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | (request.secret ? ES_PASSWORD : 0),
               ids::InputEdit, 7, 28, width - 14, 12);
    // Both buttons are placed from the right edge: at width 180, OK spans 69 to 119 and Cancel 123
    // to 173.
    dialog.add(DialogTemplate::Button, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, width - 111, 46, 50, 14);
    dialog.add(DialogTemplate::Button, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, width - 57, 46, 50, 14);
    InputState state{request, {}};
    // Everything but IDOK counts as cancelled, also the -1 of a dialog that could not be created.
    if (dialog.run(owner, inputProcedure, reinterpret_cast<LPARAM>(&state)) != IDOK)
        return std::nullopt;
    return narrow(state.text);
}

} // namespace qvn::win32
