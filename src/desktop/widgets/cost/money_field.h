#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>

#include <utility>

class QBoxLayout;
class QWidget;

namespace veltaro {

// The money cells of the cost statements: a plain figure (digits, with or without commas) is
// regrouped as "#,###" without leading zeros; anything else ("-5", "12a3") stays exactly as
// typed, and the cell's check says why it is refused. Nothing typed is dropped.
QString thousandsText(const QString& typed);

// The number inputs of every cost statement page: amounts of won, quantities, the progress
// rate and the statement's year and month. Each checks its text on every change (typing and
// stored values alike): while it is refused it is outlined red and its reason stands in the
// note its cell or row gives it (addRefusalNote). What was typed always stays as it is.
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

    Kind kind() const { return kind_; }
    // Why the text is refused, "" when it is taken.
    QString refusal() const;
    // The note that says why it is refused (addRefusalNote); null without one.
    QLabel* note() const { return note_; }

private:
    friend QLabel* addRefusalNote(QBoxLayout* holder, const QList<CostNumberField*>& fields, Qt::Alignment alignment);
    void check();

    const Kind kind_;
    QPointer<QLabel> note_;
};

// A line in `holder` (a layout of the fields' own cell or row) that says why the first of
// `fields` that is refused is refused, hidden while none is. It takes its own space there,
// so a reason never covers another cell; the row grows while it shows.
QLabel* addRefusalNote(QBoxLayout* holder, const QList<CostNumberField*>& fields, Qt::Alignment alignment = {});

// The first field whose reason is not empty: its reason shown on `page` and the cursor put in
// it. True when one was refused.
bool refuseFirstField(QWidget* page, const QList<std::pair<QLineEdit*, QString>>& checks);
bool refuseFirstField(QWidget* page, const QList<CostNumberField*>& fields);

} // namespace veltaro
