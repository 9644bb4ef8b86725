/*
 * Offers worker profiles for import in a searchable, tickable list and returns the chosen ones
 * through a callback. show() fetches the profiles in the background, opens the dialog if there are
 * some, and reports once it finishes. Inside the dialog, the search decides which rows are built,
 * while the selection is a separate set of ids, so a ticked profile stays chosen when the search
 * hides it. A helper at the end fetches a signature image as base64 text.
 */
#include "desktop/widgets/sites/worker_profile_picker.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "platform/async/async.h"
#include "platform/http/image_fetch.h"
#include "services/kit/seal_image.h"
#include "services/sites/worker_profile_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>

namespace veltaro {

namespace {
// Joins the parts that have content, so no stray separator appears: company "A" and trade " B "
// give "A · B", while a blank company leaves just "B".
QString subtitleOf(const WorkerProfile& p)
{
    QStringList parts;
    // A non-blank result proves that the optional holds a value, which makes the dereference below
    // valid.
    if (!p.companyName.value_or(QString()).trimmed().isEmpty())
        parts << p.companyName->trimmed();
    if (!p.trade.value_or(QString()).trimmed().isEmpty())
        parts << p.trade->trimmed();
    if (p.submitDate)
        parts << p.submitDate->toString(QStringLiteral("yyyy-MM-dd"));
    return parts.join(QStringLiteral(" · "));
}

QLabel* presentTag() { return styledLabel(QStringLiteral("등록됨"), "pickerPresentTag"); }
} // namespace

WorkerProfilePickerDialog::WorkerProfilePickerDialog(QList<WorkerProfile> profiles, QSet<QString> presentKeys,
                                                     KeyOf keyOf, QWidget* parent)
    : FormDialog(parent), profiles_(std::move(profiles)), present_(std::move(presentKeys)), keyOf_(std::move(keyOf))
{
    setWindowTitle(QStringLiteral("근로자정보에서 불러오기"));
    // Preselects the profiles that are not present yet: of 5 profiles with 2 present, 3 start
    // ticked. This has to happen before rebuildRows(), which reads selected_ for the boxes. The
    // members are used because the parameters have been moved from.
    for (const WorkerProfile& p : profiles_)
        if (!present_.contains(keyOf_(p)))
            selected_.insert(p.id);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("근로자정보에서 불러오기"));
    setRole(title, "workerDialogTitle");
    layout->addWidget(title);

    searchField_ = new QLineEdit;
    searchField_->setPlaceholderText(QStringLiteral("이름 검색"));
    markSearchField(searchField_, 24);
    connect(searchField_, &QLineEdit::textChanged, this, &WorkerProfilePickerDialog::setSearch);
    layout->addWidget(searchField_);

    auto* body = new QWidget;
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    scroll->setFixedSize(520, 520);
    layout->addWidget(scroll);
    // Reports the ids selected at the time of the call, including those the search currently
    // hides.
    guardPicks(scroll, [this] { return QStringList(selected_.cbegin(), selected_.cend()); });

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    confirm_ = new QPushButton;
    confirm_->setProperty("primary", true);
    setRole(confirm_, "pickerConfirm");
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    makeConfirming(confirm_, cancel);
    actions->addWidget(cancel);
    actions->addWidget(confirm_);
    layout->addLayout(actions);

    rebuildRows();
    // Needed separately, because rebuildRows() does not touch the confirm button, which has no
    // text until now.
    refreshConfirm();
}

// A missing name gives an empty key, and surrounding spaces do not count: " Kim " and "Kim" share
// one key. Case is kept.
QString WorkerProfilePickerDialog::nameKey(const WorkerProfile& profile)
{
    return profile.workerName.value_or(QString()).trimmed();
}

void WorkerProfilePickerDialog::setSearch(const QString& text)
{
    search_ = text;
    // Typing arrives here with equal texts. A call from code updates the field, whose textChanged
    // re-enters once with equal texts and stops there.
    if (searchField_->text() != text)
        searchField_->setText(text);
    rebuildRows();
}

// Called by the row boxes, so it updates the set and the button but not the box itself; a box
// reads the set when its row is built.
void WorkerProfilePickerDialog::setSelected(const QString& profileId, bool selected)
{
    if (selected)
        selected_.insert(profileId);
    else
        selected_.remove(profileId);
    refreshConfirm();
}

// A search of spaces only lists everything. Matching is a case-sensitive substring test, so "kim"
// does not find "Kim", and a profile without a name appears only while the search is empty.
QStringList WorkerProfilePickerDialog::shownIds() const
{
    const QString needle = search_.trimmed();
    QStringList ids;
    for (const WorkerProfile& p : profiles_)
        if (needle.isEmpty() || p.workerName.value_or(QString()).contains(needle, Qt::CaseSensitive))
            ids << p.id;
    return ids;
}

QList<WorkerProfile> WorkerProfilePickerDialog::chosen() const
{
    QList<WorkerProfile> out;
    // Goes through the full list and not the shown rows, so hidden selections are included and the
    // result keeps the order of profiles_.
    for (const WorkerProfile& p : profiles_)
        if (selected_.contains(p.id))
            out << p;
    return out;
}

void WorkerProfilePickerDialog::rebuildRows()
{
    // The layout gives up its items without deleting their widgets, so both are freed here; the
    // stretch has a null widget.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList ids = shownIds();
    if (ids.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("결과 없음"));
        none->setAlignment(Qt::AlignCenter);
        setRole(none, "pickerNone");
        rows_->addWidget(none, 1);
        return;
    }
    for (const WorkerProfile& p : profiles_)
        if (ids.contains(p.id))
            rows_->addWidget(rowFor(p));
    rows_->addStretch();
}

QWidget* WorkerProfilePickerDialog::rowFor(const WorkerProfile& p)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("row-") + p.id);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(6, 4, 6, 4);
    auto* box = new QCheckBox;
    // Set before connecting, so building a row does not count as a user's change.
    box->setChecked(selected_.contains(p.id));
    // The handler outlives this call, so it keeps its own copy of the id and not the reference p.
    const QString id = p.id;
    connect(box, &QCheckBox::toggled, this, [this, id](bool on) { setSelected(id, on); });
    h->addWidget(box);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* titleLine = new QHBoxLayout;
    auto* name = new ElidedLabel(p.workerName ? *p.workerName : QStringLiteral("(이름없음)"));
    titleLine->addWidget(name, 1);
    // The tag only informs: a present profile starts unticked but can still be ticked and
    // imported.
    if (present_.contains(keyOf_(p)))
        titleLine->addWidget(presentTag());
    texts->addLayout(titleLine);
    const QString subtitle = subtitleOf(p);
    if (!subtitle.isEmpty()) {
        auto* sub = new QLabel(subtitle);
        setRole(sub, "pickerSubtitle");
        texts->addWidget(sub);
    }
    h->addLayout(texts, 1);
    return row;
}

// The count covers the whole selection, so it can exceed the number of ticked rows in view. At
// zero the number is dropped and the button disabled.
void WorkerProfilePickerDialog::refreshConfirm()
{
    const int n = static_cast<int>(selected_.size());
    confirm_->setText(n > 0 ? QStringLiteral("선택 불러오기 (%1)").arg(n) : QStringLiteral("선택 불러오기"));
    confirm_->setEnabled(n > 0);
}

// Returns before the profiles arrive. onDone receives the chosen list after an accept, and nullopt
// when there are no profiles, the fetch fails or the dialog is cancelled.
void WorkerProfilePickerDialog::show(QWidget* screen, QSet<QString> presentKeys, KeyOf keyOf, QStringList siteIds,
                                     OnDone onDone)
{
    runAsync(
        screen, [siteIds] { return WorkerProfileService::list(siteIds); },
        [screen, presentKeys, keyOf, onDone](QList<WorkerProfile> profiles) {
            if (profiles.isEmpty()) {
                Toast::show(screen, QStringLiteral("불러올 근로자정보가 없습니다."));
                onDone(std::nullopt);
                return;
            }
            auto* dialog = new WorkerProfilePickerDialog(std::move(profiles), presentKeys, keyOf, screen);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // `screen` is the context object, so the connection ends with it. The deletion on
            // close is deferred, so the dialog can still be asked for chosen() here.
            connect(dialog, &QDialog::finished, screen, [dialog, onDone](int result) {
                onDone(result == QDialog::Accepted ? std::optional(dialog->chosen()) : std::nullopt);
            });
            // open() does not wait for the user, which is why the result is taken from the
            // finished signal.
            dialog->open();
        },
        [screen, onDone](std::exception_ptr error) {
            Toast::showFailure(screen, QStringLiteral("근로자정보 불러오기"), error);
            onDone(std::nullopt);
        });
}

// Returns nullopt both for a missing url and for a fetch that yields no bytes, so a caller cannot
// tell the two apart. SealImage::maxBytes is passed on as the size limit.
std::optional<QString> fetchSignatureBase64(const std::optional<QString>& url)
{
    if (!url)
        return std::nullopt;
    const std::optional<QByteArray> bytes = fetchImage(*url, SealImage::maxBytes);
    if (!bytes)
        return std::nullopt;
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(bytes->toBase64());
}

} // namespace veltaro

#include "moc_worker_profile_picker.cpp"
