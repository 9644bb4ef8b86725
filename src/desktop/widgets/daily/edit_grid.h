#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QGridLayout;
class QLineEdit;
class QToolButton;

namespace veltaro {

// One column of an EditGrid.
struct GridColumn {
    QString head;  // empty: the previous head spans this column too ("성명 / 소속" over two inputs)
    int width = 0; // > 0: this many pixels; else a share of the rest
    int stretch = 1;
    QString hint;
};

// A bordered table of text inputs under a head row, drawn like the printed form: optional
// row numbers, a remove button per row, rows added and removed in place. A row may carry a
// hidden text of its own (an accident's gender) that moves with it.
class EditGrid : public QFrame {
    Q_OBJECT
public:
    struct Options {
        bool numbered = false;
        bool keepOne = true; // never fewer than one row; its remove button is disabled
    };
    struct Row {
        QStringList values;
        QString tag;
        bool operator==(const Row&) const = default;
    };

    EditGrid(QList<GridColumn> columns, Options options, QWidget* parent = nullptr);

    // Replaces every row; with keepOne an empty list leaves one empty row.
    void setRows(const QList<Row>& rows);
    void addRow(const Row& row = {});
    void removeRow(int index);
    const QList<Row>& rows() const { return rows_; }
    int rowCount() const { return int(rows_.size()); }
    QLineEdit* input(int row, int column) const;
    QToolButton* removeButton(int row) const;

private:
    void rebuild();

    QList<GridColumn> columns_;
    Options options_;
    QList<Row> rows_;
    QGridLayout* grid_ = nullptr;
    QList<QList<QLineEdit*>> inputs_;
    QList<QToolButton*> removeButtons_;
};

} // namespace veltaro
