/*
 * Feeds a report from a db::Query: rows come from the query's cursor, fields from a list declared
 * by the caller or from the open query's own columns. fields_ describes the fields and columns_
 * holds, at the same positions, their column indexes in the query. refreshFields fills both, and
 * value reads through them and converts the result to the field's type.
 */
#include <db/db.h>

#include "report/pipeline.h"

namespace report {
namespace {

FieldType typeOf(db::FieldKind kind) {
    switch (kind) {
        case db::FieldKind::Integer:
            return FieldType::Integer;
        case db::FieldKind::Float:
            return FieldType::Float;
        case db::FieldKind::DateTime:
            return FieldType::DateTime;
        case db::FieldKind::Memo:
            return FieldType::Memo;
        case db::FieldKind::Blob:
            return FieldType::Blob;
        case db::FieldKind::String:
            break;
    }
    return FieldType::String;
}

QVariant convert(const QVariant& value, FieldType type) {
    if (value.isNull()) return value;
    switch (type) {
        case FieldType::Integer:
            return value.toLongLong();
        case FieldType::Float:
            return value.toDouble();
        case FieldType::DateTime:
            return value.toDateTime();
        case FieldType::Boolean:
            return value.toBool();
        case FieldType::Blob:
            return value.toByteArray();
        case FieldType::String:
        case FieldType::Memo:
            return value.toString();
    }
    return value;
}

}  // namespace

QueryPipeline::QueryPipeline(QString name, db::Query& query)
    : Pipeline(std::move(name)), query_(query), declared_(false) {}

QueryPipeline::QueryPipeline(QString name, db::Query& query, std::vector<PipelineField> declared)
    : Pipeline(std::move(name)), query_(query), declared_(true), fields_(std::move(declared)) {}

// Column fields are read when the query is open, so a pipeline may be built before opening.
void QueryPipeline::refreshFields() const {
    if (!declared_) {
        if (!query_.active()) return;
        if (static_cast<int>(fields_.size()) == query_.fieldCount() && !fields_.empty()) return;
        fields_.clear();
        for (int i = 0; i < query_.fieldCount(); ++i) {
            const db::Field f = query_.field(i);
            const FieldType type = typeOf(f.kind());
            const bool numeric = type == FieldType::Integer || type == FieldType::Float;
            fields_.push_back({f.name(), type, 0, numeric ? HAlign::Right : HAlign::Left});
        }
    }
    // While the query is closed each entry is -1, which value answers with a null QVariant.
    columns_.clear();
    for (const PipelineField& f : fields_)
        columns_.push_back(query_.active() ? query_.fieldIndex(f.name) : -1);
}

int QueryPipeline::fieldCount() const {
    refreshFields();
    return static_cast<int>(fields_.size());
}

const PipelineField& QueryPipeline::field(int index) const {
    refreshFields();
    return fields_.at(index);
}

void QueryPipeline::first() {
    // Opening comes before refreshFields, which can resolve columns only on an active query.
    if (!query_.active()) query_.open();
    refreshFields();
    query_.first();
}

void QueryPipeline::next() {
    query_.next();
}

bool QueryPipeline::eof() const {
    // A closed query counts as finished, so a loop over the rows ends at once.
    return !query_.active() || query_.eof();
}

bool QueryPipeline::prior() {
    try {
        // True means only that the call did not throw. On false, RowCursor::stepBack falls back to
        // its copied row.
        query_.prior();
        return true;
    } catch (const db::Error&) {
        return false;  // unidirectional: the engine keeps a copy of the row instead
    }
}

QVariant QueryPipeline::value(int index) const {
    if (!query_.active()) return QVariant();
    // With three declared fields columns_ is still empty until the first refresh, so the sizes
    // differ and the indexes are resolved here.
    if (columns_.size() != fields_.size()) refreshFields();
    if (index < 0 || index >= static_cast<int>(columns_.size()) || columns_[index] < 0)
        return QVariant();
    return convert(query_.field(columns_[index]).value(), fields_[index].type);
}

}  // namespace report
