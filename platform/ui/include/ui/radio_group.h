// Radio group without a frame: its items laid out in columns, filled top to bottom and then
// left to right, with one chosen item given by its index.
#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace ui {

class RadioGroup : public QWidget {
    Q_OBJECT

public:
    explicit RadioGroup(QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const { return items_; }
    void setColumns(int columns);
    int columns() const { return columns_; }

    // Index of the chosen item; -1 when none is chosen.
    int itemIndex() const;
    // An index outside the items chooses none.
    void setItemIndex(int index);

    QRadioButton* button(int index) const;

signals:
    void itemIndexChanged(int index);

private:
    void rebuild();

    QStringList items_;
    int columns_ = 1;
    QGridLayout* layout_;
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
};

}  // namespace ui
