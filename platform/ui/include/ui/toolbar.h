// The toolbar strip at the top of the library's windows: a white panel with a thin white strip,
// a row of flat speed buttons with bold navy captions, and a bottom line. Speed buttons never take
// the focus, so clicking one leaves the focus where the user was typing until the handler decides.
#pragma once

#include <QFrame>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace ui {

// Sizes of the strip, pixels.
namespace ToolBarMetrics {
constexpr int panelHeight = 37;    // Panel_ToolBar
constexpr int topStripHeight = 5;  // Panel_TopToolBar
constexpr int toolBarHeight = 30;  // ToolBar1
constexpr int bevelHeight = 3;     // Bevel_Panel, drawn as a line at its bottom
constexpr int buttonWidth = 65;    // a speed button
constexpr int buttonHeight = 26;
constexpr int toolButtonWidth = 70;  // the toolbar's own button size (dividers use less)
constexpr int dividerWidth = 8;
}  // namespace ToolBarMetrics

// Flat button with a bold navy caption and a hint; takes no focus. OnClick, when set, runs as an
// event handler (errors go to the application's exception handler) with the button as sender.
class SpeedButton : public QToolButton {
    Q_OBJECT

public:
    explicit SpeedButton(const QString& name, const QString& caption, const QString& hint,
                         QWidget* parent = nullptr);

    // The caption with its "&" accelerator, as the window designs it.
    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    QString hint() const { return toolTip(); }
    void setHint(const QString& hint) { setToolTip(hint); }

    std::function<void(QObject* sender)> OnClick;
};

// ToolBar1: buttons side by side from the left, vertically centred.
class ToolBar : public QWidget {
    Q_OBJECT

public:
    explicit ToolBar(QWidget* parent = nullptr);

    SpeedButton* addButton(const QString& name, const QString& caption, const QString& hint);
    // A divider (a thin gap with a vertical line), named as the window names it.
    QWidget* addDivider(const QString& name);

private:
    QHBoxLayout* layout_;
};

// Panel_ToolBar with Panel_TopToolBar, ToolBar1 and Bevel_Panel, aligned to the top of its
// parent window at the parent's full width.
class ToolBarPanel : public QWidget {
    Q_OBJECT

public:
    explicit ToolBarPanel(QWidget* parent);

    QWidget* Panel_TopToolBar;
    ToolBar* ToolBar1;
    QFrame* Bevel_Panel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();
    void placeInside();
};

}  // namespace ui
