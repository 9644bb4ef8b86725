/*
 * Builds a column with one line per unreadable record, each with a hidden explanation and two
 * buttons. One button toggles the explanation, the other asks for confirmation and then calls the
 * owner's function with the record's id. The box does not take the line out after a removal; that
 * is up to the owner.
 */
#include "desktop/widgets/kit/unreadable_rows_box.h"

#include "theme/theme_roles.h"
#include "widgets/confirm_dialog.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace veltaro {

QWidget* unreadableRowsBox(const QList<UnreadableRow>& rows, const QString& deleteTitle,
                           std::function<void(const QString& id)> remove)
{
    if (rows.isEmpty())
        return nullptr;
    // Created without a parent, so the caller has to place it in a layout or delete it.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("unreadableRows"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 0, 16, 8);
    column->setSpacing(4);
    for (const UnreadableRow& row : rows) {
        auto* line = new QHBoxLayout;
        auto* title = new QLabel(QStringLiteral("읽을 수 없는 기록"));
        setRole(title, "unreadableRow");
        line->addWidget(title, 1);
        auto* why = new QPushButton(QStringLiteral("보기"));
        auto* removeButton = new QPushButton(QStringLiteral("삭제"));
        // With no function or no id the button stays off, which is what lets the click handler
        // call remove without testing it.
        removeButton->setEnabled(!row.id.isEmpty() && bool(remove));
        line->addWidget(why);
        line->addWidget(removeButton);
        column->addLayout(line);
        // The column's name is the schema's, not a word for a person: it goes to the log.
        auto* reason = new QLabel(
            QStringLiteral("저장된 값의 형식이 올바르지 않아 열 수 없습니다. 삭제하거나 관리자에게 문의하세요."));
        if (!row.field.isEmpty())
            qDebug().noquote() << QStringLiteral("읽을 수 없는 기록 %1: %2").arg(row.id, row.field);
        reason->setTextFormat(Qt::PlainText);
        reason->setWordWrap(true);
        reason->setObjectName(QStringLiteral("unreadableReason"));
        reason->hide();
        column->addWidget(reason);
        QObject::connect(why, &QPushButton::clicked, reason, [reason] { reason->setVisible(!reason->isVisible()); });
        // The id is copied because rows belongs to the caller and may be gone by the time of the
        // click.
        QObject::connect(removeButton, &QPushButton::clicked, box, [box, deleteTitle, remove, id = row.id] {
            if (ConfirmDialog::ask(box, deleteTitle, QStringLiteral("읽을 수 없는 이 기록을 삭제할까요?"),
                                   QStringLiteral("삭제"), ConfirmDialog::Action::destructive))
                remove(id);
        });
    }
    return box;
}

} // namespace veltaro
