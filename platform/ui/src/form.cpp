#include "ui/form.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTextEdit>
#include <algorithm>

#include "ui/event_binding.h"
#include "ui/interaction.h"

namespace ui {
namespace {

bool isEnter(const QKeyEvent& event) {
    const auto key = event.key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // Ctrl+Enter is a line feed, not Enter; Alt+Enter is a menu key.
    return !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The table view `widget` is, or whose cell editor it is.
QTableView* gridOf(QWidget* widget, const QWidget* window) {
    for (QWidget* w = widget; w && w != window; w = w->parentWidget())
        if (auto* view = qobject_cast<QTableView*>(w)) return view;
    return nullptr;
}

void selectNextColumn(QTableView& grid) {
    const QAbstractItemModel* model = grid.model();
    if (!model) return;
    const QModelIndex root = grid.rootIndex();
    const int columns = model->columnCount(root);
    if (columns == 0 || model->rowCount(root) == 0) return;
    const QModelIndex current = grid.currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    int column = current.isValid() ? current.column() : -1;
    for (int step = 0; step < columns; ++step) {
        column = (column + 1) % columns;
        if (!grid.isColumnHidden(column)) break;
    }
    grid.setCurrentIndex(model->index(row, column, root));
}

}  // namespace

Form::Form(QWidget* parent) : QDialog(parent, Qt::Window) {
    // Created with `new` and shown later: the create hook runs on the loop's first pass.
    QMetaObject::invokeMethod(this, &Form::runCreateHooks, Qt::QueuedConnection);
}

void Form::setModalResult(int result) {
    modalResult_ = result;
    if (showingModally_ && result != ModalResult::None) done(result);
}

int Form::showModal() {
    modalResult_ = ModalResult::None;
    return interaction().showModal(*this);
}

int Form::execModal() {
    modalResult_ = ModalResult::None;
    showingModally_ = true;
    // A handler may delete the form inside its own loop: no member is touched once it is gone.
    const QPointer<Form> self(this);
    const int result = exec();
    if (!self) return ModalResult::Cancel;
    showingModally_ = false;
    return result == ModalResult::None ? ModalResult::Cancel : result;
}

void Form::reject() {
    if (showingModally_)
        setModalResult(ModalResult::Cancel);
    else
        QDialog::reject();
}

void Form::runCreateHooks() {
    if (created_) return;
    created_ = true;
    guarded(this, [this] { formCreated(); });
}

void Form::runDestroyHooks() {
    if (destroyed_) return;
    destroyed_ = true;
    guarded(this, [this] { formDestroying(); });
}

void Form::setKeyPreview(bool on) {
    if (on == keyPreview_) return;
    keyPreview_ = on;
    // Key events go to the focused control first; only the application sees them earlier.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool Form::previewKeyPress(QWidget*, QKeyEvent*) {
    return false;
}

bool Form::enterMovesToNextField(QWidget* receiver, QKeyEvent* event) {
    if (!isEnter(*event)) return false;
    if (QTableView* grid = gridOf(receiver, this)) {
        selectNextColumn(*grid);
        return false;
    }
    if (qobject_cast<QTextEdit*>(receiver) || qobject_cast<QPlainTextEdit*>(receiver)) return false;
    focusNextPrevChild(true);
    return true;
}

void Form::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            QWidget::keyPressEvent(event);
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // the window system showing it again, not the program
    runCreateHooks();
    guarded(this, [this] { formShown(); });
}

bool Form::event(QEvent* event) {
    if (event->type() == QEvent::DeferredDelete) runDestroyHooks();
    return QDialog::event(event);
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* receiver = static_cast<QWidget*>(watched);
    if (receiver->window() != this || !isEnabled() ||
        std::find(redelivering_.begin(), redelivering_.end(), event) != redelivering_.end())
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    bool consumed = true;  // a preview that fails stops the key
    guarded(this, [&] { consumed = previewKeyPress(receiver, key); });
    if (!consumed) {
        // Delivered here, with the usual propagation to the parents, and marked so that the
        // parents' deliveries do not preview it again.
        const QPointer<Form> self(this);
        redelivering_.push_back(event);
        QCoreApplication::sendEvent(receiver, event);
        if (!self) return true;
        redelivering_.erase(std::find(redelivering_.begin(), redelivering_.end(), event));
    }
    event->accept();
    return true;
}

QFont designFont() {
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                    QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

}  // namespace ui
