#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace veltaro {

// Grey field label and bold blue section title of the worker-profile screens.
QLabel* workerFieldLabel(const QString& text);
QLabel* workerSectionTitle(const QString& text);
// A bordered date box: "yyyy-MM-dd", or "선택" in grey, with a calendar icon.
QPushButton* workerDateBox();
void showWorkerDate(QPushButton* box, const std::optional<QDate>& date);

// The set-key controls shared by the profile form and the copy dialog: education date,
// kind, special-work number (only for the kind "special") and document number 1 to 5.
class WorkerSetKeyFields : public QWidget {
    Q_OBJECT
public:
    explicit WorkerSetKeyFields(QWidget* parent = nullptr);

    // A kind code that no kind answers to (older codes read as their kinds) leaves none chosen.
    void setValues(const std::optional<QDate>& date, const std::optional<QString>& kindCode,
                   std::optional<int> specialWorkNo, int docNo);

    std::optional<QDate> date() const { return date_; }
    std::optional<QString> kind() const;
    bool isSpecial() const;
    std::optional<int> specialWorkNo() const;
    int docNo() const;

    QPushButton* dateBox() const { return dateBox_; }
    QComboBox* kindBox() const { return kind_; }
    QComboBox* specialBox() const { return special_; }
    QComboBox* docBox() const { return doc_; }
    bool specialShown() const;

private:
    void pickDate();
    void kindChosen();

    std::optional<QDate> date_;
    QPushButton* dateBox_;
    QComboBox* kind_;
    QLabel* specialLabel_;
    QComboBox* special_;
    QComboBox* doc_;
};

} // namespace veltaro
