#pragma once

#include "desktop/widgets/kit/form_dialog.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QLineEdit;
class QPushButton;

namespace veltaro {

enum class KitIcon; // desktop/widgets/kit/kit_icons.h
struct Site;

// Pieces the risk-assessment tabs share.
namespace RaKit {

// A compact button with a kit icon: outlined, or filled in the primary colour.
QPushButton* button(KitIcon icon, const QString& label, bool filled, std::function<void()> onPressed);
// A label whose look is the style sheet's rule for `role`.
QLabel* label(const QString& text, const char* role);
// A centred grey text standing in for an empty list.
QLabel* emptyText(const QString& text);

// "현장" and a drop-down of `sites` (text the name, data the id) added to `row`, on
// `selectedId` when listed, else on the first site.
QComboBox* addSiteDropdown(QBoxLayout* row, const QList<Site>& sites, const std::optional<QString>& selectedId);
// A frameless scroll area over a column of rows without margins, `spacing` apart (-1: the
// style's); `rows` is set to the column.
QScrollArea* rowsScroll(QVBoxLayout*& rows, int spacing = 0);

// A site's construction period for the printed assessments: "start ~ end" as yyyy-MM-dd,
// a missing side left empty; "" with neither.
QString constructionPeriod(const Site& site);

// A cell of a row of columns: a fixed width in px, or a share (flex) of what is left.
struct Column {
    int width = 0;
    int flex = 0;
};
void addCell(QBoxLayout* row, QWidget* cell, Column column);

// A day as the assessments' editors show and store it: "2026-03-01".
inline const QString dayFormat = QStringLiteral("yyyy-MM-dd");
// The text trimmed; nothing when that leaves it empty.
std::optional<QString> trimmedOrNull(const QString& text);
// The bytes of the file at `path`; empty when it cannot be read.
QByteArray readFile(const QString& path);

} // namespace RaKit

// The question before an Excel import is stored: what was read, the rejected rows' messages
// (in a scrolling box at most 160 high) and "취소" with a filled accept button, enabled only
// when there is something to store.
class RaImportConfirmDialog : public FormDialog {
    Q_OBJECT
public:
    struct Line {
        QString text;
        bool strong = false;
    };
    struct Spec {
        QString title;
        int width = 420;
        QList<Line> before;    // above the messages
        QString errorsHeading; // shown with the messages only
        bool paleRedBox = false;
        QStringList errors;
        QList<Line> after; // below the messages
        QString acceptLabel;
        bool acceptEnabled = true;
    };
    explicit RaImportConfirmDialog(const Spec& spec, QWidget* parent = nullptr);
    QPushButton* acceptButton() const { return accept_; }
    QStringList texts() const;

private:
    QPushButton* accept_ = nullptr;
};

// A short question for one name: a text field with a hint and "취소" with an accept button.
// The answer is the trimmed text; none for "취소", dismissal or an empty text.
class RaNameDialog : public FormDialog {
    Q_OBJECT
public:
    RaNameDialog(const QString& title, const QString& hint, const QString& acceptLabel, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QPushButton* acceptButton() const { return accept_; }

    static std::optional<QString> ask(QWidget* parent, const QString& title, const QString& hint,
                                      const QString& acceptLabel);

private:
    QLineEdit* field_ = nullptr;
    QPushButton* accept_ = nullptr;
};

// A translucent layer with a spinner that covers its parent while an action runs.
class RaBusyLayer : public QWidget {
    Q_OBJECT
public:
    explicit RaBusyLayer(QWidget* parent);
    void setBusy(bool busy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace veltaro
