/*
 * Builds the modal preview window and ties the page viewer to the page field, the zoom list, the
 * buttons and the shortcuts. Control runs from Execute into showModal; the showing resets
 * Executed, and the first focus on NumEdit1 then generates the report inside that focus event. A
 * failure there is kept in generationError_, the window is closed from the event loop and Execute
 * rethrows it. Page moves go to the viewer, whose pageChanged signal brings the number back into
 * the field. Two flags, generationOnStack_ and deleteWhenGenerated_, put off the window's deletion
 * until the generation has left the stack.
 */
#include "forms/U_Preview.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

#include "controls/NumEdit.h"
#include "report/layout.h"
#include "report/viewer.h"
#include "ui/event_binding.h"

// A QPointer turns null by itself when the window is destroyed, so a released preview leaves no
// dangling global.
constinit QPointer<TF_Preview> F_Preview;

namespace {

constexpr int kPageSpacing = 30;  // pixels around the page in the viewer

// The zoom list: its items and what each sets (0: page width, -1: whole page, else percent).
struct ZoomItem {
    // UTF-16 literals let the table be constexpr and still hold accented captions; they become
    // QString where the list is filled and searched.
    const char16_t* text;
    int zoom;
};
// Page width must stay at index 0, because FormShow selects that index to match the viewer's
// starting zoom. Captions must differ from each other, since the choice is looked up by its text
// and the first match wins; two captions may share a zoom, as "Tamanho Normal" and "100%" do.
constexpr std::array<ZoomItem, 9> zoomItems{{
    {u"Largura da Página", 0},
    {u"Página Inteira", -1},
    {u"Tamanho Normal", 100},
    {u"10%", 10},
    {u"25%", 25},
    {u"50%", 50},
    {u"75%", 75},
    {u"100%", 100},
    {u"150%", 150},
}};

QFrame* loweredPanel(QWidget* parent, const QString& name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

QLabel* navyTitle(const QString& text, QWidget* parent, const QString& name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Works on a copy of the label's palette, so the other colour roles stay as they were and no
    // other widget changes.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(palette);
    return label;
}

// A flat button that takes no focus: picture above the caption on the toolbar, picture only on
// the page panel.
QToolButton* speedButton(QWidget* parent, const QString& name, const QString& caption,
                         const QString& hint, const QIcon& icon, QSize size) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // Without focus on the button, a click leaves the focus in the page field: the scrolling keys
    // go on working there and NumEdit1Exit does not run before the button's own action.
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly
                                                 : Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(size);
    return button;
}

}  // namespace

TF_Preview::TF_Preview(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_Preview"));
    setCaption(QStringLiteral("Visualização"));
    resize(979, 692);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Toolbar: Sair, Imprime, divider, page panel, zoom panel.
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    ToolBar1->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);  // the bottom edge line
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    const QSize toolSize(65, 50);
    B_Sair = speedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                         QStringLiteral("Fechar a janela"),
                         style()->standardIcon(QStyle::SP_DialogCloseButton), toolSize);
    B_Imprime = speedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                            QStringLiteral("Imprimir o relatório"),
                            QIcon::fromTheme(QStringLiteral("document-print"),
                                             style()->standardIcon(QStyle::SP_DialogSaveButton)),
                            toolSize);
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(ToolButton7);

    Panel2 = loweredPanel(ToolBar1, QStringLiteral("Panel2"));
    auto* pages = new QVBoxLayout(Panel2);
    pages->setContentsMargins(4, 1, 4, 2);
    pages->setSpacing(1);
    Label2 = navyTitle(QStringLiteral("Paginação"), Panel2, QStringLiteral("Label2"));
    pages->addWidget(Label2);
    auto* pageRow = new QHBoxLayout;
    pageRow->setSpacing(1);
    const QSize pageButton(25, 25);
    SpeedButton3 =
        speedButton(Panel2, QStringLiteral("SpeedButton3"), {}, QStringLiteral("Primeira página"),
                    style()->standardIcon(QStyle::SP_MediaSkipBackward), pageButton);
    SpeedButton4 =
        speedButton(Panel2, QStringLiteral("SpeedButton4"), {}, QStringLiteral("Página anterior"),
                    style()->standardIcon(QStyle::SP_MediaSeekBackward), pageButton);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setAlignment(TNumEdit::taCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    QFont pageFont = NumEdit1->font();
    pageFont.setBold(true);
    pageFont.setPixelSize(13);
    NumEdit1->setFont(pageFont);
    NumEdit1->setFixedSize(56, 25);
    NumEdit1->setValue(1);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    SpeedButton5 =
        speedButton(Panel2, QStringLiteral("SpeedButton5"), {}, QStringLiteral("Próxima página"),
                    style()->standardIcon(QStyle::SP_MediaSeekForward), pageButton);
    SpeedButton6 =
        speedButton(Panel2, QStringLiteral("SpeedButton6"), {}, QStringLiteral("Última página"),
                    style()->standardIcon(QStyle::SP_MediaSkipForward), pageButton);
    for (QWidget* w : {static_cast<QWidget*>(SpeedButton3), static_cast<QWidget*>(SpeedButton4),
                       static_cast<QWidget*>(NumEdit1), static_cast<QWidget*>(SpeedButton5),
                       static_cast<QWidget*>(SpeedButton6)})
        pageRow->addWidget(w);
    pages->addLayout(pageRow);
    bar->addWidget(Panel2);

    Panel3 = loweredPanel(ToolBar1, QStringLiteral("Panel3"));
    auto* zoom = new QVBoxLayout(Panel3);
    zoom->setContentsMargins(4, 1, 4, 2);
    zoom->setSpacing(1);
    Label3 = navyTitle(QStringLiteral("Zoom"), Panel3, QStringLiteral("Label3"));
    zoom->addWidget(Label3);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    for (const ZoomItem& item : zoomItems) AdrockComboBox1->addItem(QString::fromUtf16(item.text));
    AdrockComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    zoom->addWidget(AdrockComboBox1);
    bar->addWidget(Panel3);
    bar->addStretch(1);
    layout->addWidget(ToolBar1);

    ppViewer1 = new report::PageViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setBackgroundColor(palette().color(QPalette::Dark));
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setPageSpacing(kPageSpacing);
    ppViewer1->setZoomPercentage(100);
    // Set after the percentage, so the window opens at page width; FormShow counts on this when it
    // selects the first zoom item.
    ppViewer1->setZoomSetting(report::PageViewer::Zoom::PageWidth);
    ppViewer1->setThumbnailsVisible(true);
    // The stretch factor gives the viewer the height that the fixed toolbar and status line leave
    // over.
    layout->addWidget(ppViewer1, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    auto* status = new QHBoxLayout(Panel1);
    status->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont bold = L_Status->font();
    bold.setBold(true);
    L_Status->setFont(bold);
    status->addWidget(L_Status);
    layout->addWidget(Panel1);

    // The context menu belongs to the window: its shortcuts work wherever the focus is.
    // (Plain window shortcuts; the edit in the page field claims none of them.)
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action is added to the window as well as to the menu. A WidgetWithChildrenShortcut is
    // matched against the widgets that hold the action, so the menu alone would not make the key
    // work while the focus is in the page field or the zoom list.
    const auto item = [this](const QString& name, const QString& caption, QKeySequence key) {
        auto* action = PopupMenu1->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    };
    Imprime1 = item(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                    QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = item(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                        QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 =
        item(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Sair1 = item(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the point in window coordinates, while popup wants screen coordinates.
    ui::connect(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    ui::connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    ui::connect(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });
    ui::connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    ui::connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    ui::connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    ui::connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    // Uses activated, which Qt emits for a choice by the user, also when the same item is picked
    // again, and not for setCurrentIndex. Re-picking an item thus applies its zoom again and
    // returns the focus to the page field.
    ui::connect(AdrockComboBox1, &QComboBox::activated, this, [this] { AdrockComboBox1Change(); });
    ui::connect(ppViewer1, &report::PageViewer::pageChanged, this,
                [this] { ppViewer1PageChange(); });
    ui::connect(ppViewer1, &report::PageViewer::statusChanged, this,
                [this] { ppViewer1StatusChange(); });
    ui::connect(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(); });
    ui::connect(Irparapgina1, &QAction::triggered, this, [this] { Irparapgina1Click(); });
    ui::connect(Zoom1, &QAction::triggered, this, [this] { Zoom1Click(); });
    ui::connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
    NumEdit1->OnEnter = [this](TNumEdit&) { NumEdit1Enter(); };
    NumEdit1->OnExit = [this](TNumEdit&) { NumEdit1Exit(); };
    // The hook offers the key by reference, but the handler takes it by value and so cannot change
    // it for the field.
    NumEdit1->OnKeyDown = [this](TNumEdit&, int& key, Qt::KeyboardModifiers shift) {
        NumEdit1KeyDown(key, shift);
    };

    // The page field is the first control to take the focus when the window opens.
    setTabOrder(NumEdit1, AdrockComboBox1);
    // This focus is what starts the generation, through OnEnter and NumEdit1Enter. If another
    // control came first, the viewer would stay without generated pages until the user entered the
    // page field.
    NumEdit1->setFocus();
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::Execute(report::Report* Report) {
    // Must come before showModal, because NumEdit1Enter runs during the showing and does nothing
    // while the viewer has no report.
    ppViewer1->setReport(Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Drops an error left from an earlier showing, so that the check after showModal concerns this
    // one alone.
    generationError_ = nullptr;
    showModal();
    // The exchange empties the member before the throw, so the same error cannot be raised a
    // second time.
    if (generationError_) std::rethrow_exception(std::exchange(generationError_, nullptr));
}

void TF_Preview::ExecuteArchive(const QString& path) {
    // Opened before the window is shown: an unreadable archive throws from here and no empty
    // preview appears.
    ppViewer1->openArchive(path);
    setWindowState(windowState() | Qt::WindowMaximized);
    showModal();
}

// The base handling of DeferredDelete destroys the window, which would pull the viewer away from
// under a generate() call that has yet to return. The event is therefore reported as handled, the
// generation is asked to stop, and NumEdit1Enter carries out the deletion at its end.
bool TF_Preview::event(QEvent* event) {
    // A release while the report is being generated waits for the generation to unwind.
    if (event->type() == QEvent::DeferredDelete && generationOnStack_) {
        deleteWhenGenerated_ = true;
        ppViewer1->cancelGeneration();
        return true;
    }
    return ui::Form::event(event);
}

void TF_Preview::showEvent(QShowEvent* event) {
    ui::Form::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. They must not count as a new showing: FormShow would clear Executed and the next
    // entry into the page field would generate the report again.
    if (!event->spontaneous()) ui::guarded(this, [this] { FormShow(); });
}

void TF_Preview::FormShow() {
    // Makes the first entry into the page field during this showing generate the report again.
    Executed = false;
    const QSignalBlocker quiet(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);  // the viewer already starts at page width
}

void TF_Preview::NumEdit1Enter() {
    // Later entries find Executed set and return at once. The stack flag covers the focus coming
    // back while generate() is still running, which would otherwise start a second generation
    // inside the first.
    if (Executed || !ppViewer1->report() || generationOnStack_) return;
    // Sets the flag for the length of the inner block and clears it in the destructor, so it is
    // reset on success and on failure alike, before the deletion check below.
    struct OnStack {
        bool& flag;
        explicit OnStack(bool& f) : flag(f) { flag = true; }
        ~OnStack() { flag = false; }
    };
    {
        const OnStack onStack(generationOnStack_);
        try {
            ppViewer1->generate();
            // Reached when generate() returns without throwing; after an error Executed stays
            // false.
            Executed = true;
        } catch (...) {
            // The window closes without pages and Execute raises the error after it: the
            // creator releases the preview and the error dialog opens over the report window,
            // not over an empty preview.
            generationError_ = std::current_exception();
            // Runs from the event loop, after the focus event that led here has returned. With the
            // window as context object, Qt drops the call if the window is destroyed first.
            QTimer::singleShot(0, this, [this] { setModalResult(ui::ModalResult::Cancel); });
        }
    }
    // The release that came meanwhile was taken (Qt posts one per object): delete once the
    // stack has unwound to the event loop.
    if (deleteWhenGenerated_) QTimer::singleShot(0, this, [this] { delete this; });
}

// Turns the typed number into a valid page and goes there; it runs on leaving the field and on
// Enter. With no pages there is no valid number, so the field is left alone.
void TF_Preview::NumEdit1Exit() {
    const int count = ppViewer1->pageCount();
    if (count == 0) return;
    // Compared before the conversion: a typed number may not fit an int.
    const long double typed = NumEdit1->Value();
    // With 12 pages, 0 gives 1, 5 gives 5 and 99999999999 gives 12. The conversion to int is
    // reached just for values from 1 to the page count.
    const int page = typed < 1 ? 1 : typed > count ? count : int(typed);
    ppViewer1->gotoPage(page);
    // Writes back the page really shown, so a number out of range does not stay in the field when
    // the viewer was already on that page.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::NumEdit1KeyDown(int key, Qt::KeyboardModifiers shift) {
    report::PageViewer& v = *ppViewer1;
    // The lowest scroll position of the current page: a range of 1500 with 600 visible gives 900,
    // and a page of 400 in the same view gives 0, not -200. It is computed at each call because
    // turning the page can change the range.
    const auto bottom = [&v] { return std::max(0, v.verticalRange() - v.visibleHeight()); };
    const int line = v.verticalLineIncrement();
    // The keypad flag is masked out so that Ctrl+Home and Ctrl+End work from the numeric keypad
    // too; Ctrl with Shift or Alt does not count.
    const bool ctrlOnly = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            NumEdit1Exit();
            break;
        case Qt::Key_PageUp:
            // Scrolls up ten lines within the page, so with a line of 20 position 500 becomes 300.
            // At the top it turns to the end of the previous page, to read on backwards without a
            // gap; at the top of page 1 nothing happens.
            if (v.verticalPosition() > 0) {
                v.setVerticalPosition(v.verticalPosition() - 10 * line);
            } else if (v.absolutePageNo() > 1) {
                v.priorPage();
                // Must follow priorPage, since bottom() measures the page that is current when it
                // is called.
                v.setVerticalPosition(bottom());
            }
            break;
        case Qt::Key_PageDown:
            // The mirror of PageUp. When the whole page fits in the view, bottom() is 0 and each
            // press turns the page; at the end of the last page nothing happens.
            if (v.verticalPosition() < bottom()) {
                v.setVerticalPosition(v.verticalPosition() + 10 * line);
            } else if (v.absolutePageNo() < v.pageCount()) {
                v.nextPage();
                v.setVerticalPosition(0);
            }
            break;
        case Qt::Key_Home:
            if (ctrlOnly)
                v.firstPage();
            else
                v.setVerticalPosition(0);
            break;
        case Qt::Key_End:
            if (ctrlOnly)
                v.lastPage();
            else
                v.setVerticalPosition(bottom());
            break;
        case Qt::Key_Up:
            v.setVerticalPosition(v.verticalPosition() - line);
            break;
        case Qt::Key_Down:
            v.setVerticalPosition(v.verticalPosition() + line);
            break;
        case Qt::Key_Left:
            v.setHorizontalPosition(v.horizontalPosition() - v.horizontalLineIncrement());
            break;
        case Qt::Key_Right:
            v.setHorizontalPosition(v.horizontalPosition() + v.horizontalLineIncrement());
            break;
        default:
            break;
    }
}

void TF_Preview::ppViewer1PageChange() {
    // Keeps the field in step whichever control moved the page, so the navigation buttons and keys
    // need not set it themselves.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange() {
    L_Status->setText(ppViewer1->statusText());
}

void TF_Preview::AdrockComboBox1Change() {
    const QString chosen = AdrockComboBox1->currentText();
    const auto found = std::find_if(zoomItems.begin(), zoomItems.end(), [&](const ZoomItem& i) {
        return chosen == QString::fromUtf16(i.text);
    });
    // The sign picks the mode: "Página Inteira" carries -1 and fits the whole page, "Largura da
    // Página" carries 0, and "75%" passes 75 on as a percentage. A text not in the table leaves
    // the zoom as it is.
    if (found != zoomItems.end()) {
        if (found->zoom == 0)
            ppViewer1->setZoomSetting(report::PageViewer::Zoom::PageWidth);
        else if (found->zoom < 0)
            ppViewer1->setZoomSetting(report::PageViewer::Zoom::WholePage);
        else
            ppViewer1->setZoomPercentage(found->zoom);
    }
    // Gives the arrow and paging keys back to the viewer, as they are handled in the page field.
    // NumEdit1Enter runs again here and returns at once if the report has been generated.
    NumEdit1->setFocus();
}

void TF_Preview::SpeedButton3Click() {
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click() {
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click() {
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click() {
    ppViewer1->lastPage();
}

void TF_Preview::B_ImprimeClick() {
    // Pages still being made are not a report to print.
    if (ppViewer1->generating()) return;
    ppViewer1->print();
}

void TF_Preview::B_SairClick() {
    // Cancels before closing, because this click can arrive while generate() is still running
    // further down the stack.
    if (ppViewer1->generating()) ppViewer1->cancelGeneration();
    close();
}

void TF_Preview::Imprime1Click() {
    // Goes through the button, so the shortcut follows the same path as a mouse click and does
    // nothing while the button is disabled.
    B_Imprime->click();
}

void TF_Preview::Irparapgina1Click() {
    // Moves just the focus; the jump happens in NumEdit1Exit, on Enter or when the field is left.
    NumEdit1->setFocus();
}

void TF_Preview::Zoom1Click() {
    AdrockComboBox1->setFocus();
}

void TF_Preview::Sair1Click() {
    // Escape ends up in B_SairClick through the button, so a running generation is cancelled on
    // this way out as well.
    B_Sair->click();
}
