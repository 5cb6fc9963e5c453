// SPDX-License-Identifier: MIT
// The main window _FMain: its controls, the archive name that follows the
// location, the focus colours, the busy state, the log pane, the progress
// area, the ways a location gets in, and the keys.
#include "_FormMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include "Actions.h"
#include "Application.h"
#include "Error.h"
#include "FileNames.h"
#include "FileServices.h"
#include "Gauge.h"
#include "GlyphButton.h"
#include "LocationInput.h"
#include "ShapeWidget.h"

namespace kalvetor {

namespace {

// The grey that an edit or the log pane takes while it holds the focus; PaintFocusColour puts
// white back when the focus leaves.
const QColor kFocusColour(225, 225, 225);  // #E1E1E1
const QColor kHeaderColour(58, 110, 165);  // #3A6EA5
const QColor kSeparatorColour(234, 234, 234);
// The longest time that gathered log lines wait before going into the pane. The timer is
// single-shot and is not restarted while it runs, so a steady stream is flushed every 40 ms rather
// than held back.
constexpr int kLogRedrawMs = 40;
// The text shown in the dialog's filter list. The listing itself is filtered by the two patterns
// set on the dialog's model further down.
const QString kBrowseFilter = QStringLiteral("Baze podataka (*.gdb; *.fdb)");

// Sizes are given in pixels, so the text keeps the same height in pixels whatever the screen's
// dots-per-inch setting.
QFont PixelFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    return label;
}

// A glyph that fails to load gives a null pixmap; SetGlyph then leaves both frames null, and the
// button shows its caption alone.
GlyphButton* MakeButton(QWidget* parent, const char* name, const QString& text, const char* glyph,
                        const QRect& place) {
    auto* button = new GlyphButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->SetGlyph(QPixmap(QLatin1String(glyph)));
    button->setGeometry(place);
    return button;
}

// Each edit starts out showing its own object name. Edit2 keeps "Edit2" until Edit1 first changes,
// which FormShow's clear brings about.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& place) {
    auto* edit = new QLineEdit(QLatin1String(name), parent);  // the design text
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(place);
    edit->setAcceptDrops(false);  // drops belong to the window
    return edit;
}

// Without a focus policy these buttons never take the focus from the edits when clicked, and
// TabRingNeighbour never stops on them.
QToolButton* MakeFlatButton(QWidget* parent, const char* name, const QRect& place) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(place);
    return button;
}

// Hands every event that the application delivers to one function.
class EventHook : public QObject {
public:
    // The hook's result is the filter's result: true swallows the event, and false lets it go on
    // to its receiver.
    EventHook(QObject* parent, std::function<bool(QObject*, QEvent*)> hook)
        : QObject(parent), hook_(std::move(hook)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return hook_(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> hook_;
};

}  // namespace

// There is no maximise button, and setFixedSize in CreateControls keeps the size from changing in
// any other way.
T_FMain::T_FMain(const QStringList& commandLine, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      commandLine_(commandLine) {
    // The order matters: FormCreate reads Shape1's geometry, which CreateControls sets.
    CreateControls();
    FormCreate();
}

// This runs before the child objects are deleted, so the application stops calling the key preview
// while the window is still whole.
T_FMain::~T_FMain() { FormDestroy(); }

void T_FMain::CreateControls() {
    setObjectName(QStringLiteral("_FMain"));
    setWindowTitle(QStringLiteral("Kalvetor"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/kalvetor.ico")));
    setFixedSize(682, 592);
    setFont(PixelFont(QStringLiteral("Arial"), 11, false));
    // The window's colour is the system's colour for button faces.
    QPalette face = palette();
    // Only this window's palette is changed; the controls inherit it unless they set their own, as
    // Label1 and CheckBox1 do.
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setGeometry(4, 152, 673, 385);
    Memo->setReadOnly(true);
    Memo->setTabChangesFocus(true);
    Memo->setUndoRedoEnabled(false);  // a long log must not pile up undo steps
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setAcceptDrops(false);
    Memo->viewport()->setAcceptDrops(false);
    // The timer that batches log lines: AppendLogLine starts it, and FlushLog stops it and writes
    // out what has gathered.
    logRedraw_ = new QTimer(this);
    logRedraw_->setSingleShot(true);
    logRedraw_->setInterval(kLogRedrawMs);
    connect(logRedraw_, &QTimer::timeout, this, &T_FMain::FlushLog);

    Shape1 = new ShapeWidget(kHeaderColour, Qt::white, this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // width() is already 682 here because setFixedSize ran first; the band spans the whole window.
    Shape1->setGeometry(0, 0, width(), 33);  // aligned to the top edge

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Kalvetor..."), QRect(8, 8, 93, 13));
    Label1->setFont(PixelFont(QStringLiteral("Tahoma"), 11, true));
    QPalette white = Label1->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(white);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bevel1->setLineWidth(1);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);  // stretched, proportions not kept
    Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/background.bmp")));

    // The letter after "&" in each caption becomes an Alt shortcut through QAbstractButton's
    // mnemonic.
    ButtonZatvori = MakeButton(this, "ButtonZatvori", QStringLiteral("&Zatvori (ESC)"), ":/pictures/close.bmp",
                               QRect(552, 544, 125, 41));
    ButtonTestiraj = MakeButton(this, "ButtonTestiraj", QStringLiteral("&Testiraj bazu (F1)"),
                                ":/pictures/test.bmp", QRect(4, 104, 141, 41));
    ButtonArhiviraj = MakeButton(this, "ButtonArhiviraj", QStringLiteral("&Arhiviraj bazu (F2)"),
                                 ":/pictures/archive.bmp", QRect(152, 104, 141, 41));
    ButtonPovrat = MakeButton(this, "ButtonPovrat", QStringLiteral("&Povrat baze (F3)"), ":/pictures/restore.bmp",
                              QRect(300, 104, 141, 41));

    Edit1 = MakeEdit(this, "Edit1", QRect(80, 40, 569, 22));
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Lokacija baze:"), QRect(4, 44, 69, 14));

    SpeedButton1 = MakeFlatButton(this, "SpeedButton1", QRect(652, 40, 25, 22));
    SpeedButton1->setIcon(QIcon(QPixmap(QStringLiteral(":/pictures/browse.bmp"))));
    SpeedButton1->setIconSize(QSize(16, 16));

    Shape2 = new ShapeWidget(kSeparatorColour, Qt::black, this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(4, 92, 673, 5);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::AnyFile);  // the existence test is the window's own
    OpenDialog1->setNameFilter(kBrowseFilter);
    // The filter's text separates its patterns with "; ", which the dialog
    // would read as the pattern "*.gdb;": its list gets the two patterns as meant.
    const auto listDatabases = [this] {
        // A QFileSystemModel child exists only in Qt's own dialog, which the DontUseNativeDialog
        // option asks for; if none is found, the listing is left as the dialog makes it.
        if (auto* model = OpenDialog1->findChild<QFileSystemModel*>())
            model->setNameFilters({QStringLiteral("*.gdb"), QStringLiteral("*.fdb")});
    };
    listDatabases();
    // The patterns are set once now and set again after each choice of filter, so they replace
    // whatever the dialog derives from the filter text.
    connect(OpenDialog1, &QFileDialog::filterSelected, this, listDatabases);

    Label3 = MakeLabel(this, "Label3", QStringLiteral("Naziv arthive:"), QRect(4, 68, 66, 14));
    Edit2 = MakeEdit(this, "Edit2", QRect(80, 64, 569, 22));
    Edit2->setReadOnly(true);

    CheckBox1 = new QCheckBox(QStringLiteral("Napravi kopiju"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(588, 104, 89, 13);
    // Ticked at start, so SafetyCopyWanted is true until the user clears it.
    CheckBox1->setChecked(true);
    CheckBox1->setFocusPolicy(Qt::ClickFocus);  // no tab stop
    CheckBox1->setAutoFillBackground(true);
    QPalette whiteBack = CheckBox1->palette();
    whiteBack.setColor(QPalette::Window, Qt::white);
    CheckBox1->setPalette(whiteBack);

    // Hidden until ShowCopyProgress; HideCopyProgress hides it again.
    PBar2 = new Gauge(this);
    PBar2->setObjectName(QStringLiteral("PBar2"));
    PBar2->setGeometry(4, 560, 541, 21);
    PBar2->hide();

    Label4 = MakeLabel(this, "Label4", QStringLiteral("Kopiranje baze:"), QRect(4, 544, 75, 14));
    Label4->hide();

    SpeedButton4 = MakeFlatButton(this, "SpeedButton4", QRect(508, 124, 169, 21));
    SpeedButton4->setText(QStringLiteral("PROVJERI I AKTIVIRAJ INDEXE"));
    SpeedButton4->setFont(PixelFont(QStringLiteral("Arial"), 11, true));

    // The controls with a window of their own lie above the drawn ones.
    for (QWidget* control : std::initializer_list<QWidget*>{Memo, ButtonZatvori, ButtonTestiraj, ButtonArhiviraj,
                                                             ButtonPovrat, Edit1, Edit2, CheckBox1})
        control->raise();

    // The Tab order is Edit1, Edit2, ButtonTestiraj, ButtonArhiviraj, CheckBox1, ButtonPovrat,
    // Memo, ButtonZatvori. CheckBox1 takes the focus only on click, so Tab passes over it.
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, ButtonTestiraj);
    setTabOrder(ButtonTestiraj, ButtonArhiviraj);
    setTabOrder(ButtonArhiviraj, CheckBox1);
    setTabOrder(CheckBox1, ButtonPovrat);
    setTabOrder(ButtonPovrat, Memo);
    setTabOrder(Memo, ButtonZatvori);
    Edit1->setFocus();  // the active control when the window first shows

    // Every click goes through RunHandler: an error that escapes is shown in the error box, and a
    // close asked for meanwhile waits until the action ends.
    connect(ButtonZatvori, &QAbstractButton::clicked, this, [this] { RunHandler([this] { ButtonZatvoriClick(); }); });
    connect(ButtonTestiraj, &QAbstractButton::clicked, this, [this] { RunHandler([this] { ButtonTestirajClick(); }); });
    connect(ButtonArhiviraj, &QAbstractButton::clicked, this,
            [this] { RunHandler([this] { ButtonArhivirajClick(); }); });
    connect(ButtonPovrat, &QAbstractButton::clicked, this, [this] { RunHandler([this] { ButtonPovratClick(); }); });
    connect(SpeedButton1, &QAbstractButton::clicked, this, [this] { RunHandler([this] { SpeedButton1Click(); }); });
    connect(SpeedButton4, &QAbstractButton::clicked, this, [this] { RunHandler([this] { SpeedButton4Click(); }); });
    // textChanged also fires on setText, so the command line, a drop and the browse dialog all
    // refresh Edit2 through Edit1Change.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { RunHandler([this] { Edit1Change(); }); });
    // The window's own eventFilter watches these three for the focus colours and, on the two
    // edits, for their keys.
    for (QWidget* control : std::initializer_list<QWidget*>{Edit1, Edit2, Memo}) control->installEventFilter(this);
}

void T_FMain::FormCreate() {
    setAcceptDrops(true);
    // Bevel1 and Image1 fill what the header band leaves free.
    QRect free = rect();
    // Shape1 runs from y 0 with a height of 33, so its bottom is 32 and the free area starts at y
    // 33: 682 by 559 pixels.
    free.setTop(Shape1->geometry().bottom() + 1);
    Bevel1->setGeometry(free);
    Image1->setGeometry(free);
    // Image1 is lowered last, so it ends lowest with Bevel1's frame lines drawn over it, and both
    // lie beneath every other control.
    Bevel1->lower();
    Image1->lower();
    // Key preview: the window sees each key before the focused control.
    keyPreview_ = new EventHook(this, [this](QObject* watched, QEvent* event) {
        // Only the first delivery of a key press inside this window goes to FormKeyDown; every
        // other event passes untouched.
        if (!IsKeyPreview(watched, event)) return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        // A key whose action ended with a shown error goes no further.
        return !RunHandler([this, &key] { FormKeyDown(key); });
    });
    // An application-wide filter sees each event before the receiver and its own filters do, which
    // is what lets the window act on a key ahead of the focused control.
    qApp->installEventFilter(keyPreview_);
}

void T_FMain::FormDestroy() {
    // The key preview must not outlive the window.
    qApp->removeEventFilter(keyPreview_);
}

// Handlers can nest, because an action that calls ProcessEvents lets further clicks, keys or a
// close run inside it. The count tells closeEvent whether an action is under way; Running lowers
// it again once RunGuarded returns.
bool T_FMain::RunHandler(const std::function<void()>& handler) {
    struct Running {
        int& count;
        explicit Running(int& c) : count(c) { ++count; }
        ~Running() { --count; }
    };
    bool completed;
    {
        Running running(runningHandlers_);
        completed = RunGuarded(handler);
    }
    // Only the outermost handler performs the close. For example, Escape pressed during an archive
    // is deferred by closeEvent while the count is 1, and the window closes when the archive's
    // handler returns and the count is 0.
    if (runningHandlers_ == 0 && closePending_) {
        closePending_ = false;
        close();
    }
    return completed;
}

TDMPodaci& T_FMain::Profile() {
    // Until a profile has been set, any action that needs it ends here, and the error is shown
    // through RunGuarded.
    if (!profile_) throw Error("The maintenance profile is not loaded");
    return *profile_;
}

// ---- Showing and closing ----

void T_FMain::showEvent(QShowEvent* event) {
    // FormShow and the centring run only on the first show, so a window restored from the taskbar
    // keeps its place and Edit1 keeps its text.
    if (!shown_) {
        shown_ = true;
        RunHandler([this] { FormShow(); });
        // In the middle of the desktop, title bar and border included where
        // the platform already knows them.
        QScreen* desktop = screen() ? screen() : QGuiApplication::primaryScreen();
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        // On an available area of 1920 by 1040 at the origin, with zero frame margins, the
        // top-left becomes ((1920 - 682) / 2, (1040 - 592) / 2) = (619, 224).
        if (desktop)
            move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size().grownBy(frame),
                                     desktop->availableGeometry())
                     .topLeft());
    }
    QWidget::showEvent(event);
}

void T_FMain::FormShow() {
    // Clearing empties Edit1 even when the command line names nothing, and through textChanged it
    // also recomputes Edit2.
    Edit1->clear();
    std::vector<std::string> arguments;
    // Entry 0 is the program's name, so the loop starts at 1, as CommandLineLocation expects.
    for (qsizetype i = 1; i < commandLine_.size(); ++i) arguments.push_back(commandLine_[i].toLocal8Bit().toStdString());
    const std::string location = CommandLineLocation(arguments);
    if (!location.empty()) Edit1->setText(QString::fromLocal8Bit(location.c_str()));
}

void T_FMain::closeEvent(QCloseEvent* event) {
    // A positive count means an action is still on the stack, possibly inside ProcessEvents;
    // closing now would pull the window out from under it.
    if (runningHandlers_ > 0) {
        // The running action finishes first; the window closes after it.
        closePending_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void T_FMain::ButtonZatvoriClick() { close(); }

// ---- The archive name and the focus colours ----

void T_FMain::Edit1Change() {
    // The archive name is derived again from the whole location on every change of Edit1's text,
    // including changes made from code.
    const std::string archive = ArchiveFileName(Edit1->text().toLocal8Bit().toStdString());
    Edit2->setText(QString::fromLocal8Bit(archive.c_str()));
}

// greyControl_ remembers the one control last painted grey, so that changeEvent can whiten it if
// its exit was never seen.
void T_FMain::PaintFocusColour(QWidget* control, bool focused) {
    const auto paint = [](QWidget* widget, const QColor& colour) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Base, colour);
        widget->setPalette(palette);
    };
    if (focused) {
        paint(control, kFocusColour);
        greyControl_ = control;
    } else {
        paint(control, Qt::white);
        // Leaving some other control leaves the remembered one in place.
        if (greyControl_ == control) greyControl_ = nullptr;
    }
}

void T_FMain::Edit1Enter(QWidget* sender) { PaintFocusColour(sender, true); }
void T_FMain::Edit1Exit(QWidget* sender) { PaintFocusColour(sender, false); }
void T_FMain::MemoEnter() { PaintFocusColour(Memo, true); }
void T_FMain::MemoExit() { PaintFocusColour(Memo, false); }

void T_FMain::changeEvent(QEvent* event) {
    // A move of the focus while another window was active brought no exit:
    // on coming back, the grey box that lost the focus meanwhile turns white.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && greyControl_ &&
        greyControl_ != focusWidget())
        PaintFocusColour(greyControl_, false);
    QWidget::changeEvent(event);
}

bool T_FMain::eventFilter(QObject* watched, QEvent* event) {
    // Edit2 shares Edit1's handlers, with itself as the sender; the log pane has handlers of its
    // own.
    const bool edit = watched == Edit1 || watched == Edit2;
    if (!edit && watched != Memo) return QWidget::eventFilter(watched, event);
    auto* control = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        // The FocusIn handler also applies to Edit2, which greys the same way as Edit1.
        RunHandler([&] { edit ? Edit1Enter(control) : MemoEnter(); });
        break;
    case QEvent::FocusOut: {
        // Losing the focus to another window keeps it within this one.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            RunHandler([&] { edit ? Edit1Exit(control) : MemoExit(); });
        break;
    }
    case QEvent::KeyPress:
        // Keys on the log pane are not handled here; only the two edits are.
        if (edit) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            RunHandler([&] { Edit1KeyDown(control, key); });
        }
        break;
    default:
        break;
    }
    // The filter always returns the base result, so each control still receives every event that
    // the handlers above looked at.
    return QWidget::eventFilter(watched, event);
}

// ---- Busy state, log pane and progress area ----

void T_FMain::SetControlsEnabled(bool enabled) {
    // Qt moves the focus on when the control that holds it is disabled; the
    // busy state must not move it, so it waits on the window meanwhile.
    QWidget* focus = focusWidget();
    // These are the controls that this method disables and that can hold the focus; SpeedButton1
    // and SpeedButton4 never take it.
    const bool focusGoesDisabled = !enabled && focus &&
        (focus == ButtonTestiraj || focus == ButtonArhiviraj || focus == ButtonPovrat ||
         focus == ButtonZatvori || focus == CheckBox1);
    if (focusGoesDisabled) {
        parkedFocus_ = focus;
        // The window itself holds the focus while the controls are disabled, so Qt has no cause to
        // pass it to the next control in the chain.
        setFocus(Qt::OtherFocusReason);
    }
    ButtonTestiraj->setEnabled(enabled);
    ButtonArhiviraj->setEnabled(enabled);
    ButtonPovrat->setEnabled(enabled);
    ButtonZatvori->setEnabled(enabled);
    SpeedButton1->setVisible(enabled);
    CheckBox1->setEnabled(enabled);
    SpeedButton4->setEnabled(enabled);
    // The parked control gets the focus back only if it still rests on the window, so a move that
    // the user made meanwhile is kept.
    if (enabled && parkedFocus_ && focusWidget() == this) parkedFocus_->setFocus(Qt::OtherFocusReason);
    if (enabled) parkedFocus_ = nullptr;
    // The change is drawn at once, because the action that follows may keep the event loop from
    // drawing it.
    repaint();
}

void T_FMain::EnterBusyState() {
    SetControlsEnabled(false);
    // Qt stacks override cursors and each push needs its own restore; the flag keeps this to one
    // push, however often the busy state is entered.
    if (!busyCursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
    busyCursor_ = true;
}

void T_FMain::LeaveBusyState() {
    // Lines still waiting for the timer are written out before the controls come back.
    FlushLog();
    if (busyCursor_) QApplication::restoreOverrideCursor();
    busyCursor_ = false;
    SetControlsEnabled(true);
}

void T_FMain::ClearLog() {
    // Stopping the timer keeps a flush that is already due from putting old lines into the cleared
    // pane.
    logRedraw_->stop();
    pendingLogLines_.clear();
    Memo->clear();
    logHasLines_ = false;
}

void T_FMain::AppendLogLine(const std::string& line) {
    // Putting lines into the pane one by one, and drawing it after each, costs
    // far more than the server takes to send them: while lines pour in they
    // are gathered and go in together, at most every kLogRedrawMs.
    pendingLogLines_.append(QString::fromLocal8Bit(line.c_str(), static_cast<qsizetype>(line.size())));
    // Only the first line of a burst starts the 40 ms clock; later lines join the same batch.
    if (!logRedraw_->isActive()) logRedraw_->start();
}

void T_FMain::FlushLog() {
    logRedraw_->stop();
    if (pendingLogLines_.isEmpty()) return;
    QTextCursor cursor(Memo->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document cannot tell "no line" from "one empty line".
    if (logHasLines_) cursor.insertBlock();
    // insertText makes each "\n" a new block. With two pending lines "a" and "b" after earlier
    // output, a new block is opened and "a\nb" fills it and one more.
    cursor.insertText(pendingLogLines_.join(QLatin1Char('\n')));  // one block a line
    pendingLogLines_.clear();
    logHasLines_ = true;
    // Moving the pane's own cursor to the end makes it scroll there; the local cursor used for
    // inserting would not.
    Memo->moveCursor(QTextCursor::End);  // scrolls the newest line into view
}

// For an action that does not return to the event loop: the batch goes in and the pane is drawn
// now, not when the timer fires.
void T_FMain::RepaintLogNow() {
    FlushLog();
    Memo->repaint();
}

// Pending events run here, including clicks, keys and a close, which arrive nested inside the
// running handler.
void T_FMain::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void T_FMain::ShowCopyProgress() {
    Label4->show();
    Label4->repaint();
    // The gauge is reset before it is shown, so the percentage from a previous copy never flashes
    // up; the repaints draw it at once.
    PBar2->SetProgress(0);
    PBar2->show();
    PBar2->repaint();
}

void T_FMain::HideCopyProgress() {
    Label4->hide();
    PBar2->hide();
    repaint();
}

// The gauge that the copy reports its progress to; actions reach it through the ProgressGauge
// interface.
ProgressGauge& T_FMain::CopyGauge() { return *PBar2; }

// ---- What the actions read and ask ----

std::string T_FMain::Location() const { return Edit1->text().toLocal8Bit().toStdString(); }
// Edit2 is read-only, so this always returns the name that Edit1Change derived.
std::string T_FMain::ArchiveName() const { return Edit2->text().toLocal8Bit().toStdString(); }
bool T_FMain::SafetyCopyWanted() const { return CheckBox1->isChecked(); }

void T_FMain::ShowRefusal(const std::string& text) {
    ShowRefusalBox(QString::fromLocal8Bit(text.c_str(), static_cast<qsizetype>(text.size())));
}

// Edit1 is also the fallback if the target matches none of the cases.
void T_FMain::SetFocusTo(FocusTarget target) {
    QWidget* control = Edit1;
    switch (target) {
    case FocusTarget::Location: control = Edit1; break;
    case FocusTarget::ArchiveName: control = Edit2; break;
    case FocusTarget::ArchiveButton: control = ButtonArhiviraj; break;
    case FocusTarget::RestoreButton: control = ButtonPovrat; break;
    }
    control->setFocus(Qt::OtherFocusReason);
}

// Each action receives the window, through which it reads the inputs, reports and asks, and the
// profile, which Profile() insists is loaded.
void T_FMain::ButtonTestirajClick() { TestDatabase(*this, Profile()); }
void T_FMain::ButtonArhivirajClick() { ArchiveDatabase(*this, Profile()); }
void T_FMain::ButtonPovratClick() { RestoreDatabase(*this, Profile()); }
void T_FMain::SpeedButton4Click() { CheckAndActivateIndexes(*this, Profile()); }

// ---- Location input ----

void T_FMain::dragEnterEvent(QDragEnterEvent* event) {
    // A drag is accepted as soon as any of its URLs is a local file; anything else is refused at
    // entry.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void T_FMain::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    const QString first = urls.isEmpty() ? QString() : urls.first().toLocalFile();
    // The drop is accepted before the handler runs, so the drag's source sees it as taken even if
    // the handler shows an error.
    event->acceptProposedAction();
    RunHandler([&] { FilesDropped(first); });
}

void T_FMain::FilesDropped(const QString& firstPath) {
    // The path is cut to kDroppedFileNameLimit characters before the test, and the cut form is
    // what Edit1 receives.
    droppedFileName_ = firstPath.left(static_cast<qsizetype>(kDroppedFileNameLimit));
    // Any other dropped file leaves Edit1 as it was.
    if (IsDroppedDatabase(droppedFileName_.toLocal8Bit().toStdString())) Edit1->setText(droppedFileName_);
}

void T_FMain::SpeedButton1Click() {
    if (!SpeedButton1->isVisible()) return;  // the busy state hides it; a closed window too
    // The focus moves to Edit1 first, so it is grey while the dialog is open and the Tab step
    // below starts from it.
    Edit1->setFocus(Qt::OtherFocusReason);
    // The dialog opens at the last name chosen; the first time it is empty.
    OpenDialog1->selectFile(lastBrowsedName_);
    if (OpenDialog1->exec() != QDialog::Accepted) return;
    const QStringList chosen = OpenDialog1->selectedFiles();
    if (chosen.isEmpty()) return;
    lastBrowsedName_ = chosen.first();
    // A name that does not exist is ignored, though it is still remembered for the next browse; an
    // existing one goes in as an absolute path.
    if (FileExists(lastBrowsedName_.toLocal8Bit().toStdString()))
        Edit1->setText(QFileInfo(lastBrowsedName_).absoluteFilePath());
    // The focus moves on to Edit1's next Tab stop, which is Edit2 when that can take it.
    TabRingNeighbour(Edit1, true)->setFocus(Qt::TabFocusReason);
}

// ---- Keys ----

bool T_FMain::IsKeyPreview(QObject* watched, QEvent* event) const {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A key in another window, such as the browse dialog, has a different top-level window and is
    // never previewed.
    if (widget->window() != this) return false;
    // A key travels from the focused control up to the window; only its
    // first delivery counts.
    QWidget* focused = focusWidget();
    // A key pressed in Edit1 that Edit1 ignores is delivered again to the window; only the
    // delivery to Edit1 matches. With no focused control, only the delivery to the window counts.
    return widget == (focused ? focused : this);
}

void T_FMain::FormKeyDown(const QKeyEvent& key) {
    // Shift, Ctrl and Alt are not looked at; a disabled button's key does nothing.
    switch (key.key()) {
    case Qt::Key_F1:
        // The enabled test keeps F1 to F3 and Escape inert in the busy state, when the buttons are
        // disabled.
        if (ButtonTestiraj->isEnabled()) ButtonTestirajClick();
        break;
    case Qt::Key_F2:
        if (ButtonArhiviraj->isEnabled()) ButtonArhivirajClick();
        break;
    case Qt::Key_F3:
        if (ButtonPovrat->isEnabled()) ButtonPovratClick();
        break;
    case Qt::Key_Escape:
        if (ButtonZatvori->isEnabled()) ButtonZatvoriClick();
        break;
    default:
        break;
    }
}

// Walks the focus chain in either direction and returns the first control in this window that Tab
// could reach. If a full circle finds none, it returns `from` itself.
QWidget* T_FMain::TabRingNeighbour(QWidget* from, bool forward) const {
    QWidget* candidate = from;
    do {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        // Controls that are hidden, disabled, outside Tab focus or standing in for a focus proxy
        // are skipped, as Tab itself would skip them.
        if (candidate != this && candidate->window() == this && (candidate->focusPolicy() & Qt::TabFocus) &&
            candidate->isEnabled() && candidate->isVisibleTo(const_cast<T_FMain*>(this)) && !candidate->focusProxy())
            return candidate;
    } while (candidate != from);
    return from;
}

// This serves Edit2 as well: F1 browses, and Up, Down and Enter move through the Tab ring starting
// from whichever edit has the key.
void T_FMain::Edit1KeyDown(QWidget* sender, const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_F1:
        SpeedButton1Click();
        break;
    case Qt::Key_Up:
        TabRingNeighbour(sender, false)->setFocus(Qt::BacktabFocusReason);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Enter and Down step forward, from Edit1 to Edit2 and from Edit2 to ButtonTestiraj while that
    // is enabled.
    case Qt::Key_Down:
        TabRingNeighbour(sender, true)->setFocus(Qt::TabFocusReason);
        break;
    default:
        break;
    }
}

}  // namespace kalvetor
