#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>

#include <utility>

class QWidget;

namespace veltaro {

// The money cells of the cost statements: a plain figure (digits, with or without commas) is
// regrouped as "#,###" without leading zeros; anything else ("-5", "12a3") stays exactly as
// typed, and the cell's check says why it is refused. Nothing typed is dropped.
QString thousandsText(const QString& typed);

// The number inputs of every cost statement page: amounts of won, quantities, the progress
// rate and the statement's year and month. Each checks its text on every change (typing and
// stored values alike): while it is refused it is outlined red and, while it has the focus,
// the reason stands under it. What was typed always stays as it is.
class CostNumberField : public QLineEdit {
    Q_OBJECT
public:
    enum class Kind {
        won,      // checked as won; a plain figure regrouped as typed
        typedWon, // checked as won, shown as typed (the safety-and-health detail price)
        quantity, // a number, not negative
        rate,     // 누계공정율: a number from 0 to 100
        year,     // the title's two-digit year
        month,    // the title's month, 1 to 12
    };

    explicit CostNumberField(Kind kind, QWidget* parent = nullptr);
    ~CostNumberField() override;

    Kind kind() const { return kind_; }
    // Why the text is refused, "" when it is taken.
    QString refusal() const;
    // The reason under the field while it is shown; null before the first refusal.
    QLabel* note() const { return note_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void check();
    void showNote(const QString& reason);

    const Kind kind_;
    QPointer<QLabel> note_;
};

// The first field whose reason is not empty: its reason shown on `page` and the cursor put in
// it. True when one was refused.
bool refuseFirstField(QWidget* page, const QList<std::pair<QLineEdit*, QString>>& checks);
bool refuseFirstField(QWidget* page, const QList<CostNumberField*>& fields);

} // namespace veltaro
