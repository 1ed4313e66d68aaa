#pragma once

#include <QWidget>
#include <string>

#include "app/FolderBackup.h"
#include "app/OperatorCommands.h"
#include "settings/Settings.h"
#include "ui/UiServices.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace qvn::gui {

// The main window: the operator's send and fetch buttons with the client-name
// field, three small test buttons, and the developer panel with the folder
// backup list, shown only where the marker file exists. Controls keep the
// names, captions, places and tab order of the original form.
class TForm1 : public QWidget, public app::BackupPanel {
    Q_OBJECT
public:
    // Builds every control, then runs FormCreate inside the default exception
    // handler.
    TForm1(ui::UiServices& ui, const settings::Settings& settings, QWidget* parent = nullptr);

    QPushButton* Button1;
    QPushButton* Button2;
    QLineEdit* Edit1;
    QLabel* Label1;
    QFrame* Panel1;
    QPushButton* Button3;
    QCheckBox* CheckBox1;
    QListWidget* CheckListBox1;
    QListWidget* FileListBox1;
    QPlainTextEdit* Memo2;
    QPushButton* Button5;
    QPushButton* Button4;
    QPushButton* Button6;
    QPushButton* Button7;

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

private:
    void createControls();
    void setTabOrder();

    ui::UiServices& ui_;
    const settings::Settings& settings_;
};

} // namespace qvn::gui
