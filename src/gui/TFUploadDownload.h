#pragma once

#include <QWidget>

#include "settings/Settings.h"
#include "transfer/FtpTransfers.h"
#include "ui/UiServices.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace qvn::gui {

// The transfer form: the owner of the FTP client that the send and fetch
// commands use for one operation, never shown by the program. When a
// developer displays it, its own buttons fetch from a second FTP account,
// purge that account's local folder and fetch two files over HTTP.
class TFUploadDownload : public QWidget, public transfer::TransferForm {
    Q_OBJECT
public:
    TFUploadDownload(ui::UiServices& ui, const settings::Settings& settings, QWidget* owner);

    bool UploadFile(const std::string& host, const std::string& user, const std::string& password,
                    const std::string& fileName) override;
    bool DownloadAll(const std::string& host, const std::string& user, const std::string& password) override;
    const transfer::TransferReport& lastReport() const override { return FTPClient.lastReport(); }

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

private:
    void createControls();
    void showFetchedText(const std::string& text);

    ui::UiServices& ui_;
    const settings::Settings& settings_;
    transfer::FtpTransfers FTPClient;
};

} // namespace qvn::gui
