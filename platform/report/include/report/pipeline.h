// Data pipelines: the row sources a report walks. A pipeline exposes typed fields and forward
// navigation; the engine reads values as QVariant (QString, qint64, double, QDateTime, QByteArray
// or null). At eof the values are those of the last row, so a closing group footer can still
// print them.
#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {
class Query;
}

namespace report {

enum class FieldType { String, Integer, Float, DateTime, Memo, Blob, Boolean };
enum class HAlign { Left, Center, Right };

struct PipelineField {
    QString name;
    FieldType type = FieldType::String;
    int length = 0;  // characters for strings, 0 when not applicable
    HAlign alignment = HAlign::Left;
};

class Pipeline {
public:
    explicit Pipeline(QString name) : name_(std::move(name)) {}
    virtual ~Pipeline() = default;
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    QString name() const { return name_; }

    virtual int fieldCount() const = 0;
    virtual const PipelineField& field(int index) const = 0;
    int fieldIndex(const QString& name) const;  // case-insensitive, -1 when missing

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Steps back one row (never called at eof); used to show a closing group footer on the
    // group's last row. Returns false when the source cannot go back (the engine then serves
    // that row's values from a copy).
    virtual bool prior() { return false; }
    virtual QVariant value(int index) const = 0;
    QVariant value(const QString& fieldName) const;  // null when the field is unknown

private:
    QString name_;
};

// Rows held in memory; handy for tests, sub-reports over computed data and archives.
class MemoryPipeline : public Pipeline {
public:
    MemoryPipeline(QString name, std::vector<PipelineField> fields);
    void addRow(std::vector<QVariant> row);  // missing trailing values are null
    void clear() { rows_.clear(); }
    int rowCount() const { return static_cast<int>(rows_.size()); }

    int fieldCount() const override { return static_cast<int>(fields_.size()); }
    const PipelineField& field(int index) const override { return fields_.at(index); }
    void first() override { position_ = 0; }
    void next() override;
    bool eof() const override { return position_ >= rows_.size(); }
    bool prior() override;
    QVariant value(int index) const override;

private:
    std::vector<PipelineField> fields_;
    std::vector<std::vector<QVariant>> rows_;
    size_t position_ = 0;
};

// Pipeline over a db::Query data set (not owned). Fields come from the query's columns when it
// is opened, or from an explicit declaration (name, type, length, alignment) whose names must
// exist in the query; values are converted to the declared type.
class QueryPipeline : public Pipeline {
public:
    QueryPipeline(QString name, db::Query& query);
    QueryPipeline(QString name, db::Query& query, std::vector<PipelineField> declared);

    db::Query& query() const { return query_; }
    int fieldCount() const override;
    const PipelineField& field(int index) const override;
    void first() override;
    void next() override;
    bool eof() const override;
    bool prior() override;
    QVariant value(int index) const override;

private:
    void refreshFields() const;

    db::Query& query_;
    bool declared_;
    mutable std::vector<PipelineField> fields_;
    mutable std::vector<int> columns_;  // query column of each field
};

}  // namespace report
