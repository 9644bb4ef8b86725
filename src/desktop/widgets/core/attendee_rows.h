#pragma once

#include "models/sites/tbm_worker.h"
#include "models/sites/worker_profile.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace veltaro {

// One attendee line of a meeting form (TBM log, council and meeting minutes): work type or
// company, name, and the signature drawn on the sign pad.
struct AttendeeEntry {
    QString workType;
    QString name;
    std::optional<QString> signature;  // base64 PNG

    // Trimmed work type and name empty and no signature (an empty text counts as none).
    bool isBlank() const;
    static AttendeeEntry fromWorker(const TbmWorker& worker);

    bool operator==(const AttendeeEntry&) const = default;
};

// Puts each incoming entry, in order, into the first blank row, or appends it when no row
// is blank.
void placeIntoBlanks(QList<AttendeeEntry>& rows, const QList<AttendeeEntry>& incoming);

// A signature with the signer's name spoken: the trimmed name and " 님" (not waited for),
// then the sign pad titled `title`; after a drawn signature `onSigned` gets its base64 and
// "완료" is spoken. A cancelled pad changes and speaks nothing more.
void captureSignature(QWidget* page, const QString& name, const QString& title,
                      std::function<void(QString base64)> onSigned);

// A signature cell: the image fitted into the cell, or a grey italic "(서명)". A click asks
// for a signature.
class SignatureCell : public QWidget {
    Q_OBJECT
public:
    explicit SignatureCell(std::function<void()> onClick, QWidget* parent = nullptr);

    void setSignature(const std::optional<QString>& base64);
    const std::optional<QString>& signature() const { return signature_; }
    bool showsImage() const;
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    std::function<void()> onClick_;
    std::optional<QString> signature_;
    QLabel* view_;
};

// The attendee list of a meeting form: a header line (No, work type, 성명, 서명), one line
// per row with the two inputs, the signature cell and "×", and the two imports for the
// section band: "＋ 근로자정보" (worker profiles, with their stored signatures) and
// "＋ 참석자 추가" (the site's roster). Imports fill the first blank rows; "×" removes a row
// at once and offers "실행 취소" on a bar that stays until acted on, dismissed or replaced.
class AttendeeTable : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString siteId;
        QString workTypeLabel = QStringLiteral("공종명");
        QString signTitle = QStringLiteral("참석자 서명");
        // Work type and name wrap and grow with their text instead of one centred line.
        bool wrapping = false;
    };

    explicit AttendeeTable(Setup setup, QWidget* parent = nullptr);

    void setEntries(const QList<AttendeeEntry>& entries);
    QList<AttendeeEntry> entries() const;
    int count() const { return int(rows_.size()); }
    // Appends blank rows until there are `count`.
    void fillUpTo(int count);

    QPushButton* profilesButton() const { return profilesButton_; }
    QPushButton* rosterButton() const { return rosterButton_; }
    // The row's inputs: a QLineEdit, or a GrowingTextEdit in a wrapping table.
    QWidget* workTypeInput(int row) const;
    QWidget* nameInput(int row) const;
    // The one-line inputs; nullptr in a wrapping table.
    QLineEdit* workTypeField(int row) const;
    QLineEdit* nameField(int row) const;
    SignatureCell* signatureCell(int row) const;
    QToolButton* removeButton(int row) const;

    // "＋ 참석자 추가": the roster dialog; nothing for a cancel, one blank row for its blank
    // choice, else the picked workers into the first blank rows.
    void addFromRoster();
    void applyRosterAnswer(const std::optional<QList<TbmWorker>>& answer);
    // "＋ 근로자정보": profiles not yet listed by name, signatures fetched one by one.
    void importFromProfiles();
    void removeAt(int row);
    void captureSignAt(int row);

    static QString removedText(const QString& name);

signals:
    void changed();

private:
    struct Row {
        QWidget* line = nullptr;
        QLabel* number = nullptr;
        QWidget* workType = nullptr;
        QWidget* name = nullptr;
        SignatureCell* signature = nullptr;
        QToolButton* remove = nullptr;
    };

    QWidget* makeInput(const QString& hint, const QString& text);
    Row makeRow(const AttendeeEntry& entry);
    void insertRow(int at, const AttendeeEntry& entry);
    void dropLine(QWidget* line);
    AttendeeEntry entryOf(const Row& row) const;
    int indexOf(const QWidget* line) const;
    void renumber();
    void insertImported(const QList<AttendeeEntry>& incoming);

    Setup setup_;
    QList<Row> rows_;
    QVBoxLayout* lines_;
    QPushButton* profilesButton_;
    QPushButton* rosterButton_;
};

} // namespace veltaro
