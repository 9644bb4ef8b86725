#pragma once

#include "desktop/widgets/risk/ra_kit.h"

#include <QFrame>
#include <QList>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace veltaro {

class RaGrowingText;
class RaScoreChoice;
struct RaLibraryItem;
struct RaSusiItem;

// One line of an ad-hoc assessment as the editor holds it. Owner, checker and worker opinion
// have no cell: they come with copied lines and library entries and are stored unchanged.
struct RaSusiEditRow {
    int key = 0;                     // unique while the program runs
    std::optional<QString> workType; // by name only; work_type_id is never written
    QString subWork;
    QString hazard;
    QString accidentType;
    int frequency = 1;
    int severity = 1;
    QString measure;
    QString owner;
    QString checker;
    bool workerOpinion = false;

    static RaSusiEditRow empty();
    static RaSusiEditRow fromLibrary(const RaLibraryItem& entry);
    static RaSusiEditRow fromItem(const RaSusiItem& item);
    // Texts trimmed, blank ones null (the hazard ""); the work type name as it is.
    RaSusiItem toItem(const QString& susiId) const;
};

// The grid line of one RaSusiEditRow: tick, number, copy-from-above, work type picker,
// sub-work, hazard, accident type, frequency, severity, total, level chip, measure, remove.
class RaSusiGridRow : public QFrame {
    Q_OBJECT
public:
    RaSusiGridRow(const RaSusiEditRow& row, const QStringList& workTypes, QWidget* parent = nullptr);

    // The widths of the cells above, for the grid's header band.
    static const QList<RaKit::Column>& columns();

    int key() const { return row_.key; }
    RaSusiEditRow row() const;
    void setPosition(int index);
    void setWorkTypes(const QStringList& names);
    void setWorkType(const std::optional<QString>& name);
    void setSubWork(const QString& text);
    void setTicked(bool ticked);

    QCheckBox* tick = nullptr;
    QToolButton* copyAbove = nullptr;
    QComboBox* workTypePicker = nullptr;
    QLineEdit* sub = nullptr;
    RaGrowingText* hazard = nullptr;
    QLineEdit* type = nullptr;
    RaScoreChoice* frequency = nullptr;
    RaScoreChoice* severity = nullptr;
    QLabel* total = nullptr;
    QLabel* level = nullptr;
    RaGrowingText* measure = nullptr;
    QToolButton* removeButton = nullptr;

signals:
    void ticked(bool on);
    void copyAboveRequested();
    void removeRequested();

private:
    void showGrade();
    RaSusiEditRow row_;
    QLabel* number_ = nullptr;
};

} // namespace veltaro
