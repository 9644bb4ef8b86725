// The PDF reading module: QtPdf behind the small interface of pdf_page_reader.h.
#include "platform/pdf/pdf_page_reader.h"

#include <QPdfDocument>

#include <memory>

namespace {

using veltaro::pdf::PdfOpenResult;

class QtPdfPages final : public veltaro::pdf::PdfPageReader {
public:
    QPdfDocument::Error load(const QString& fileName) { return document_.load(fileName); }
    int pageCount() const override { return document_.pageCount(); }
    QSizeF pagePointSize(int index) const override { return document_.pagePointSize(index); }
    QImage render(int index, QSize pixels) override { return document_.render(index, pixels); }

private:
    QPdfDocument document_;
};

// A password-protected file and an unsupported encryption scheme both come back as Locked. Every
// error without a case of its own, a missing file among them, falls to Unreadable.
PdfOpenResult resultOf(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::None: return PdfOpenResult::Opened;
    case QPdfDocument::Error::InvalidFileFormat: return PdfOpenResult::NotPdf;
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme: return PdfOpenResult::Locked;
    default: return PdfOpenResult::Unreadable;
    }
}

} // namespace

// Needs a non-null result, which is written on success and failure alike. The C linkage keeps the
// exported name unmangled, so it can be looked up as plain text.
extern "C" Q_DECL_EXPORT veltaro::pdf::PdfPageReader* veltaroOpenPdfPages(const QString& fileName,
                                                                          PdfOpenResult* result)
{
    auto pages = std::make_unique<QtPdfPages>();
    *result = resultOf(pages->load(fileName));
    // release() hands the reader to the caller, who must delete it; after a failed load the
    // unique_ptr destroys it here.
    return *result == PdfOpenResult::Opened ? pages.release() : nullptr;
}
