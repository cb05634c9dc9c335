// The generator's view of a pipeline: field values at the current row, found by name.
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "report/pipeline.h"

namespace report {

// Reads field values of a pipeline at the walker's row. After a group break it can step back
// to the closing group's last row; a pipeline that cannot go back is served from a copy of
// that row instead. Rows are copied only until the pipeline has shown that it can step back.
class RowCursor {
public:
    RowCursor(Pipeline* pipeline, bool keepPreviousRow)
        : pipeline_(pipeline), keepPrevious_(keepPreviousRow) {}
    bool valid() const { return pipeline_ != nullptr; }
    void first() { pipeline_->first(); }
    bool eof() const { return pipeline_->eof(); }
    void advance() {
        previousCopied_ = keepPrevious_ && !canStepBack_;
        if (previousCopied_) {
            previous_.resize(pipeline_->fieldCount());
            for (int i = 0; i < static_cast<int>(previous_.size()); ++i)
                previous_[i] = pipeline_->value(i);
        }
        pipeline_->next();
    }
    void stepBack() {
        if (pipeline_->eof()) return;  // at eof the values already are the last row's
        if (pipeline_->prior()) {
            steppedBack_ = true;
            canStepBack_ = true;
        } else {
            servePrevious_ = previousCopied_;
        }
    }
    void stepForward() {
        if (steppedBack_) pipeline_->next();
        steppedBack_ = servePrevious_ = false;
    }
    QVariant value(int index) const {
        if (servePrevious_)
            return index >= 0 && index < static_cast<int>(previous_.size()) ? previous_[index]
                                                                            : QVariant();
        return pipeline_->value(index);
    }
    QVariant value(const QString& field) const {
        if (!pipeline_) return QVariant();
        return value(fieldIndex(field));
    }
    Pipeline* pipeline() const { return pipeline_; }

private:
    // Index of a field by name. The index found last time for that name is checked against
    // the pipeline's fields (they may change when its query reopens), not searched again.
    int fieldIndex(const QString& field) const {
        FieldSlot& slot = fieldSlot(field);
        if (slot.index >= 0 && slot.index < pipeline_->fieldCount()) {
            const QString& name = pipeline_->field(slot.index).name;
            if (sameText(name, slot.matched)) return slot.index;
            if (name == field || name.compare(field, Qt::CaseInsensitive) == 0) {
                slot.matched = name;
                return slot.index;
            }
        }
        slot.index = pipeline_->fieldIndex(field);
        slot.matched = slot.index >= 0 ? pipeline_->field(slot.index).name : QString();
        return slot.index;
    }
    // Both strings share one text: a slot keeps shared copies, so a text it holds stays alive
    // and unchanged, and the same data means the same characters.
    static bool sameText(const QString& a, const QString& b) {
        return a.constData() == b.constData() && a.size() == b.size() && !a.isNull();
    }
    struct FieldSlot {
        QString name;  // as asked for
        int index = -1;
        QString matched;  // the pipeline's name of that field when last checked
    };
    // Fields are asked for in the same order row after row: the search starts after the slot
    // found last.
    FieldSlot& fieldSlot(const QString& field) const {
        const size_t count = fieldSlots_.size();
        for (size_t k = 1; k <= count; ++k) {
            const size_t i = (lastSlot_ + k) % count;
            if (sameText(fieldSlots_[i].name, field)) {
                lastSlot_ = i;
                return fieldSlots_[i];
            }
        }
        for (FieldSlot& s : fieldSlots_) {
            if (s.name == field) {
                s.name = field;
                return s;
            }
        }
        return fieldSlots_.emplace_back(FieldSlot{field, -1, QString()});
    }

    Pipeline* pipeline_;
    bool keepPrevious_;
    bool canStepBack_ = false;
    bool previousCopied_ = false;  // previous_ holds the row before the current one
    bool steppedBack_ = false;
    bool servePrevious_ = false;
    std::vector<QVariant> previous_;
    mutable std::vector<FieldSlot> fieldSlots_;
    mutable size_t lastSlot_ = 0;
};

}  // namespace report
