/*
 * Builds the widgets an editor's printed form is laid out with. formSheet() makes the column with
 * its width limit, and centredFormScroll() then places that form in the page.
 */
#include "desktop/widgets/kit/form_sheet.h"

#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace veltaro {

FormSheet formSheet(int maxWidth, const QMargins& margins, int spacing)
{
    // Made without a parent: it belongs to the caller until a layout or centredFormScroll() takes
    // it in.
    auto* form = new QWidget;
    form->setMaximumWidth(maxWidth);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return {form, column};
}

QFrame* formBand(const QString& objectName, QLabel* name, QLabel* basis, const QMargins* margins)
{
    auto* band = new QFrame;
    band->setObjectName(objectName);
    auto* row = new QHBoxLayout(band);
    if (margins)
        row->setContentsMargins(*margins);
    row->addWidget(name, 1);
    row->addWidget(basis);
    return band;
}

QScrollArea* centredFormScroll(QWidget* form)
{
    auto* centre = new QWidget;
    auto* centring = new QHBoxLayout(centre);
    centring->setContentsMargins(0, 0, 0, 0);
    // No stretch is needed: the form stops at its maximum width and the layout splits the rest, so
    // 1000 pixels around a form limited to 800 leave 100 on each side.
    centring->addWidget(form);
    return plainScrollArea(centre);
}

QLabel* centredLabel(const QString& text, const char* role)
{
    QLabel* label = styledLabel(text, role);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace veltaro
