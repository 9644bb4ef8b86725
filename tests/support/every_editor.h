#pragma once

#include "support/site_ref.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <functional>
#include <ostream>

namespace veltaro {
class DocEditor;
}

namespace veltaro::test {

// The day the stored documents of everyEditor() are dated.
inline const QDate kEditorDay(2025, 3, 7);

// A record of `site`, the rest left empty.
template <typename Record>
Record withSite(const SiteRef& site)
{
    Record record;
    record.siteId = site.id;
    return record;
}

// Opens the editor on a document stored beforehand.
using OpenEditor = std::function<DocEditor*(QWidget* window)>;
// Stores the document an editor opens and answers how to open it.
using PrepareEditor = std::function<OpenEditor(const SiteRef& site)>;

struct EditorCase {
    const char* name;
    PrepareEditor prepare;
};

inline void PrintTo(const EditorCase& editor, std::ostream* out) { *out << editor.name; }

// Every document editor, each on a document of `site` stored by its own service (the
// embedded project signed in as the administrator).
const QList<EditorCase>& everyEditor();

} // namespace veltaro::test
