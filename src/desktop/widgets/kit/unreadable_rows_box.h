#pragma once

#include "services/kit/unreadable_row.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace veltaro {

// The rows of a list that could not be read, each marked "읽을 수 없는 기록" with "보기" (which
// field, shown below it) and "삭제" (asked first under `deleteTitle`, then `remove` with its id;
// off when the id is unknown). Every list shows its unreadable rows with this box, above the
// rows it could read; nullptr when `rows` is empty.
QWidget* unreadableRowsBox(const QList<UnreadableRow>& rows, const QString& deleteTitle,
                           std::function<void(const QString& id)> remove);

} // namespace veltaro
