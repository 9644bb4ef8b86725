#pragma once

#include "models/sites/tbm_worker.h"
#include "models/sites/worker_profile.h"

#include <QImage>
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

// The attendee and signature kit of the meeting forms (TBM log, council and meeting minutes)
// and of every later form with signed attendees: one line per attendee with work type or
// company, name and the signature drawn on the sign pad.
struct AttendeeEntry {
    QString workType;
    QString name;
    std::optional<QString> signature; // base64 PNG

    // Trimmed work type and name empty and no signature (an empty text counts as none).
    bool isBlank() const;
    static AttendeeEntry fromWorker(const TbmWorker& worker);

    bool operator==(const AttendeeEntry&) const = default;
};

// Puts each incoming entry, in order, into the first blank row, or appends it when no row
// is blank.
void placeIntoBlanks(QList<AttendeeEntry>& rows, const QList<AttendeeEntry>& incoming);

// A stored attendee record (any struct with optional `workType`, `name` and `signature`) as
// a table line; a copy of another document takes the lines without their signatures.
template <class Record>
QList<AttendeeEntry> attendeeEntries(const QList<Record>& records, bool withSignatures = true)
{
    QList<AttendeeEntry> entries;
    for (const Record& r : records)
        entries.append(
            {r.workType.value_or(QString()), r.name.value_or(QString()), withSignatures ? r.signature : std::nullopt});
    return entries;
}

// The lines worth storing: blank ones dropped, texts trimmed, empty texts and signatures as none.
template <class Record>
QList<Record> attendeeRecords(const QList<AttendeeEntry>& entries)
{
    const auto noneIfEmpty = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    QList<Record> records;
    for (const AttendeeEntry& e : entries) {
        if (e.isBlank())
            continue;
        Record r;
        r.workType = noneIfEmpty(e.workType.trimmed());
        r.name = noneIfEmpty(e.name.trimmed());
        r.signature = e.signature && !e.signature->isEmpty() ? e.signature : std::nullopt;
        records.append(r);
    }
    return records;
}

// How the table's cells are drawn, to match the form around it.
enum class AttendeeLook {
    outlined, // bordered number and signature cells, the theme's outlined inputs
    grid,     // every cell square and bordered, like a grid of label and value cells
    form,     // the printed form's lines: borderless centred text in bordered cells
};

// A signature with the signer's name spoken: the trimmed name and " 님" (not waited for),
// then the sign pad titled `title`; after a drawn signature `onSigned` gets its base64 and
// "완료" is spoken. A cancelled pad changes and speaks nothing more.
void captureSignature(QWidget* page, const QString& name, const QString& title,
                      std::function<void(QString base64)> onSigned);

// A signature cell: the image fitted to a height of 34 within the cell, or a grey italic "(서명)". A click asks
// for a signature.
class SignatureCell : public QWidget {
    Q_OBJECT
public:
    explicit SignatureCell(std::function<void()> onClick, AttendeeLook look = AttendeeLook::outlined,
                           QWidget* parent = nullptr);

    void setSignature(const std::optional<QString>& base64);
    const std::optional<QString>& signature() const { return signature_; }
    bool showsImage() const;
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    // refresh() once the events under way are handled: a cell resized several times while its
    // form is laid out inks once, at the size it ends with.
    void refreshSoon();

    std::function<void()> onClick_;
    std::optional<QString> signature_;
    bool refreshQueued_ = false;
    QImage drawing_; // the signature decoded, once per signature
    // What the shown strokes were inked for: inking is the cell's costly step, done once the
    // cell shows and again only when its room changes.
    QSize inkedRoom_;
    qreal inkedRatio_ = 0;
    QLabel* view_;
};

// The attendee list of a form: a header line (No, work type, 성명, 서명), one line per row
// with the two inputs, the signature cell and "×", and the imports for the section band:
// "＋ 근로자정보" (worker profiles, with their stored signatures) and "＋ 참석자 추가" (the
// site's roster). Imports fill the first blank rows; "×" removes a row at once and offers
// "실행 취소" on a bar that stays until acted on, dismissed or replaced.
class AttendeeTable : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString siteId;
        QString workTypeLabel = QStringLiteral("공종명");
        QString signTitle = QStringLiteral("참석자 서명");
        // Work type and name wrap and grow with their text instead of one centred line.
        bool wrapping = false;
        AttendeeLook look = AttendeeLook::outlined;
        // The rows `fill` pads to: a form opened or copied shows at least these.
        int minRows = 0;
        // Which imports the section band offers.
        bool profileImport = true;
        bool rosterImport = true;
    };

    explicit AttendeeTable(Setup setup, QWidget* parent = nullptr);

    void setEntries(const QList<AttendeeEntry>& entries);
    // The entries, then blank rows up to the minimum: what a form shows when opened or copied.
    void fill(const QList<AttendeeEntry>& entries);
    QList<AttendeeEntry> entries() const;
    int count() const { return int(rows_.size()); }
    // Appends blank rows until there are `count`.
    void fillUpTo(int count);

    // The imports the setup asks for, for the section band (nullptr when not offered).
    QPushButton* profilesButton() const { return profilesButton_; }
    QPushButton* rosterButton() const { return rosterButton_; }
    QList<QPushButton*> importButtons() const;
    QString numberText(int row) const;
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
    QWidget* boxed(QWidget* content, int margin) const;
    QPushButton* importButton(const QString& label, void (AttendeeTable::*action)());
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
    QPushButton* profilesButton_ = nullptr;
    QPushButton* rosterButton_ = nullptr;
};

} // namespace veltaro
