// Data-bound lookup list: a drop-down list over the rows of a db::Query that shows one column
// and stands for the value of another (the key). Read-only: it never moves or edits the query.
#pragma once

#include <QComboBox>
#include <QVariant>
#include <vector>

namespace db {
class DataSource;
}

namespace ui {

class LookupList : public QComboBox {
    Q_OBJECT

public:
    explicit LookupList(QWidget* parent = nullptr);

    void setListSource(db::DataSource* source);
    void setKeyField(const QString& name) { keyField_ = name; }
    void setListField(const QString& name) { listField_ = name; }
    QString keyField() const { return keyField_; }
    QString listField() const { return listField_; }

    // Reads the rows of the list source again; the key stays selected when it is still there.
    void refresh();

    // The key of the chosen row; null when none is chosen.
    QVariant keyValue() const;
    // Chooses the row with this key (numbers compared as numbers); a key that no row has clears
    // the choice and the shown text.
    void setKeyValue(const QVariant& key);

signals:
    void keyValueChanged(const QVariant& key);

private:
    int rowOf(const QVariant& key) const;

    db::DataSource* source_ = nullptr;
    QString keyField_;
    QString listField_;
    std::vector<QVariant> keys_;
};

}  // namespace ui
