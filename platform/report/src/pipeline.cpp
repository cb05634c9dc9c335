/*
 * Looks fields up by name, ignoring case, and keeps rows in memory behind a cursor that may stand
 * one past the last row.
 */
#include "report/pipeline.h"

namespace report {

int Pipeline::fieldIndex(const QString& name) const {
    for (int i = 0; i < fieldCount(); ++i)
        if (field(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant Pipeline::value(const QString& fieldName) const {
    const int index = fieldIndex(fieldName);
    return index < 0 ? QVariant() : value(index);
}

MemoryPipeline::MemoryPipeline(QString name, std::vector<PipelineField> fields)
    : Pipeline(std::move(name)), fields_(std::move(fields)) {}

// Short rows are padded with null values and long ones cut, so value() can index every row by any
// valid field.
void MemoryPipeline::addRow(std::vector<QVariant> row) {
    row.resize(fields_.size());
    rows_.push_back(std::move(row));
}

void MemoryPipeline::next() {
    if (position_ < rows_.size()) ++position_;
}

bool MemoryPipeline::prior() {
    if (position_ == 0) return false;
    --position_;
    return true;
}

// Past the end it reads the last row: with 3 rows and the cursor at 3, row 2.
QVariant MemoryPipeline::value(int index) const {
    if (rows_.empty() || index < 0 || index >= fieldCount()) return QVariant();
    const size_t row = position_ < rows_.size() ? position_ : rows_.size() - 1;
    return rows_[row][index];
}

}  // namespace report
