#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace veltaro {

struct ArchiveEntry;
struct DocumentArchiveRow;
class RevisionCounter;

// One document, or one list of documents, that a rebuild could not archive.
struct RebuildFailure {
    QString label;    // the document kind ("안전업무일지"), or "현장 목록"
    QString recordId; // "" for a whole list, or a row whose id cannot be read
    QString note;     // written after the id (" ym=2024-07")
    QString reason;   // for a person
    QString detail;   // for the operator only (the column that could not be read); may be ""
    bool wholeList = false;

    // "보관허브 반영실패 [안전업무일지] id=… : …", or for a list "보관허브 반영 블록 실패 [안전업무일지]: …"
    QString line() const;
};

// What a rebuild did: documents that failed and documents archived; every failure counted in
// `fail` is named in `failures`.
struct BackfillResult {
    int fail = 0;
    int ok = 0;
    QList<RebuildFailure> failures;
    // The counts; the failures' texts are for people.
    bool operator==(const BackfillResult& other) const { return fail == other.fail && ok == other.ok; }
};

// The common archive every document puts its PDF into after a save and leaves when it
// is deleted: bucket "documents" plus one document_archive row per (doc_type, source_doc_id).
class DocumentArchiveService {
public:
    static inline const QString bucket = QStringLiteral("documents");
    static inline const QString table = QStringLiteral("document_archive");

    // The 15 document types; a type's position is its folder in the bucket.
    static const QStringList& docTypes();
    // The position of the type in decimal, or "etc" for any other text.
    static QString folderOf(const QString& docType);
    // "<site id>/<folder>/<source id>.pdf"
    static QString storageKey(const QString& siteId, const QString& docType, const QString& sourceDocId);

    // Stores the PDF (overwriting) and writes its row. Never throws: failures go to the debug
    // log, and their text to `failure` when given; `refused` tells whether the account's rights
    // refused it. Answers whether both the upload and the row write succeeded.
    static bool upsert(const ArchiveEntry& entry, const QByteArray& bytes, QString* failure = nullptr,
                       bool* refused = nullptr);
    // Deletes the stored PDFs and rows of one source document, after an archive run of it
    // under way (ArchiveQueue). Never throws.
    static void remove(const QString& docType, const QString& sourceDocId);
    // Deletes one row and its PDF; only a failed row deletion reaches the caller.
    static void removeById(const QString& id, const std::optional<QString>& pdfPath);
    // The site's rows, newest work date first; empty on any failure.
    static QList<DocumentArchiveRow> listBySite(const QString& siteId);
    // The entry of one document, or none when it was never archived. Throws when the read fails.
    static std::optional<DocumentArchiveRow> find(const QString& docType, const QString& sourceDocId);

    // Rebuilds the archive of every document the caller may read (every site for the
    // administrator; the rules keep anyone else to the own site): every list is read first,
    // then one job per document runs, one after another. onProgress gets (0, total) before
    // the first job and (i + 1, total) after each; it is called on the calling thread.
    // A row that cannot be read is set aside and counted as failed, and the others of its kind
    // are still archived; a list that cannot be read counts one failure. Never throws.
    static BackfillResult backfillAll(const std::function<void(int done, int total)>& onProgress = {});

    // The body of a PDF that another app stored in this backend's public storage: only an
    // http(s) URL under "<backend URL>/storage/v1/object/public/", status 200, a body that
    // starts with "%PDF-" and holds at most maxStoredPdfBytes. Throws with a Korean message
    // for anything else.
    static QByteArray fetchStoredPdf(const QString& url);
    static constexpr qint64 maxStoredPdfBytes = 50LL * 1024 * 1024;

    // "2025-03-07 일일안전·순회점검"
    static QString docTitle(const QDate& date, const QString& text);
    // The work_date text: year without leading zeros, two-digit month and day.
    static QString ymd(const QDate& date);

private:
    static void removeNow(const QString& docType, const QString& sourceDocId);
};

// Raised after every archive write, so open archive lists can reload.
class DocArchiveRefresh {
public:
    static RevisionCounter& rev();
    // Raised after an entry is removed: a delete on the archive screen takes the document
    // too, so document lists follow this one; an entry filed by a save changes no list row.
    static RevisionCounter& removals();
};

} // namespace veltaro
