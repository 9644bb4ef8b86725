#pragma once

#include "models/photosheet/photo_sheet.h"
#include "platform/pdf/pdf_document.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace veltaro {

class PhotoSpool;
struct PhotoSheetItem;

// Pictures behind stored URLs, downloaded into one owner-only temporary file and read back
// only while their page is painted: a document of many photos holds a few at a time. A URL
// is downloaded once for as long as the pictures are kept (copies share them): a stored
// object never changes under its key.
class SpooledPictures {
public:
    SpooledPictures();
    // The picture at `url` (through fetchImage); none when it does not download or decode.
    std::optional<pdf::Node> fetch(const QString& url);
    // The bytes at `url` for showing (a photo panel's print copies), kept in the file: a
    // document built through these pictures afterwards prints them without a download.
    std::optional<QByteArray> download(const QString& url);
    // The pictures at `urls`, in their order: a few downloads at once, so a document of many
    // photos waits for a few round trips to the project instead of one per photo. Where
    // `printCopyUrls` names a photo's print copy, that is fetched first and the original only
    // when the copy is not there (a photo stored before copies were made, or a transparent one).
    QList<std::optional<pdf::Node>> fetchAll(const QStringList& urls, const QStringList& printCopyUrls = {});

private:
    std::shared_ptr<PhotoSpool> spool_;
};

// Printed photo pages ("사진대지"): A4 portrait, a spaced-out title and two captioned
// photos one above the other. Blocking (photos are downloaded one by one); thread-safe.
class PhotoSheetPdf {
public:
    // One photo ready to print: the downloaded file, kept in a temporary file and read
    // (and decoded at the page's resolution) only while its page is painted, and the
    // stored caption.
    struct PhotoImg {
        pdf::Node picture;
        std::optional<QString> caption;
    };

    // What a sheet's document is made of, read without downloading a photo: the printed
    // title and the rows of its photos in list order. Equal keys give byte-equal documents.
    struct Contents {
        QString title;
        QList<PhotoSheetItem> items;
        // From what identifies each photo (stored key, URL, caption), never its bytes.
        QByteArray key() const;
    };

    // The last document one editor built: saving archives it, and "인쇄" or "PDF 저장"
    // right after get the same bytes without downloading a photo again. Served only while
    // the title, the photos and their captions are unchanged; it goes with its editor. Photos
    // come through `pictures`, which the editor's photo panel fills as it shows them.
    class LastBuild {
    public:
        explicit LastBuild(SpooledPictures pictures = {}) : pictures_(std::move(pictures)) {}
        QByteArray buildBytes(const PhotoSheet& sheet);

    private:
        SpooledPictures pictures_;
        QMutex mutex_;
        QByteArray key_;
        QByteArray pdf_;
    };

    // The longest caption a person can type (the inputs stop there and say so): it prints
    // whole in every photo page's slot.
    static constexpr int captionMaxLength = 400;

    // How a photo page looks: the sheet's own plain spaced-out title, or the framed title
    // block of the meeting forms whose photo pages follow the form.
    struct PageStyle {
        bool framedTitle = false;  // a bordered block instead of a plain line
        bool spaceOutTitle = true; // "사진대지" -> "사 진 대 지"
        double titleSize = 24;
        double titleLetterSpacing = 2;
        double gapBelowTitle = 14;
        double captionSize = 13;
        Qt::Alignment captionAlign = Qt::AlignLeft | Qt::AlignVCenter;
        double captionMinHeight = 40;
        pdf::Edges captionPadding = pdf::Edges::symmetric(10, 9);
        double photoPadding = 8;
        QColor lineColor = Qt::black;
        bool captionAsTyped = false; // printed trimmed, never read as "date|text"
        // A caption of captionMaxLength characters prints whole, its box growing into the
        // photo's room; only a longer one (stored by another client) is cut with "…".
        int captionMaxLines = 14;
        int columns = 1;     // photos side by side on a page
        int rows = 2;        // rows of photos on a page
        double slotGap = 12; // between rows and between photos of a row
        QColor titleColor = Qt::black;
        bool photoCaptions = true; // false: the slot is the framed photo alone
        // A line under the title on every page ("보호구 지급 사진"); none when empty.
        QString pageCaption;
        double pageCaptionSize = 9;
        QColor pageCaptionColor = Qt::black;
        double gapBelowPageCaption = 6;

        int perPage() const { return columns * rows; }

        static PageStyle photoSheet() { return {}; }
        // The title in a 0.7 pt box at `titleSize` with `letterSpacing`; captions centred in 10 pt.
        static PageStyle formTitleBlock(double titleSize, double letterSpacing, const QColor& lineColor);
        // The cost statements' sheet: a plain bold 16 pt title; captions 10 pt at the left.
        static PageStyle costStatement();
    };

    // The whole document of a standalone sheet from its "independent" photos, downloaded
    // one by one; none is held in memory while the others are.
    static QByteArray buildBytes(const PhotoSheet& sheet);
    static QByteArray buildBytes(const Contents& contents);
    static QByteArray buildBytes(const Contents& contents, SpooledPictures& pictures);
    // The sheet's title and photo rows; no photos when the list fails.
    static Contents contentsOf(const PhotoSheet& sheet);
    // Adds the photo pages of a work plan after what `doc` holds; nothing without photos.
    static void appendPhotoPages(pdf::PdfDocument& doc, const QString& ownerId);

    // The owner's photos that download and decode, in list order; none when the list fails.
    static QList<PhotoImg> loadPhotos(const QString& ownerType, const QString& ownerId);
    // The given rows' photos that download and decode, in their order.
    static QList<PhotoImg> downloadPhotos(const QList<PhotoSheetItem>& items);
    static QList<PhotoImg> downloadPhotos(const QList<PhotoSheetItem>& items, SpooledPictures& pictures);
    // One page per `style.perPage()` photos; a single page of empty slots when `withEmptyPage`
    // and there are none.
    static void addPhotoPages(pdf::PdfDocument& doc, const QString& title, const QList<PhotoImg>& photos,
                              bool withEmptyPage, const PageStyle& style = PageStyle::photoSheet());
    // "사진대지" -> "사 진 대 지"
    static QString spacedTitle(const QString& title);
    // "<month>월 <day>일 <title>.pdf", "사진대지 <title>.pdf" without a date. Characters a file
    // name cannot hold are replaced by "_".
    static QString fileName(const PhotoSheet& sheet);
};

} // namespace veltaro
