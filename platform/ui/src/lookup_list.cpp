/*
 * Fills a combo box from the rows of a data source: one field gives the text shown, another the
 * key behind it. refresh() rebuilds the items and keys_ together, so an item and its key share one
 * index, and keyValue() and setKeyValue() translate through that index. The list is a copy of the
 * rows as they stood at the last refresh().
 */
#include "ui/lookup_list.h"

#include "db/db.h"
#include "text/format.h"

namespace ui {

LookupList::LookupList(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this,
            [this](int) { emit keyValueChanged(keyValue()); });
}

void LookupList::setListSource(db::DataSource* source) {
    source_ = source;
    refresh();
}

void LookupList::refresh() {
    const QVariant kept = keyValue();
    // Clearing and refilling move the current index several times; without the blocker each move
    // would emit keyValueChanged.
    const QSignalBlocker quiet(this);
    clear();
    keys_.clear();
    db::Query* q = source_ ? source_->dataSet() : nullptr;
    if (q && q->active()) {
        const int keyIndex = q->fieldIndex(keyField_);
        const int listIndex = q->fieldIndex(listField_);
        if (keyIndex < 0 || listIndex < 0)
            throw db::Error(QStringLiteral("%1: field '%2' not found")
                                .arg(objectName(), keyIndex < 0 ? keyField_ : listField_));
        const int current = q->recordNo();
        for (q->first(); !q->eof(); q->next()) {
            keys_.push_back(q->field(keyIndex).value());
            addItem(q->field(listIndex).asString());
        }
        // Leaves the query on the row it stood on.
        q->first();
        for (int r = 0; r < current && !q->eof(); ++r) q->next();
    }
    // Adding to an empty combo box selects its first item, so "none" (-1) must be set explicitly
    // too.
    setCurrentIndex(rowOf(kept));
}

QVariant LookupList::keyValue() const {
    const int index = currentIndex();
    return index >= 0 && index < static_cast<int>(keys_.size()) ? keys_[index] : QVariant();
}

void LookupList::setKeyValue(const QVariant& key) {
    setCurrentIndex(rowOf(key));
}

int LookupList::rowOf(const QVariant& key) const {
    if (key.isNull() || !key.isValid()) return -1;
    // Numbers match by value, other keys by their text; the first match wins.
    const auto number = text::numberIn(key);
    for (int r = 0; r < static_cast<int>(keys_.size()); ++r) {
        const QVariant& candidate = keys_[r];
        if (number) {
            const auto other = text::numberIn(candidate);
            if (other && *other == *number) return r;
        } else if (!candidate.isNull() && candidate.toString() == key.toString()) {
            return r;
        }
    }
    return -1;
}

}  // namespace ui
