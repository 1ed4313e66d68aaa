// Drives qvnlink.exe's window under Wine as an operator would, from a Windows
// program of its own beside it: finds the windows and their controls by class
// and id, presses buttons, types into the challenge box and the open dialog,
// reads and answers the message boxes by their texts, and checks the outcome
// on the disks and on the demo servers (their folders are on Z:).
//
//   window_driver QVNLINK_EXE DEMO_DIR CONFIG
//
// DEMO_DIR holds a demo setup (tools/demo-setup tree) whose servers run, and
// CONFIG its settings: the demo's challenge (the digits 2 to 4 of the number,
// times 3), its drives C: and D:. The vendor's FTP server is reached through
// a fault proxy that stalls the retrieve of "stall.bin" for good.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "win32/ControlIds.h"

namespace {

namespace fs = std::filesystem;
namespace ids = qvn::win32::ids;
namespace classes = qvn::win32::classes;

constexpr int WaitSeconds = 300; // generous for 32-bit Wine under an emulator; every wait ends on its event
constexpr int FileNameBox = 0x47c; // the open dialog's file name: a combo box with an edit inside

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void check(bool condition, const std::string& what)
{
    if (!condition)
        throw Failure(what);
}

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end()); // the texts checked are ASCII
}

bool waitUntil(const std::function<bool()>& condition, int seconds = WaitSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// The window's text, asked of its own thread (a control of another process).
std::wstring textOf(HWND window)
{
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                          10000, &copied);
    text.resize(copied);
    return text;
}

std::wstring classOf(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

// The texts of a dialog's static controls, one per line.
std::wstring dialogText(HWND dialog)
{
    std::wstring text;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::_wcsicmp(classOf(child).c_str(), L"Static") == 0 && ::IsWindowVisible(child))
            text += textOf(child) + L"\n";
    return text;
}

// A search through windows: the first that the test accepts.
struct WindowSearch {
    std::function<bool(HWND)> accepts;
    HWND found = nullptr;
};

BOOL CALLBACK searchWindows(HWND window, LPARAM parameter)
{
    auto& search = *reinterpret_cast<WindowSearch*>(parameter);
    if (!search.accepts(window))
        return TRUE;
    search.found = window;
    return FALSE;
}

HWND topWindow(const std::function<bool(HWND)>& accepts)
{
    WindowSearch search{accepts};
    ::EnumWindows(&searchWindows, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The first window of the class among a window's descendants.
HWND descendantOfClass(HWND window, const wchar_t* className)
{
    WindowSearch search{[&](HWND child) { return ::_wcsicmp(classOf(child).c_str(), className) == 0; }};
    ::EnumChildWindows(window, &searchWindows, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool showsIcon(HWND dialog)
{
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child) && (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            ::SendMessageW(child, STM_GETICON, 0, 0) != 0)
            return true;
    return false;
}

// The program under test.
class Program {
public:
    Program(const std::wstring& commandLine, const std::wstring& folder)
    {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring line = commandLine;
        check(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                               &process_),
              "qvnlink.exe did not start");
    }
    ~Program()
    {
        if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            ::TerminateProcess(process_.hProcess, 99);
        ::CloseHandle(process_.hThread);
        ::CloseHandle(process_.hProcess);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DWORD id() const { return process_.dwProcessId; }
    bool endsWithin(int seconds) const
    {
        return ::WaitForSingleObject(process_.hProcess, static_cast<DWORD>(seconds) * 1000) == WAIT_OBJECT_0;
    }

    // A visible top-level window of the program of the class (and the
    // caption, when one is given); nullptr when there is none.
    HWND window(const std::wstring& className, const std::wstring& caption = {}) const
    {
        return topWindow([&](HWND window) {
            return ownsWindow(window) && classOf(window) == className && (caption.empty() || textOf(window) == caption);
        });
    }

    HWND waitForWindow(const std::wstring& className, const std::wstring& caption = {}) const
    {
        HWND found = nullptr;
        check(waitUntil([&] { return (found = window(className, caption)) != nullptr; }),
              "no window " + narrow(className) + " " + narrow(caption));
        return found;
    }

    // A dialog box of the program whose text holds the given text.
    HWND waitForBox(const std::wstring& containing) const
    {
        HWND found = nullptr;
        check(waitUntil([&] {
                  found = topWindow([&](HWND window) {
                      return ownsWindow(window) && classOf(window) == L"#32770" &&
                             dialogText(window).find(containing) != std::wstring::npos;
                  });
                  return found != nullptr;
              }),
              "no box saying \"" + narrow(containing) + "\"");
        return found;
    }

    // A visible top-level window of the program.
    bool ownsWindow(HWND window) const
    {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        return owner == id() && ::IsWindowVisible(window);
    }

private:
    PROCESS_INFORMATION process_{};
};

void setText(HWND control, const std::wstring& text)
{
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 10000,
                          &result);
}

// A click, posted: the command runs inside the program's handler of it.
void click(HWND button)
{
    ::PostMessageW(button, BM_CLICK, 0, 0);
}

// The key as the system would post it to the focused control.
void pressKey(HWND control, WPARAM key)
{
    ::PostMessageW(control, WM_KEYDOWN, key, 1);
    ::PostMessageW(control, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001U));
}

void press(HWND dialog, int button)
{
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
}

// Answers a box that holds the text with the button, once it is up; what it
// said.
std::wstring answerBox(const Program& program, const std::wstring& containing, int button = IDOK)
{
    const HWND box = program.waitForBox(containing);
    const std::wstring text = dialogText(box);
    check(textOf(box) == L"qvnlink", "a box captioned " + narrow(textOf(box)));
    press(box, button);
    check(waitUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); }), "the box stayed");
    return text;
}

// The demo's challenge: the digits 2 to 4 of the number shown, times 3.
void answerChallenge(const Program& program, bool right = true)
{
    const HWND box = program.waitForWindow(L"#32770", L"Cod....3");
    const std::wstring number = textOf(::GetDlgItem(box, ids::InputPrompt));
    check(textOf(::GetDlgItem(box, ids::InputEdit)) == L"0", "the challenge's answer does not start as 0");
    const long answer = std::stol(number.substr(1, 3)) * 3 + (right ? 0 : 1);
    setText(::GetDlgItem(box, ids::InputEdit), std::to_wstring(answer));
    press(box, IDOK);
}

// Types a name into the open dialog and opens it.
void chooseFile(const Program& program, const std::wstring& name)
{
    HWND edit = nullptr;
    HWND dialog = nullptr;
    check(waitUntil([&] {
              dialog = program.window(L"#32770", L"Open");
              if (dialog == nullptr)
                  return false;
              edit = descendantOfClass(::GetDlgItem(dialog, FileNameBox), L"Edit");
              return edit != nullptr;
          }),
          "no open dialog with a file name box");
    setText(edit, name);
    press(dialog, IDOK);
}

bool commandsIdle(HWND button)
{
    return ::IsWindowEnabled(button) != FALSE;
}

RECT windowRect(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

int lineCount(const std::wstring& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), L'\n')) + 1;
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The stamp of the test folder's copy at this minute (and the next): year,
// month and day in two digits, hour and minute without leading zeros.
std::string copyStamp(int minutesLater)
{
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    ticks.QuadPart += static_cast<ULONGLONG>(minutesLater) * 60 * 10000000;
    now.dwLowDateTime = ticks.LowPart;
    now.dwHighDateTime = ticks.HighPart;
    FILETIME local{};
    SYSTEMTIME time{};
    ::FileTimeToLocalFileTime(&now, &local);
    ::FileTimeToSystemTime(&local, &time);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%d%02d%02d%d%d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute);
    return stamp;
}

// Compressible data that deflates slowly enough for a Cancel to catch the run.
std::string wordSoup(std::size_t size)
{
    static const char* const words[] = {"alpha ", "beta ", "gamma ", "delta\r\n", "epsilon ", "zeta ", "eta ", "theta "};
    std::string soup;
    soup.reserve(size);
    unsigned state = 12345;
    while (soup.size() < size) {
        state = state * 1103515245U + 12345U;
        soup += words[(state >> 16) % 8];
    }
    return soup;
}

class Session {
public:
    Session(const std::wstring& exe, const fs::path& demo, const std::wstring& config)
        : demo_(demo), exe_(exe), config_(config)
    {
    }

    void run()
    {
        Program program(L"\"" + exe_ + L"\" --config \"" + config_ + L"\" --transfer-form",
                        (demo_ / "D" / "ToSend").wstring());
        main_ = program.waitForWindow(classes::MainWindow, L"Form1");
        layout();
        send(program);
        fetch(program);
        backups(program);
        transferForm(program);
        closeDuringFetch(program);
    }

private:
    HWND control(int id) const { return ::GetDlgItem(main_, id); }
    HWND panelControl(int id) const { return ::GetDlgItem(control(ids::Panel1), id); }
    void waitIdle() const { check(waitUntil([&] { return commandsIdle(control(ids::Button1)); }), "a command never ended"); }

    void layout()
    {
        const RECT outer = windowRect(main_);
        check(outer.right - outer.left == 1004 && outer.bottom - outer.top == 815,
              "the main window is " + std::to_string(outer.right - outer.left) + " x " +
                  std::to_string(outer.bottom - outer.top));
        for (const int id : {ids::Button1, ids::Button5, ids::Edit1, ids::Label1, ids::Panel1, ids::Button4,
                             ids::Button6, ids::Button7})
            check(::IsWindowVisible(control(id)), "control " + std::to_string(id) + " hidden");
        check(!::IsWindowVisible(control(ids::Button2)), "Button2 shows");
        check(textOf(control(ids::Edit1)) == L"Diverse.txt", "Edit1 does not start with Diverse.txt");
        check(textOf(control(ids::Button1)) == L"Alegeti fisier de trimis la quorvin  GBK,DOC,ZIP,PDF,RAR",
              "Button1's caption");
        const HWND folders = panelControl(ids::CheckListBox1);
        check(::SendMessageW(folders, LB_GETCOUNT, 0, 0) == 11, "the folder list does not hold 11 folders");
        for (WPARAM row = 0; row < 11; ++row)
            check(::SendMessageW(folders, LB_GETITEMDATA, row, 0) == 1, "a folder is not ticked");
        check(::SendMessageW(folders, LB_GETCURSEL, 0, 0) == 0, "the first folder is not selected");
        check(textOf(panelControl(ids::Memo2)) == L"Memo2", "Memo2's text");
        // Tab goes through the controls in the form's order.
        const int order[] = {ids::Button1, ids::Edit1, ids::Button3, ids::CheckBox1, ids::CheckListBox1,
                             ids::FileListBox1, ids::Memo2, ids::Button5, ids::Button4, ids::Button6, ids::Button7};
        HWND at = control(ids::Button1);
        for (std::size_t i = 1; i < std::size(order); ++i) {
            at = ::GetNextDlgTabItem(main_, at, FALSE);
            check(::GetDlgCtrlID(at) == order[i], "Tab after " + std::to_string(order[i - 1]) + " goes to " +
                                                      std::to_string(::GetDlgCtrlID(at)));
        }
        std::puts("ok: the main window's size, controls and tab order");
    }

    void send(const Program& program)
    {
        // A wrong answer first, then a refused type, then a file sent.
        click(control(ids::Button1));
        answerChallenge(program, false);
        answerBox(program, L"eroare - nu s-a trimis");
        waitIdle();

        click(control(ids::Button1));
        answerChallenge(program);
        chooseFile(program, L"notes.txt");
        const HWND refused = program.waitForBox(L"File ext incorect accept= GBK,DOC,ZIP,PDF,RAR");
        check(showsIcon(refused), "the error box shows no icon");
        press(refused, IDOK);
        waitIdle();

        setText(control(ids::Edit1), L"ACME");
        click(control(ids::Button1));
        answerChallenge(program);
        chooseFile(program, L"sample.pdf");
        const HWND sent = program.waitForBox(L"fisier trimis");
        check(!showsIcon(sent), "the outcome box shows an icon");
        press(sent, IDOK);
        waitIdle();
        check(readFile(demo_ / "servers/vendor-ftp/qvn/sample.pdf") == readFile(demo_ / "D/ToSend/sample.pdf"),
              "the sent file is not on the server");
        std::puts("ok: send (wrong answer, refused type, file sent)");
    }

    void fetch(const Program& program)
    {
        click(control(ids::Button5));
        answerChallenge(program);
        const std::wstring said = answerBox(program, L"end - in C:qvn\\for_download");
        check(said.find(L"2 fetched, 0 failed") != std::wstring::npos, "the summary is missing: " + narrow(said));
        waitIdle();
        check(namesIn(demo_ / "C/qvn/for_download") == std::vector<std::string>{"notes.txt", "update.pdf"},
              "the fetched files are not in C:\\qvn\\for_download");
        check(fs::is_empty(demo_ / "servers/vendor-ftp/qvn/for_download"), "the fetched files are still on the server");
        std::puts("ok: fetch");
    }

    void backups(const Program& program)
    {
        click(panelControl(ids::Button3));
        const HWND memo = panelControl(ids::Memo2);
        check(waitUntil([&] { return lineCount(textOf(memo)) == 12 && commandsIdle(control(ids::Button1)); }),
              "the backup of the ticked folders did not log 11 folders");
        check(textOf(memo).find(L" -- ") == std::wstring::npos, "a folder failed: " + narrow(textOf(memo)));
        check(fs::exists(demo_ / "D/zZipBackup/Basic Server.zip") && fs::exists(demo_ / "D/zZipBackup/Merovan.zip"),
              "the backup archives are missing");
        std::puts("ok: the ticked folders backed up");
        cancelledBackup(program);

        // Enter on the focused Button4 presses it: the test folder archived.
        pressKey(control(ids::Button4), VK_RETURN);
        check(waitUntil([&] { return fs::exists(demo_ / "D/ProjQLM/tzip/test2021/7.zip"); }), "Button4 made no 7.zip");
        waitIdle();
        // The copy's folder of this minute (or the next) holds an older copy:
        // the first file asks, Yes to all answers for the rest.
        const fs::path test = demo_ / "D/ProjQLM/tzip/test2021";
        for (const int minutes : {0, 1}) {
            fs::create_directories(test / ("viza_old" + copyStamp(minutes)) / "acte");
            writeFile(test / ("viza_old" + copyStamp(minutes)) / "viza.txt", "older");
            writeFile(test / ("viza_old" + copyStamp(minutes)) / "acte" / "cerere.txt", "older");
        }
        click(control(ids::Button6));
        const HWND question = program.waitForBox(L"already exists.");
        check(textOf(::GetDlgItem(question, ids::YesToAll)) == L"Yes to &all", "the question has no Yes to all");
        check(showsIcon(question), "the question shows no icon");
        press(question, ids::YesToAll);
        waitIdle();
        bool replaced = false;
        for (const int minutes : {0, 1}) {
            const fs::path copy = test / ("viza_old" + copyStamp(minutes));
            replaced = replaced || (readFile(copy / "viza.txt") == readFile(test / "viza/viza.txt") &&
                                    readFile(copy / "acte/cerere.txt") == readFile(test / "viza/acte/cerere.txt"));
        }
        check(replaced, "Yes to all did not replace the older copy's files");
        click(control(ids::Button7));
        waitIdle();
        std::puts("ok: Enter on Button4, Button6 with Yes to all, Button7");
    }

    // One big folder ticked; the progress dialog sits centred on the main
    // window; Enter on its Cancel ends the run and the archive stays as it
    // was; its close box only hides it.
    void cancelledBackup(const Program& program)
    {
        const HWND folders = panelControl(ids::CheckListBox1);
        for (WPARAM row = 1; row < 11; ++row) {
            ::SendMessageW(folders, LB_SETCURSEL, row, 0);
            ::SendMessageW(folders, WM_CHAR, L' ', 0); // Space unticks the selected folder
        }
        for (WPARAM row = 1; row < 11; ++row)
            check(::SendMessageW(folders, LB_GETITEMDATA, row, 0) == 0, "Space did not untick a folder");
        writeFile(demo_ / "D/Merovan/big.txt", wordSoup(96U << 20));
        const std::string before = readFile(demo_ / "D/zZipBackup/Merovan.zip");
        click(panelControl(ids::Button3));
        const HWND dialog = program.waitForWindow(classes::ProgressDialog, L"qvnlink");
        // Found as soon as it is made; it is placed before it is shown.
        check(waitUntil([&] { return ::IsWindowVisible(dialog) != FALSE; }), "the progress dialog is not shown");
        RECT client{};
        ::GetClientRect(dialog, &client);
        check(client.right == 300 && client.bottom == 100, "the progress dialog's client area is " +
                                                              std::to_string(client.right) + " x " +
                                                              std::to_string(client.bottom));
        const RECT outer = windowRect(dialog);
        const RECT main = windowRect(main_);
        check(std::abs((outer.left + outer.right) - (main.left + main.right)) <= 2 &&
                  std::abs((outer.top + outer.bottom) - (main.top + main.bottom)) <= 2,
              "the progress dialog is not centred on the main window");
        check((::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, "the progress dialog is not on top");
        pressKey(::GetDlgItem(dialog, ids::CancelButton), VK_RETURN);
        const HWND memo = panelControl(ids::Memo2);
        check(waitUntil([&] { return textOf(memo).find(L"D:\\Merovan -- cancelled") != std::wstring::npos; }),
              "the cancelled backup was not logged: " + narrow(textOf(memo)));
        waitIdle();
        check(readFile(demo_ / "D/zZipBackup/Merovan.zip") == before, "the cancelled backup changed the archive");

        // The close box hides the dialog and nothing else: the run goes on
        // and stores the big file.
        click(panelControl(ids::Button3));
        const HWND again = program.waitForWindow(classes::ProgressDialog, L"qvnlink");
        ::PostMessageW(again, WM_CLOSE, 0, 0);
        check(waitUntil([&] { return !::IsWindowVisible(again); }), "the close box did not hide the progress dialog");
        waitIdle();
        const std::wstring log = textOf(memo);
        check(log.find(L" -- ", log.rfind(L"D:\\Merovan")) == std::wstring::npos,
              "the backup after the close box did not end well: " + narrow(log));
        check(readFile(demo_ / "D/zZipBackup/Merovan.zip") != before, "the backup after the close box was not made");
        fs::remove(demo_ / "D/Merovan/big.txt");
        std::puts("ok: the progress dialog's geometry, Enter on its Cancel, the close box, the archive kept");
    }

    void transferForm(const Program& program)
    {
        const HWND form = program.waitForWindow(classes::TransferForm, L"FUploadDownload");
        const RECT outer = windowRect(form);
        check(outer.left == 51 && outer.top == 136 && outer.right - outer.left == 1024 && outer.bottom - outer.top == 675,
              "the transfer form's place and size");
        check(::GetWindow(form, GW_OWNER) == main_, "the transfer form does not belong to the main window");
        const auto button = [&](int id) { return ::GetDlgItem(form, id); };
        click(button(ids::TransferButton2));
        check(waitUntil([&] { return namesIn(demo_ / "C/w9").size() == 2; }), "the second account's files did not come");
        waitIdle();
        check(::SendMessageW(button(ids::DirectoryListBox1), LB_GETCOUNT, 0, 0) == 2, "the listing is not shown");
        click(button(ids::TransferButton3));
        check(waitUntil([&] { return fs::is_empty(demo_ / "C/w9"); }), "the purge left files");
        waitIdle();
        click(button(ids::TransferButton4));
        check(waitUntil([&] { return fs::exists(demo_ / "D/tmp/qzver.txt"); }), "the version file was not saved");
        waitIdle();
        check(readFile(demo_ / "D/tmp/qzver.txt") == readFile(demo_ / "servers/web/qzver.txt"), "the version file differs");
        check(textOf(button(ids::RichEdit1)).starts_with(L"7.2.1"), "the version text is not shown");
        click(button(ids::TransferButton5));
        check(waitUntil([&] { return fs::exists(demo_ / "D/tmp/qzver.zip"); }), "the archive was not saved");
        waitIdle();
        check(readFile(demo_ / "D/tmp/qzver.zip") ==
                  readFile(demo_ / "servers/web/static/10/Anaf/TVA_incasare/20140929.zip"),
              "the tax authority's archive differs");
        std::puts("ok: the transfer form's four commands");
    }

    // The main window closed while a fetch waits on a stalled transfer: the
    // transfer is cancelled, the program ends, the file stays on the server.
    void closeDuringFetch(const Program& program)
    {
        writeFile(demo_ / "servers/vendor-ftp/qvn/for_download/stall.bin", std::string(1 << 20, 's'));
        click(control(ids::Button5));
        answerChallenge(program);
        const HWND box = program.waitForWindow(classes::TransferProgress, L"qvnlink");
        check(::GetWindow(box, GW_OWNER) == main_, "the transfer box does not belong to the main window");
        check(waitUntil([&] { return textOf(::GetDlgItem(box, ids::TransferFile)).starts_with(L"stall.bin"); }),
              "the stalled transfer never showed");
        ::PostMessageW(main_, WM_CLOSE, 0, 0);
        check(program.endsWithin(120), "the program did not end after its window was closed during a fetch");
        check(fs::exists(demo_ / "servers/vendor-ftp/qvn/for_download/stall.bin"), "the file left the server");
        check(!fs::exists(demo_ / "C/qvn/for_download/stall.bin"), "a partial file has the real name");
        std::puts("ok: closing the window during a fetch ends the program, the file stays on the server");
    }

    fs::path demo_;
    std::wstring exe_;
    std::wstring config_;
    HWND main_ = nullptr;
};

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 4) {
        std::fputs("usage: window_driver QVNLINK_EXE DEMO_DIR CONFIG\n", stderr);
        return 2;
    }
    try {
        Session(argv[1], fs::path(argv[2]), argv[3]).run();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "FAILED: %s\n", failure.what());
        return 1;
    }
    std::puts("the window under Wine: OK");
    return 0;
}
