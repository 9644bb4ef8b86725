#pragma once

#include "models/core/photo_sheet.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace veltaro {

// Printing and saving a photo sheet's PDF. The document is built off the UI thread; the
// dialogs and the answers come back on it while `caller` exists.
class PhotoSheetOutput {
public:
    using OnError = std::function<void(std::exception_ptr)>;

    // Builds the sheet's PDF and hands it to the system print dialog.
    static void printDoc(QWidget* caller, const PhotoSheet& sheet, std::function<void()> onDone, OnError onError);
    // Asks for a folder ("PDF를 저장할 폴더 선택"); cancelled answers nothing and builds nothing.
    // Otherwise builds the PDF and writes "<date label> <title>.pdf" there, replacing a file
    // of that name, and answers the path.
    static void saveToChosenFolder(QWidget* caller, const PhotoSheet& sheet,
                                   std::function<void(std::optional<QString>)> onDone, OnError onError);
};

} // namespace veltaro
