/*
 * Asks the user to pick one entry from a titled list of buttons. pick() runs the dialog and
 * returns what choose() stored, so the answer passes through chosen_.
 */
#include "desktop/screens/qr/qr_pick_dialog.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro {

QrPickDialog::QrPickDialog(const QString& title, const QList<Entry>& entries, QSize listSize, QWidget* parent)
    : FormDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    auto* heading = styledLabel(title, "dialogTitle");
    layout->addWidget(heading);

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("qrPickList"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto* button = new QPushButton(entries[i].icon, entries[i].text);
        button->setIconSize(QSize(22, 22));
        setRole(button, "qrPickEntry");
        // The position is captured by value, so each button keeps its own; it counts from 0 in the
        // order of `entries`.
        connect(button, &QPushButton::clicked, this, [this, i] { choose(int(i)); });
        rows->addWidget(button);
        buttons_ << button;
    }
    rows->addStretch(1);
    // A default QSize is -1 by -1 and so invalid, which selects the plain list; QSize(0, 0) would
    // count as valid and fix the list at no size.
    if (listSize.isValid()) {
        auto* scroll = plainScrollArea(list);
        scroll->setFixedSize(listSize);
        layout->addWidget(scroll);
    } else {
        setMinimumWidth(280);
        layout->addWidget(list);
    }
}

std::optional<int> QrPickDialog::pick(QWidget* parent, const QString& title, const QList<Entry>& entries,
                                      QSize listSize)
{
    QrPickDialog dialog(title, entries, listSize, parent);
    dialog.exec();
    return dialog.chosen();
}

void QrPickDialog::choose(int index)
{
    // Stored before accept(), which ends exec() and lets pick() read it.
    chosen_ = index;
    accept();
}

} // namespace veltaro

#include "moc_qr_pick_dialog.cpp"
