#pragma once

#include "desktop/widgets/risk/ra_kit.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QString>

class QBoxLayout;
class QLabel;

namespace veltaro {

// A dense outlined text box of an assessment grid (13 px) that grows to as many lines as
// its text needs.
class RaGrowingText : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RaGrowingText(const QString& text = {}, QWidget* parent = nullptr);
    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    // Beyond `lines` lines the box stops growing and scrolls; 0 grows without end.
    void setMaxLines(int lines);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
    int maxLines_ = 0;
};

// A choice of 1, 2 and 3 (frequency or severity).
class RaScoreChoice : public QComboBox {
    Q_OBJECT
public:
    explicit RaScoreChoice(int value, QWidget* parent = nullptr);
    int value() const { return currentIndex() + 1; }
    void setValue(int value);
};

namespace RaGrid {
// A bold 12 px centred header cell on the grid's grey band.
QLabel* headerCell(const QString& text);
// A header band of `cells` laid out with `columns`.
QWidget* headerBand(const QStringList& titles, const QList<RaKit::Column>& columns);
} // namespace RaGrid

} // namespace veltaro
