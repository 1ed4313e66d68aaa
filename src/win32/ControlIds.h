#pragma once

// The class names of the program's windows and the ids of their controls, as
// FindWindowW and GetDlgItem find them (the window tests under Wine do).
namespace qvn::win32 {

namespace classes {
inline constexpr const wchar_t* MainWindow = L"TForm1";
inline constexpr const wchar_t* Panel = L"TPanel";
inline constexpr const wchar_t* TransferForm = L"TFUploadDownload";
inline constexpr const wchar_t* ProgressDialog = L"TProgressForm";
inline constexpr const wchar_t* TransferProgress = L"TTransferProgress";
} // namespace classes

namespace ids {
// The main window; the panel's controls are children of Panel1.
inline constexpr int Button1 = 101;
inline constexpr int Button2 = 102;
inline constexpr int Edit1 = 103;
inline constexpr int Label1 = 104;
inline constexpr int Panel1 = 105;
inline constexpr int Button3 = 106;
inline constexpr int CheckBox1 = 107;
inline constexpr int CheckListBox1 = 108;
inline constexpr int FileListBox1 = 109;
inline constexpr int Memo2 = 110;
inline constexpr int Button5 = 111;
inline constexpr int Button4 = 112;
inline constexpr int Button6 = 113;
inline constexpr int Button7 = 114;

// The transfer form.
inline constexpr int TransferButton1 = 201;
inline constexpr int TransferButton2 = 202;
inline constexpr int TransferButton3 = 203;
inline constexpr int TransferButton4 = 204;
inline constexpr int TransferButton5 = 205;
inline constexpr int TransferButton6 = 206;
inline constexpr int DirectoryListBox1 = 207;
inline constexpr int RichEdit1 = 208;
inline constexpr int TransferLabel1 = 209;

// The archive progress dialog.
inline constexpr int FileLabel = 301;
inline constexpr int ProgressBar = 302;
inline constexpr int CancelButton = 303;

// The transfer progress box.
inline constexpr int TransferPhase = 401;
inline constexpr int TransferFile = 402;
inline constexpr int TransferBar = 403;
inline constexpr int TransferCancel = 404;

// The input box (its buttons are IDOK and IDCANCEL).
inline constexpr int InputPrompt = 501;
inline constexpr int InputEdit = 502;

// The question with Yes to all (its other buttons are IDYES, IDNO and
// IDCANCEL).
inline constexpr int QuestionText = 601;
inline constexpr int QuestionIcon = 602;
inline constexpr int YesToAll = 603;
} // namespace ids

} // namespace qvn::win32
