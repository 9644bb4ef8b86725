#pragma once

#include "models/risk/ra_meeting.h"
#include "widgets/growing_text_edit.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace veltaro {

// A borderless form cell that grows with its lines, never below its minimum height.
class RaMeetingCellEdit : public GrowingTextEdit {
    Q_OBJECT
public:
    RaMeetingCellEdit(const QString& hint, int minHeight, Qt::Alignment align, QWidget* parent = nullptr);
    QString trimmedText() const { return toPlainText().trimmed(); }
};

// One line of "2. 위험요인 · 개선대책": division, hazard, measure, owner and the remove cell.
class RaMeetingHazardLine : public QWidget {
    Q_OBJECT
public:
    RaMeetingHazardLine(const RaMeetingRow& row, std::function<void(RaMeetingHazardLine*)> onRemove,
                        QWidget* parent = nullptr);

    QLineEdit* division() const { return division_; }
    RaMeetingCellEdit* hazard() const { return hazard_; }
    RaMeetingCellEdit* measure() const { return measure_; }
    QLineEdit* owner() const { return owner_; }
    // Trimmed, empty texts as none.
    RaMeetingRow value() const;
    bool isBlank() const;
    // Library entries go into lines whose hazard and measure are empty.
    bool isFreeForLibrary() const;
    void setHazardAndMeasure(const QString& hazard, const QString& measure);

private:
    QLineEdit* division_;
    RaMeetingCellEdit* hazard_;
    RaMeetingCellEdit* measure_;
    QLineEdit* owner_;
};

} // namespace veltaro
