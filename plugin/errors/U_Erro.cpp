/*
 * Builds the frameless error dialog in code and decides how an exception reaches the user.
 * Translate sends errors containing "CTB_ONLINE" to the inconsistency branch, sends errors raised
 * while the dialog is up to the default display, and looks up the rest on the server before
 * showing them modally. The button and the Fechar1 action share one handler that sets the modal
 * result. The raw message stays in sMensagemTecnica for the copy command.
 */
#include "errors/U_Erro.h"

#include <QAction>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>

#include "db/db.h"
#include "errors/inconsistency_window.h"
#include "ui/application.h"
#include "ui/event_binding.h"
#include "ui/interaction.h"

constinit QPointer<TF_Erro> F_Erro;

namespace {

const QColor kNavy(0, 0, 128);

// Background of the whole window: a blue band down the left side behind the icon's column,
// a rule above the button, and a thin frame, since the window has no border of its own.
QPixmap backgroundPicture() {
    QPixmap picture(479, 209);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(picture.rect(), Qt::white);
    QLinearGradient band(0, 0, 0, picture.height());
    band.setColorAt(0, QColor(12, 38, 92));
    band.setColorAt(1, QColor(38, 96, 168));
    p.fillRect(QRect(0, 0, 146, picture.height()), band);
    // Two faint rings in the band.
    p.setPen(QPen(QColor(255, 255, 255, 36), 10));
    p.setBrush(Qt::NoBrush);
    // The circle spans x from -30 to 110 and y from 98 to 238, so the picture's left and bottom
    // edges cut it.
    p.drawEllipse(QPointF(40, 168), 70, 70);
    p.setPen(QPen(QColor(255, 255, 255, 22), 6));
    // Reaches x = 118 + 44 = 162, past the band's edge at 146; there the translucent white falls
    // on white and leaves no mark.
    p.drawEllipse(QPointF(118, 36), 44, 44);
    p.setPen(QPen(QColor(216, 222, 232), 1));
    // With antialiasing, a one-pixel pen centred on y = 164.5 fills exactly pixel row 164; a whole
    // number would smear it over two rows.
    p.drawLine(QPointF(159, 164.5), QPointF(464, 164.5));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(127, 143, 169));
    // A one-pixel outline covers one pixel more than the given size, so this reaches column 478
    // and row 207, the last ones visible in the 479 by 208 form.
    p.drawRect(0, 0, 478, 207);
    return picture;
}

// The icon: a red disc with a white exclamation mark, on a transparent ground.
QPixmap iconPicture() {
    QPixmap picture(48, 49);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(2, 2, 44, 44);
    // The gradient starts at (16, 14), up and left of the disc's centre (24, 24), which makes the
    // disc look lit from that side.
    QRadialGradient fill(disc.center() - QPointF(8, 10), 34);
    fill.setColorAt(0, QColor(236, 96, 80));
    fill.setColorAt(1, QColor(168, 28, 24));
    p.setPen(QPen(QColor(120, 16, 12), 1.2));
    p.setBrush(fill);
    p.drawEllipse(disc);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath bar;
    // The bar narrows from 7 pixels at the top to 4 at the bottom and is centred on x = 24, like
    // the disc and the dot.
    bar.moveTo(20.5, 10);
    bar.lineTo(27.5, 10);
    bar.lineTo(26, 30);
    bar.lineTo(22, 30);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QPointF(24, 36.5), 3.6, 3.6);
    return picture;
}

// The parent owns the label. Centring suits the 48 by 49 icon in its 53 by 57 label; the
// background overrides it.
QLabel* picture(QWidget* parent, const char* name, const QRect& geometry, const QPixmap& pixmap) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setPixmap(pixmap);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// One block of statements, its lines joined without separators.
void runBlock(const QStringList& lines) {
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    // Since nothing is put between the lines, the leading spaces of a line are what separates
    // "BEGIN" from the name that follows.
    query.setSql({lines.join(QString())});
    query.execSQL();
}

}  // namespace

TF_Erro::TF_Erro(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_Erro"));
    setCaption(QStringLiteral("Mensagem"));
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Image1 = picture(this, "Image1", QRect(0, 0, 479, 208), backgroundPicture());
    // The picture is one row taller than the label; anchoring it at the top left keeps the frame
    // on the form's edges and cuts off the spare bottom row.
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2 = picture(this, "Image2", QRect(164, 14, 53, 57), iconPicture());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    // Lines wrap at the memo's width; a scroll bar shows only for a text longer than the memo.
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setReadOnly(true);
    // Read-only text still takes the keyboard focus, so that Enter reaches Fechar1.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette navy = Memo1->palette();
    navy.setColor(QPalette::Text, kNavy);
    navy.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(navy);
    // Replaces the built-in edit menu: a right click emits customContextMenuRequested, which opens
    // PopupMenu1.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QPushButton(QStringLiteral("&OK"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setFlat(true);
    // A click must not take the focus from the memo, because the Fechar1 shortcuts depend on it.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    QPalette buttonText = SpeedButton1->palette();
    buttonText.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(buttonText);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are listed.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // A context menu's shortcuts work while its control has the focus.
    Fechar1->setShortcutContext(Qt::WidgetShortcut);
    // A widget shortcut fires for the focused widget that holds the action, so membership in the
    // popup menu alone would not make Enter work in the memo.
    Memo1->addAction(Fechar1);

    ui::connect(Memo1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });
    ui::connect(SpeedButton1, &QPushButton::clicked, this,
                [this] { SpeedButton1Click(SpeedButton1); });
    ui::connect(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(Fechar1); });
    ui::connect(Copiarinformaestcnicas1, &QAction::triggered, this,
                [this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });

    // The background covers the entire form and must stay beneath the other controls.
    Image1->lower();
    Memo1->setFocus();
}

void TF_Erro::showEvent(QShowEvent* event) {
    // Centres the dialog on each show. With an available area of 1920 by 1040 at the origin, (959,
    // 519) minus (239, 103) places the corner at (720, 416).
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    ui::Form::showEvent(event);
    // The dialog can be shown repeatedly, so the focus returns to the memo each time to keep Enter
    // working.
    Memo1->setFocus();
}

void TF_Erro::Translate(QObject*, const std::exception& error) {
    const QString message = QString::fromUtf8(error.what());
    // Tested before showing_, so such an error takes the accounting branch even while the dialog
    // is up.
    if (message.contains(QLatin1String("CTB_ONLINE"))) {
        ProcessaInconsistenciaContabil();
        return;
    }
    // An error of a handler that runs while the dialog is up (its own menu, a timer) must not
    // show the dialog again inside itself.
    if (showing_) {
        ui::Application::showDefault(error);
        return;
    }
    // Stored after the nested-error test, so that a second error cannot replace the technical text
    // belonging to the message on screen.
    sMensagemTecnica = message;
    {
        // The block ends the query before the modal loop starts. If the lookup throws, showing_
        // has not been set yet and needs no reset.
        db::Query query;
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql(
            {QStringLiteral("select vorka.pkg_erro.mensagem_erro(:1) mensagem from dual")});
        query.paramByName(QStringLiteral("1")).setAsString(message);
        query.open();
        setMemoText(query.fieldByName(QStringLiteral("mensagem")).asString());
    }
    // Handlers run during showModal may destroy the form; the flag is touched afterwards only if
    // the form still exists.
    const QPointer<TF_Erro> self(this);
    showing_ = true;
    try {
        showModal();
    } catch (...) {
        if (self) showing_ = false;
        throw;
    }
    if (self) showing_ = false;
}

// Records the inconsistencies, shows them, then clears them. If recording throws, neither of the
// other steps runs.
void TF_Erro::ProcessaInconsistenciaContabil() {
    runBlock({QStringLiteral("BEGIN"),
              QStringLiteral("  VORKA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"),
              QStringLiteral("END;")});
    const QStringList clear = {
        QStringLiteral("BEGIN"),
        QStringLiteral("  VORKA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"),
        QStringLiteral("  DELETE VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO;"),
        QStringLiteral("END;")};
    try {
        errors::MostraInconsistenciasContabeis();
    } catch (...) {
        // Clears the records even when showing them failed, then passes the failure on. Should the
        // clearing itself throw, its exception leaves in place of the first.
        runBlock(clear);
        throw;
    }
    runBlock(clear);
}

void TF_Erro::SpeedButton1Click(QObject*) {
    setModalResult(ui::ModalResult::Ok);
}

// Two blank lines separate the sections when the memo has text: memoText already ends in CR LF,
// the loop adds another, and the empty entry adds one more.
void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    const QStringList lines = {QStringLiteral("****** Mensagem Exibida ******"), memoText(),
                               QString(), QStringLiteral("****** Mensagem Técnica ******"),
                               sMensagemTecnica};
    QString text;
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    ui::interaction().setClipboardText(text);
}

QString TF_Erro::memoText() const {
    const QString plain = Memo1->toPlainText();
    // Splitting an empty text would give one empty line and so a stray CR LF.
    if (plain.isEmpty()) return QString();
    QString text;
    for (const QString& line : plain.split(QLatin1Char('\n')))
        text += line + QStringLiteral("\r\n");
    return text;
}

void TF_Erro::setMemoText(const QString& text) {
    // A line break is CR LF, LF or CR; a break at the very end opens no further line.
    QString lines = text;
    // CR LF pairs go first; replacing single CRs before them would turn each pair into two line
    // breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Drops a single break: "a\n\n" becomes "a\n", which still shows an empty second line.
    if (lines.endsWith(QLatin1Char('\n'))) lines.chop(1);
    Memo1->setPlainText(lines);
}
