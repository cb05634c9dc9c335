#include "ui/form.h"

#include <QKeyEvent>
#include <QPointer>

#include "ui/interaction.h"

namespace ui {

Form::Form(QWidget* parent) : QDialog(parent, Qt::Window) {}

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

}  // namespace ui
