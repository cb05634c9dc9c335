/*
 * Shows a list of strings as mutually exclusive radio buttons in a grid and reports the choice as
 * an index, with -1 for none. A button's id in group_ equals its position in items_ and buttons_,
 * so indexes need no translation. Changing the items or the columns recreates the buttons and then
 * restores the chosen index.
 */
#include "ui/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace ui {

RadioGroup::RadioGroup(QWidget* parent) : QWidget(parent) {
    layout_ = new QGridLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setHorizontalSpacing(8);
    layout_->setVerticalSpacing(2);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // Moving the choice toggles two buttons, the old one off and the new one on; reporting
        // only the latter gives one signal per change.
        if (on) emit itemIndexChanged(id);
    });
}

void RadioGroup::setItems(const QStringList& items) {
    items_ = items;
    rebuild();
}

void RadioGroup::setColumns(int columns) {
    columns_ = std::max(1, columns);
    rebuild();
}

void RadioGroup::rebuild() {
    const int kept = itemIndex();
    for (QRadioButton* button : buttons_) {
        group_->removeButton(button);
        delete button;
    }
    buttons_.clear();
    const int count = static_cast<int>(items_.size());
    // Rounded up, as the grid fills column by column: 7 items in 3 columns give 3 rows, and item 4
    // lands in row 1 of column 1.
    const int perColumn = (count + columns_ - 1) / columns_;
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(items_[i], this);
        group_->addButton(button, i);
        layout_->addWidget(button, perColumn ? i % perColumn : 0, perColumn ? i / perColumn : 0);
        buttons_.push_back(button);
    }
    for (int c = 0; c < columns_; ++c) layout_->setColumnStretch(c, 1);
    // Restored by position, not by text. Checking the new button emits itemIndexChanged even if
    // the index is the same as before.
    setItemIndex(kept);
}

int RadioGroup::itemIndex() const {
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    if (index >= 0 && index < static_cast<int>(buttons_.size())) {
        buttons_[index]->setChecked(true);
        return;
    }
    // Exclusive groups keep one button checked; none chosen needs the exclusivity lifted.
    if (QAbstractButton* checked = group_->checkedButton()) {
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
        // The constructor's handler ignores buttons going off, so clearing the choice is signalled
        // here.
        emit itemIndexChanged(-1);
    }
}

QRadioButton* RadioGroup::button(int index) const {
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[index] : nullptr;
}

}  // namespace ui
