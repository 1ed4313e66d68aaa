#pragma once

#include <QWidget>

#include "app/TransferFormCommands.h"
#include "settings/Settings.h"
#include "transfer/FtpTransfers.h"
#include "ui/UiServices.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace qvn::gui {

// The transfer form, never shown by the program itself. When a developer
// displays it, its own buttons run the commands of app::transfer_form: fetch
// from a second FTP account, purge that account's local folder and fetch two
// files over HTTP.
class TFUploadDownload : public QWidget, public app::transfer_form::FetchedTextView {
    Q_OBJECT
public:
    TFUploadDownload(ui::UiServices& ui, const settings::Settings& settings, QWidget* owner);

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QListWidget* DirectoryListBox1;
    QPushButton* Button4;
    QTextEdit* RichEdit1;
    QPushButton* Button5;
    QLabel* Label1;
    QPushButton* Button6;
    bool AbortRequested = false;

    // Shows a fetched text in RichEdit1, as rich text when it is.
    void showFetchedText(const std::string& text) override;

private:
    void createControls();

    ui::UiServices& ui_;
    const settings::Settings& settings_;
    transfer::FtpTransfers FTPClient;
};

} // namespace qvn::gui
