#pragma once

#include <memory>
#include <string>

#include "app/FolderBackup.h"
#include "settings/Settings.h"
#include "win32/CheckListBox.h"
#include "win32/Layout.h"
#include "win32/Panel.h"
#include "win32/Win32UiServices.h"
#include "win32/Window.h"

namespace qvn::win32 {

// The main window: the operator's send and fetch buttons with the client-name
// field, three small test buttons, and the developer panel with the folder
// backup list, shown only where the marker file exists. Controls keep the
// names, captions, places, fonts and tab order of the original form; their
// ids are in ControlIds.h. Closing the window while a command runs cancels
// the command, and the window goes once it has ended.
class TForm1 : public Window, public app::BackupPanel {
public:
    // Builds every control, then runs FormCreate inside the default exception
    // handler. The window is shown by show().
    TForm1(Win32UiServices& ui, const settings::Settings& settings);

    void show();

    HWND Button1 = nullptr;
    HWND Button2 = nullptr;
    HWND Edit1 = nullptr;
    HWND Label1 = nullptr;
    std::unique_ptr<Panel> Panel1;
    HWND Button3 = nullptr;
    HWND CheckBox1 = nullptr;
    std::unique_ptr<CheckListBox> CheckListBox1;
    HWND FileListBox1 = nullptr;
    HWND Memo2 = nullptr;
    HWND Button5 = nullptr;
    HWND Button4 = nullptr;
    HWND Button6 = nullptr;
    HWND Button7 = nullptr;

    // The client name the send command copied from Edit1 last.
    std::string ClientName;

    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();

    // The developer panel, as the backup loops use it.
    int itemCount() const override;
    std::string itemText(int index) const override;
    bool itemChecked(int index) const override;
    void selectItem(int index) override;
    bool stopTicked() const override;
    void appendMemoLine(const std::string& line) override;

protected:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void createControls();
    HWND commandButton(const std::wstring& caption, int id, const RECT& designed, HFONT font, HWND parent);
    void onCommand(int id);
    void close();

    Win32UiServices& ui_;
    const settings::Settings& settings_;
    FormFont font_{11};
    FormFont large_{19};
    FormFont largeBold_{16, true};
    HWND focus_ = nullptr; // the control that had the focus when the window was left
};

} // namespace qvn::win32
