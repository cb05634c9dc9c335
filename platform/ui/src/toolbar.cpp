/*
 * Builds the white strip along the top of a window: an upper band, a row of flat buttons and
 * dividers, and a sunken line at the bottom edge. No layout manages the panel itself; it filters
 * its parent's resize events to follow the width and places its three children by hand. Inside the
 * toolbar a horizontal layout packs buttons and dividers to the left in the order they are added.
 */
#include "ui/toolbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPalette>

#include "ui/event_binding.h"
#include "ui/form.h"

namespace ui {
namespace {

// A plain child widget shows its parent's background unless autoFillBackground is on, so setting
// the Window colour alone would change nothing.
void paintWhite(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace

SpeedButton::SpeedButton(const QString& name, const QString& caption, const QString& hint,
                         QWidget* parent)
    : QToolButton(parent) {
    setObjectName(name);
    setText(caption);
    setToolTip(hint);
    // A click leaves the keyboard focus where it is, so the control being edited does not lose it.
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    // Laid out for a picture above the caption; without one only the caption shows.
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFixedSize(ToolBarMetrics::buttonWidth, ToolBarMetrics::buttonHeight);
    QFont bold = designFont();
    bold.setBold(true);
    setFont(bold);
    QPalette palette = this->palette();
    palette.setColor(QPalette::ButtonText, QColor(0x00, 0x00, 0x80));  // navy
    palette.setColor(QPalette::Button, Qt::white);
    setPalette(palette);
    connect(this, &QToolButton::clicked, this, [this] {
        // OnClick is looked up at the click, so it can be set or replaced after construction;
        // while it is empty a click does nothing.
        if (OnClick) guarded(this, [this] { OnClick(this); });
    });
}

ToolBar::ToolBar(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("ToolBar1"));
    paintWhite(*this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* separator = new QWidget(this);
    separator->setObjectName(QStringLiteral("Panel_Separator_1"));
    paintWhite(*separator);
    separator->setFixedSize(1, ToolBarMetrics::buttonHeight);
    layout_->addWidget(separator);
    // Must stay the last item in the layout: it takes up the spare width, and addButton() and
    // addDivider() insert just before it.
    layout_->addStretch(1);
}

SpeedButton* ToolBar::addButton(const QString& name, const QString& caption, const QString& hint) {
    auto* button = new SpeedButton(name, caption, hint, this);
    // With the separator, one button and the stretch, count() is 3, so the new button goes in at
    // index 2, right after the first one.
    layout_->insertWidget(layout_->count() - 1, button);  // before the closing stretch
    return button;
}

QWidget* ToolBar::addDivider(const QString& name) {
    auto* divider = new QFrame(this);
    divider->setObjectName(name);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedSize(ToolBarMetrics::dividerWidth, ToolBarMetrics::buttonHeight);
    layout_->insertWidget(layout_->count() - 1, divider);
    return divider;
}

ToolBarPanel::ToolBarPanel(QWidget* parent)
    : QWidget(parent),
      Panel_TopToolBar(new QWidget(this)),
      ToolBar1(new ToolBar(this)),
      Bevel_Panel(new QFrame(this)) {
    setObjectName(QStringLiteral("Panel_ToolBar"));
    paintWhite(*this);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    paintWhite(*Panel_TopToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    // Top-aligned in the window: follows the window's width.
    if (parent) parent->installEventFilter(this);
    // Takes the parent's present width at once, since the filter reacts only to later resizes.
    placeChildren();
}

bool ToolBarPanel::eventFilter(QObject* watched, QEvent* event) {
    // The parent already has its new width when this event arrives, so placeChildren() can read
    // it. The event is then passed on, leaving the parent to do its own resize handling.
    if (watched == parentWidget() && event->type() == QEvent::Resize) placeChildren();
    return QWidget::eventFilter(watched, event);
}

void ToolBarPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeInside();
}

void ToolBarPanel::placeInside() {
    const int w = width();
    Panel_TopToolBar->setGeometry(0, 0, w, ToolBarMetrics::topStripHeight);
    ToolBar1->setGeometry(0, ToolBarMetrics::topStripHeight, w, ToolBarMetrics::toolBarHeight);
    // Measured up from the panel's full height, not down from the toolbar, which keeps the line on
    // the bottom edge.
    Bevel_Panel->setGeometry(0, ToolBarMetrics::panelHeight - ToolBarMetrics::bevelHeight, w,
                             ToolBarMetrics::bevelHeight);
}

void ToolBarPanel::placeChildren() {
    // Without a parent the panel keeps its own width; the height is fixed either way.
    const int w = parentWidget() ? parentWidget()->width() : width();
    setGeometry(0, 0, w, ToolBarMetrics::panelHeight);
    placeInside();  // a hidden widget gets its resize event only when shown
}

}  // namespace ui
