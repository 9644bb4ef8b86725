#pragma once

#include "models/core/photo_sheet.h"
#include "platform/pdf/pdf_document.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

// Printed photo pages ("사진대지"): A4 portrait, a spaced-out title and two captioned
// photos one above the other. Blocking (photos are downloaded one by one); thread-safe.
class PhotoSheetPdf {
public:
    // One photo ready to print: the downloaded file (decoded only while its page is
    // painted, at the page's resolution) and the stored caption.
    struct PhotoImg {
        QByteArray encoded;
        std::optional<QString> caption;
    };

    // How a photo page looks: the sheet's own plain spaced-out title, or the framed title
    // block of the meeting forms whose photo pages follow the form.
    struct PageStyle {
        bool framedTitle = false;     // a bordered block instead of a plain line
        bool spaceOutTitle = true;    // "사진대지" -> "사 진 대 지"
        double titleSize = 24;
        double titleLetterSpacing = 2;
        double gapBelowTitle = 14;
        double captionSize = 13;
        Qt::Alignment captionAlign = Qt::AlignLeft | Qt::AlignVCenter;
        double captionMinHeight = 40;
        pdf::Edges captionPadding = pdf::Edges::symmetric(10, 9);
        double photoPadding = 8;
        QColor lineColor = Qt::black;

        static PageStyle photoSheet() { return {}; }
        // The title in a 0.7 pt box at `titleSize` with `letterSpacing`; captions centred in 10 pt.
        static PageStyle formTitleBlock(double titleSize, double letterSpacing, const QColor& lineColor);
    };

    // The whole document of a standalone sheet from its "independent" photos. The last
    // document built is kept: saving archives it and "인쇄" or "PDF 저장" right after
    // gets the same bytes without decoding every photo again. Only a sheet whose title,
    // date, photos and captions are all unchanged is served from it.
    static QByteArray buildBytes(const PhotoSheet& sheet);
    // Adds the photo pages of a work plan after what `doc` holds; nothing without photos.
    static void appendPhotoPages(pdf::PdfDocument& doc, const QString& ownerId);

    // The owner's photos that download and decode, in list order; none when the list fails.
    static QList<PhotoImg> loadPhotos(const QString& ownerType, const QString& ownerId);
    // One page per two photos; a single page of empty slots when `withEmptyPage` and there are none.
    static void addPhotoPages(pdf::PdfDocument& doc, const QString& title, const QList<PhotoImg>& photos,
                              bool withEmptyPage, const PageStyle& style = PageStyle::photoSheet());
    // "사진대지" -> "사 진 대 지"
    static QString spacedTitle(const QString& title);
    // "<month>월 <day>일 <title>.pdf", "사진대지 <title>.pdf" without a date. Characters a file
    // name cannot hold are replaced by "_".
    static QString fileName(const PhotoSheet& sheet);
};

} // namespace veltaro
