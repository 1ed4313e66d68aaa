/*
 * Builds a form's controls at their designed places, fills its two lists and turns button clicks
 * into calls of the operator commands. The constructor's order matters: controls first, then the
 * tab order over them, then FormCreate(), which fills the lists. The clicks go through
 * bindClick(), so one command runs at a time. The two folder backups also get the form itself; the
 * small methods from itemCount() to appendMemoLine() open the folder list, the stop box and the
 * log to callers by row numbers and std::string, without Qt types.
 */
#include "gui/TForm1.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include "app/Application.h"
#include "app/BackupFolders.h"
#include "app/OperatorCommands.h"
#include "gui/FormLayout.h"
#include "gui/FramePlacement.h"
#include "gui/GuardedClick.h"
#include "gui/QtText.h"

namespace qvn::gui {

namespace {

constexpr int windowWidth = 1004;
constexpr int windowHeight = 815;

} // namespace

TForm1::TForm1(ui::UiServices& ui, const settings::Settings& settings, QWidget* parent)
    : QWidget(parent), ui_(ui), settings_(settings)
{
    setWindowTitle(QStringLiteral("Form1"));
    setFont(formFont(11));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // 1004 x 815 is the outer size of the window, frame included; it is
    // centred on the desktop when first shown.
    placeByFrame(this, [this] {
        QRect outer(0, 0, windowWidth, windowHeight);
        if (const QScreen* screen = this->screen()) {
            // The whole screen counts here, task bars included. At 1920 x 1080 the window goes to
            // (1920 - 1004) / 2 = 458 and (1080 - 815) / 2 = 132, rounded down; without a screen
            // it is placed at 0,0.
            const QRect desktop = screen->geometry();
            outer.moveTo(desktop.left() + (desktop.width() - windowWidth) / 2,
                         desktop.top() + (desktop.height() - windowHeight) / 2);
        }
        setOuterGeometry(this, outer);
    });
    createControls();
    setTabOrder();
    // Guarded, so that an exception while the lists are filled goes to the default handler and
    // doesn't leave the constructor.
    app::runGuarded(ui_, [this] { FormCreate(); });
}

void TForm1::createControls()
{
    const QFont large = formFont(19);

    Button1 = place(new QPushButton(QStringLiteral("Alegeti fisier de trimis la quorvin  GBK,DOC,ZIP,PDF,RAR"), this),
                    40, 80, 545, 81);
    Button1->setFont(large);
    Button2 = place(new QPushButton(QStringLiteral("DoZipFolders OLD"), this), 472, 8, 193, 41);
    Button2->setFont(large);
    Button2->hide();
    Edit1 = place(new QLineEdit(QStringLiteral("Diverse.txt"), this), 40, 56, 121, 21);
    Label1 = place(new QLabel(QStringLiteral("Nume client"), this), 136, 24, 56, 13);
    // The label sizes itself to its text, as the original did: with a
    // fallback face the text may need more than the designed 56 pixels.
    Label1->resize(Label1->size().expandedTo(Label1->sizeHint()));

    Panel1 = place(new QFrame(this), 32, 272, 833, 465);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* panelCaption = place(new QLabel(QStringLiteral("Panel1"), Panel1), 0, 0, 833, 465);
    panelCaption->setAlignment(Qt::AlignCenter);
    // The label fills the whole panel, so it has to lie under the controls that are placed there
    // next.
    panelCaption->lower();
    // Places inside the panel count from its corner: 192,8 here is 224,280 in the window.
    Button3 = place(new QPushButton(QStringLiteral("DoZipFolders  in D:\\zZipBackup"), Panel1), 192, 8, 593, 57);
    Button3->setFont(large);
    CheckBox1 = place(new QCheckBox(QStringLiteral("stop"), Panel1), 16, 16, 97, 17);
    CheckListBox1 = place(new QListWidget(Panel1), 8, 80, 329, 353);
    FileListBox1 = place(new QListWidget(Panel1), 360, 80, 257, 353);
    Memo2 = place(new QPlainTextEdit(QStringLiteral("Memo2"), Panel1), 632, 80, 185, 353);
    // The log is read, not typed into: Tab goes on to the next control.
    Memo2->setTabChangesFocus(true);

    Button5 = place(new QPushButton(QStringLiteral("Download "), this), 40, 192, 545, 81);
    Button5->setFont(formFont(16, true));
    Button4 = place(new QPushButton(QStringLiteral("Button4"), this), 688, 96, 75, 25);
    Button6 = place(new QPushButton(QStringLiteral("Button6"), this), 688, 136, 75, 25);
    Button7 = place(new QPushButton(QStringLiteral("Button7"), this), 688, 176, 75, 25);

    bindClick(Button1, ui_, this, &TForm1::Button1Click);
    bindClick(Button2, ui_, this, &TForm1::Button2Click);
    bindClick(Button3, ui_, this, &TForm1::Button3Click);
    bindClick(Button4, ui_, this, &TForm1::Button4Click);
    bindClick(Button5, ui_, this, &TForm1::Button5Click);
    bindClick(Button6, ui_, this, &TForm1::Button6Click);
    bindClick(Button7, ui_, this, &TForm1::Button7Click);
}

void TForm1::setTabOrder()
{
    // Window: Button1, Button2, Edit1, Panel1, Button5, Button4, Button6,
    // Button7; inside the panel: Button3, CheckBox1, CheckListBox1,
    // FileListBox1, Memo2.
    QWidget* const order[] = {Button1, Button2, Edit1, Button3, CheckBox1, CheckListBox1,
                              FileListBox1, Memo2, Button5, Button4, Button6, Button7};
    // Each pair links a control to the next one, front to back; 12 controls give 11 links, and the
    // i + 1 test keeps the last index in range.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void TForm1::FormCreate()
{
    // Hiding the panel hides the lists on it, but they are filled and ticked all the same, so
    // their rows can still be read.
    if (!app::developerPanelEnabled())
        Panel1->hide();
    for (const std::string& name : app::backupFolderFileNames())
        FileListBox1->addItem(toQt(name));
    for (const std::string& folder : app::backupFolderList())
        CheckListBox1->addItem(toQt(folder));
    CheckListBox1->setCurrentRow(0);
    // Has to follow the adding of the folders, as it reaches only rows that exist; every folder
    // starts ticked. An empty list skips the loop.
    for (int row = 0; row < CheckListBox1->count(); ++row) {
        QListWidgetItem* item = CheckListBox1->item(row);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

void TForm1::Button1Click()
{
    app::sendFileToVendor({ui_, settings_}, fromQt(Edit1->text()), ClientName);
}

void TForm1::Button5Click()
{
    app::fetchVendorFiles({ui_, settings_});
}

void TForm1::Button2Click()
{
    app::backUpFixedFolders(ui_, *this);
}

void TForm1::Button3Click()
{
    app::backUpTickedFolders(ui_, *this);
}

void TForm1::Button4Click()
{
    app::archiveTestFolder(ui_, {settings_.scramble, settings_.archive});
}

void TForm1::Button6Click()
{
    app::restoreTestFolder(ui_, {settings_.scramble, settings_.archive});
}

int TForm1::itemCount() const
{
    return CheckListBox1->count();
}

std::string TForm1::itemText(int index) const
{
    // The index must be from 0 to itemCount() - 1: item() returns null outside that range.
    return fromQt(CheckListBox1->item(index)->text());
}

bool TForm1::itemChecked(int index) const
{
    return CheckListBox1->item(index)->checkState() == Qt::Checked;
}

void TForm1::selectItem(int index)
{
    CheckListBox1->setCurrentRow(index);
}

bool TForm1::stopTicked() const
{
    // CheckBox1 is not registered with the gate, so it can be ticked during a backup; the tick
    // shows here once pending events have been processed.
    return CheckBox1->isChecked();
}

void TForm1::appendMemoLine(const std::string& line)
{
    Memo2->appendPlainText(toQt(line));
    // The newest line comes into sight, wherever the log was scrolled to.
    QScrollBar* scroll = Memo2->verticalScrollBar();
    scroll->setValue(scroll->maximum());
}

void TForm1::Button7Click()
{
    // Bound like the other buttons, so it makes no sound while a command runs.
    ui_.beep();
}

} // namespace qvn::gui
