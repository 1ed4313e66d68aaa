/*
 * Builds a form with fixed places and binds buttons 1 to 5 to handlers that run one at a time,
 * while Abort is connected directly. The handlers hold no logic of their own: they pass on
 * settings, the FTP client or the form itself. Names reported by FTPClient go through its callback
 * into the list box, and a fetched text goes through showFetchedText() into RichEdit1.
 */
#include "gui/TFUploadDownload.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include "app/FtpConnection.h"
#include "gui/FormLayout.h"
#include "gui/FramePlacement.h"
#include "gui/GuardedClick.h"
#include "gui/QtText.h"
#include "ui/RichText.h"

namespace qvn::gui {

TFUploadDownload::TFUploadDownload(ui::UiServices& ui, const settings::Settings& settings, QWidget* owner)
    // A dialog-type window of its owner: while it is shown the window manager
    // keeps it above the main window, whose boxes would otherwise cover it.
    : QWidget(owner, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      ui_(ui),
      settings_(settings),
      FTPClient(ui, app::ftpConnectionOptions(settings.connection), [this](const std::vector<std::string>& names) {
          // DirectoryListBox1 is created only in the constructor body, after FTPClient, so the
          // client must not call this while it is being built.
          for (const std::string& name : names)
              DirectoryListBox1->addItem(toQt(name));
      })
{
    setWindowTitle(QStringLiteral("FUploadDownload"));
    setFont(formFont(10));
    // The designed place and size are the outer ones, frame included.
    placeByFrame(this, [this] { setOuterGeometry(this, {51, 136, 1024, 675}); });
    createControls();
}

void TFUploadDownload::createControls()
{
    Label1 = place(new QLabel(QStringLiteral("Label1"), this), 176, 449, 32, 13);
    Button1 = place(new QPushButton(QStringLiteral("Upload"), this), 312, 104, 61, 20);
    Button2 = place(new QPushButton(QStringLiteral("Download"), this), 618, 111, 60, 20);
    Button3 = place(new QPushButton(QStringLiteral("Button3"), this), 910, 234, 61, 20);
    DirectoryListBox1 = place(new QListWidget(this), 592, 156, 221, 248);
    Button4 = place(new QPushButton(QStringLiteral("SimpleFileDownload"), this), 98, 182, 150, 20);
    RichEdit1 = place(new QTextEdit(this), 130, 234, 150, 72);
    RichEdit1->setPlainText(QStringLiteral("RichEdit1"));
    Button5 = place(new QPushButton(QStringLiteral("Button5"), this), 910, 260, 61, 20);
    Button6 = place(new QPushButton(QStringLiteral("Abort"), this), 176, 468, 60, 20);

    // The buttons have to exist by now. Button1 is bound although its handler is empty, so it is
    // greyed out together with the others during a command.
    bindClick(Button1, ui_, this, &TFUploadDownload::Button1Click);
    bindClick(Button2, ui_, this, &TFUploadDownload::Button2Click);
    bindClick(Button3, ui_, this, &TFUploadDownload::Button3Click);
    bindClick(Button4, ui_, this, &TFUploadDownload::Button4Click);
    bindClick(Button5, ui_, this, &TFUploadDownload::Button5Click);
    // Abort only raises a flag: no command, so it stays usable during one.
    connect(Button6, &QPushButton::clicked, this, &TFUploadDownload::Button6Click);
}

void TFUploadDownload::Button1Click()
{
    // The Upload button has no command.
}

void TFUploadDownload::Button2Click()
{
    // The settings are read at each click through a reference, so they must outlive the form; the
    // connection options were worked out once, when FTPClient was built.
    app::transfer_form::downloadSecondAccount(settings_.scramble, settings_.secondAccount, FTPClient);
}

void TFUploadDownload::Button3Click()
{
    app::transfer_form::purgeSecondAccountFolder();
}

void TFUploadDownload::Button4Click()
{
    app::transfer_form::fetchVersionFile(settings_.web, *this);
}

void TFUploadDownload::Button5Click()
{
    app::transfer_form::fetchTaxAuthorityArchive(settings_.web);
}

void TFUploadDownload::Button6Click()
{
    AbortRequested = true;
}

void TFUploadDownload::showFetchedText(const std::string& text)
{
    // The rich path inserts at the start of the document, so an old text left there would follow
    // the new one.
    RichEdit1->clear();
    if (!ui::isRichText(text)) {
        RichEdit1->setPlainText(toQt(ui::plainTextAsUtf8(text)));
        return;
    }
    QTextCursor cursor(RichEdit1->document());
    for (const ui::TextRun& run : ui::readRichText(text)) {
        // A fresh format for each run keeps bold or italic from carrying over; the cursor moves
        // behind what it inserts, so the runs stay in order.
        QTextCharFormat format;
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(run.italic);
        format.setFontUnderline(run.underline);
        cursor.insertText(toQt(run.text), format);
    }
}

} // namespace qvn::gui
