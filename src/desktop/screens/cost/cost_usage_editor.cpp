/*
 * Builds and runs the usage form of a cost statement, the first of its pages, for either ledger.
 * The caller makes the amount and signer tables and passes them to buildPage, which adds the
 * title, header table and navigation; showHeader and readHeader then move values between a
 * CostHeaderForm and the fields. Edits to the amounts and the rate lead to refreshSums. Saving,
 * output and moving to another page first check the number fields, then use the functions that
 * writes() returns. buildPage has to run before showHeader, readHeader or any check, because it
 * creates the fields they use.
 */
#include "desktop/screens/cost/cost_usage_editor.h"

#include "desktop/desktop_router.h"
#include "desktop/widgets/cost/money_field.h"
#include "desktop/widgets/cost/seal_cell.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/form_sheet.h"
#include "desktop/widgets/kit/output_section_dialog.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "models/cost/cost_money.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "services/kit/ensure_id.h"
#include "services/sites/site_service.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// An upper limit on the form's width; on a narrower window the form shrinks below it.
constexpr int kFormWidth = 760;
// A minimum, so that a cell can grow when a refusal reason appears under its row.
constexpr int kCellHeight = 38;

// A table cell: `content` in a row, between `lead` ("1. ") and `unit` ("원") when given;
// under the row, the reason a number in it is refused takes the cell's own space.
QWidget* cellFrame(QWidget* content, const char* role, int margin = 6, QWidget* unit = nullptr, QWidget* lead = nullptr)
{
    auto* frame = new QFrame;
    setRole(frame, role);
    frame->setMinimumHeight(kCellHeight);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(margin, 2, margin, 2);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    if (lead)
        row->addWidget(lead);
    row->addWidget(content);
    if (unit)
        row->addWidget(unit);
    // The stretch gives spare height to the row, so the reason below it takes only the height it
    // needs.
    column->addLayout(row, 1);
    // The cast is null for labels and plain line edits, so only cells with a number field get a
    // reason line.
    if (auto* field = qobject_cast<CostNumberField*>(content))
        addRefusalNote(column, {field});
    return frame;
}

QLineEdit* cellField(const QString& hint = {})
{
    auto* field = new QLineEdit;
    setRole(field, "costField");
    field->setPlaceholderText(hint);
    field->setAlignment(Qt::AlignCenter);
    return field;
}
} // namespace

// With base "/desktop/shc" and id "a1", index 2 gives "/desktop/shc/a1/proof". Index 0 has an
// empty tail and gives the form's own address, as does an index outside the list, since value()
// then returns an empty string.
QString CostLedger::pageAddress(const QString& id, int index) const
{
    static const QStringList tails{QString(), QStringLiteral("/detail"), QStringLiteral("/proof"),
                                   QStringLiteral("/photos")};
    return base + QLatin1Char('/') + id + tails.value(index);
}

// The leave callback reads ledger_ when it is called, not when it is made; DocEditor is
// constructed before ledger_ is set, so it must not be called during construction.
CostUsageEditor::CostUsageEditor(CostLedger ledger, std::optional<QString> id, QString round, QWidget* parent)
    : DocEditor(
        Site{}, std::move(id),
        [this] {
            if (DesktopRouter* router = DesktopRouter::of(this))
                router->go(ledger_.base);
        },
        parent),
      ledger_(std::move(ledger)), round_(std::move(round))
{
    writesTo(ledger_.table);
    // The reviewer's field and seal are made here, ahead of buildPage, so that they can already be
    // placed in the signer table that buildPage is given. They have no parent until a layout takes
    // them.
    reviewer_ = cellField(QStringLiteral("성명"));
    reviewerSeal_ = new SealCell;
}

CostUsageEditor::~CostUsageEditor() = default;

QWidget* CostUsageEditor::labelCell(const QString& text, const char* role)
{
    QLabel* label = styledLabel(text, "costLabel");
    label->setAlignment(Qt::AlignCenter);
    return cellFrame(label, role);
}

QWidget* CostUsageEditor::fieldCell(QLineEdit* field, QWidget* unit, QWidget* lead)
{
    return cellFrame(field, "costCell", 6, unit, lead);
}

QWidget* CostUsageEditor::readOnlyCell(QLabel* label, const char* role)
{
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return cellFrame(label, role, 10);
}

// Creates an amount field and enters it in numberFields_, the list refusesInput goes through. An
// amount field made any other way would miss both that check and the refresh of the sums.
QLineEdit* CostUsageEditor::moneyField()
{
    auto* field = new CostNumberField(CostNumberField::Kind::won);
    setRole(field, "costField");
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(field, &QLineEdit::textChanged, this, [this] { refreshSums(); });
    numberFields_.append(field);
    return field;
}

QWidget* CostUsageEditor::titleRow(const QString& titleTail)
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    row->addStretch(1);
    const auto yearOrMonth = [](CostNumberField::Kind kind) {
        auto* field = new CostNumberField(kind);
        setRole(field, "costTitleField");
        // The year is typed with two digits, as the month is.
        field->setMaxLength(2);
        field->setFixedWidth(44);
        field->setAlignment(Qt::AlignCenter);
        return field;
    };
    year_ = yearOrMonth(CostNumberField::Kind::year);
    year_->setObjectName(QStringLiteral("costYear"));
    month_ = yearOrMonth(CostNumberField::Kind::month);
    month_->setObjectName(QStringLiteral("costMonth"));
    row->addWidget(year_);
    row->addWidget(styledLabel(QStringLiteral("년 "), "costTitle"));
    row->addWidget(month_);
    row->addWidget(styledLabel(titleTail, "costTitle"));
    row->addStretch(1);
    // Year and month share one reason line under the title; they don't pass through cellFrame,
    // which would give each its own.
    addRefusalNote(column, {year_, month_}, Qt::AlignHCenter);
    return host;
}

// The labels, header_ and the text arrays in showHeader and readHeader all follow one order. A
// field added or moved in one of them has to be changed in all, or values land under the wrong
// label.
QWidget* CostUsageEditor::headerTable()
{
    auto* host = new QWidget;
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const QStringList labels{QStringLiteral("업체명"), QStringLiteral("공사명"),     QStringLiteral("소재지"),
                             QStringLiteral("대표자"), QStringLiteral("공사금액"),   QStringLiteral("공사기간"),
                             QStringLiteral("발주처"), QStringLiteral("누계공정율"), QStringLiteral("계상금액")};
    for (int i = 0; i < int(header_.size()); ++i) {
        const bool money = i == contractAmount || i == appropriated;
        if (money)
            header_[i] = moneyField();
        else if (i == progressRate) {
            // The rate isn't made by moneyField, so it is added to numberFields_ here and
            // connected to refreshSums below.
            auto* rate = new CostNumberField(CostNumberField::Kind::rate);
            setRole(rate, "costField");
            rate->setAlignment(Qt::AlignCenter);
            numberFields_.append(rate);
            header_[i] = rate;
        } else
            header_[i] = cellField();
        QWidget* value =
            fieldCell(header_[i], money || i == progressRate
                                      ? styledLabel(money ? QStringLiteral("원") : QStringLiteral("%"), "costSum")
                                      : nullptr);
        if (i == progressRate)
            connect(header_[i], &QLineEdit::textChanged, this, [this] { refreshSums(); });
        // Two label and value pairs go in each grid row: i = 5 puts its label in row 2, column 2
        // and its value in column 3. The ninth pair, i = 8, fills only the left half of row 4, and
        // the base amount takes the right half.
        grid->addWidget(labelCell(labels[i]), i / 2, (i % 2) * 2);
        grid->addWidget(value, i / 2, (i % 2) * 2 + 1);
    }
    // Created after all the header fields, because refreshSums takes a non-null baseAmount_ as the
    // sign that the fields it reads exist.
    baseAmount_ = styledLabel(QString(), "costSum");
    baseAmount_->setObjectName(QStringLiteral("costBaseAmount"));
    grid->addWidget(labelCell(QStringLiteral("사용기준금액")), 4, 2);
    grid->addWidget(readOnlyCell(baseAmount_), 4, 3);
    // Label columns get 16 shares and value columns 34, so the two halves of the table are equally
    // wide.
    for (int column = 0; column < 4; ++column)
        grid->setColumnStretch(column, column % 2 ? 34 : 16);
    return host;
}

// Each row gives a label, a name field and its seal; the grid makes the passed widgets children of
// the new table. stretch holds the width shares of these three columns.
QWidget* CostUsageEditor::signerTable(const QList<std::pair<QString, std::pair<QLineEdit*, SealCell*>>>& rows,
                                      const std::array<int, 3>& stretch)
{
    auto* host = new QWidget;
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 12, 0, 0);
    grid->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        const auto& [label, cells] = rows[i];
        grid->addWidget(labelCell(label), i, 0);
        grid->addWidget(fieldCell(cells.first), i, 1);
        grid->addWidget(cells.second, i, 2);
    }
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, stretch[column]);
    return host;
}

// Assembles the page from top to bottom. titleRow has to come before headerTable, since the year
// and month fields must exist once baseAmount_ does. underTitle may be null; amounts and signers
// are added without a test.
void CostUsageEditor::buildPage(const QString& titleTail, QWidget* underTitle, QWidget* amounts, QWidget* signers)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(8);
    outputButton_ = outlinedButton(QStringLiteral("print"), QStringLiteral("출력"));
    connect(outputButton_, &QPushButton::clicked, this, &CostUsageEditor::output);
    // The heading is fixed at this point: a document that already has an id is titled as an edit,
    // otherwise as a new one.
    column->addWidget(buildHeader(ledger_.docName + (docId() ? QStringLiteral(" 수정") : QStringLiteral(" 작성")),
                                  {outputButton_}, [this] { saveStatement(); }));

    auto* form = new QWidget;
    form->setMaximumWidth(kFormWidth);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(32, 8, 32, 24);
    formColumn->setSpacing(8);
    siteLabel_ = styledLabel(QString(), "costSite");
    siteLabel_->setObjectName(QStringLiteral("costSiteLine"));
    formColumn->addWidget(siteLabel_);
    formColumn->addWidget(titleRow(titleTail));
    if (underTitle)
        formColumn->addWidget(underTitle);
    formColumn->addWidget(headerTable());
    formColumn->addWidget(amounts);
    formColumn->addWidget(signers);
    formColumn->addStretch(1);
    column->addWidget(centredFormScroll(form), 1);

    // This page is index 0 of the navigation; the other indexes go to goSection.
    nav_ = new ShcPageNav(
        0, [this](int index) { goSection(index); }, ledger_.pageLabels);
    column->addWidget(nav_);
    setContent(page);
    // Fills in the base amount for a new statement, before anything has been typed or shown.
    refreshSums();
}

void CostUsageEditor::setSites(QList<Site> sites)
{
    sites_ = std::move(sites);
    if (sites_.isEmpty()) {
        siteLabel_->setText(QStringLiteral("배정된 현장 없음"));
        return;
    }
    // The site name is placed inside markup, so it is escaped; a name containing "<" or "&" then
    // shows as written.
    siteLabel_->setTextFormat(Qt::RichText);
    siteLabel_->setText(QStringLiteral("현장: <b>%1</b>").arg(sites_.first().name.toHtmlEscaped()));
}

// Any failure gives an empty list, so no exception reaches the caller and setSites shows its text
// for no assigned site.
QList<Site> CostUsageEditor::scopedSites()
{
    try {
        return SiteService::getScoped();
    } catch (...) {
        return {};
    }
}

// Picks the same site that setSites names on the page, so the two have to keep choosing alike.
std::optional<QString> CostUsageEditor::firstSiteId(const QList<Site>& sites)
{
    return sites.isEmpty() ? std::nullopt : std::optional(sites.first().id);
}

QDate CostUsageEditor::clockToday() { return Clock::instance().today(); }

// The round and site id have no field of their own; they are kept in members so that readHeader
// can return them unchanged.
void CostUsageEditor::showHeader(const CostHeaderForm& form)
{
    round_ = form.round;
    siteId_ = form.siteId;
    year_->setText(form.year);
    month_->setText(form.month);
    const QString texts[] = {form.companyName,    form.projectName,    form.address,
                             form.representative, form.contractAmount, form.contractPeriod,
                             form.clientName,     form.progressRate,   form.appropriatedAmount};
    for (int i = 0; i < int(header_.size()); ++i) {
        header_[i]->setText(texts[i]);
        header_[i]->setCursorPosition(0); // a text longer than its cell shows its start
    }
    reviewer_->setText(form.reviewer);
    reviewerSeal_->setValue(form.sealReviewer);
    // Filling the fields one by one already triggers refreshes with a mix of old and new values.
    // This last one works from the complete form, and also covers the case where no text changed
    // and no signal was sent.
    refreshSums();
}

// The reverse of showHeader: texts are taken as typed, without trimming. The pointers must keep
// the order of the array in showHeader, or loading and saving a statement would swap its values.
void CostUsageEditor::readHeader(CostHeaderForm& form) const
{
    form.year = year_->text();
    form.month = month_->text();
    form.round = round_;
    form.siteId = siteId_;
    QString* texts[] = {&form.companyName,    &form.projectName,    &form.address,
                        &form.representative, &form.contractAmount, &form.contractPeriod,
                        &form.clientName,     &form.progressRate,   &form.appropriatedAmount};
    for (int i = 0; i < int(header_.size()); ++i)
        *texts[i] = header_[i]->text();
    form.reviewer = reviewer_->text();
    form.sealReviewer = reviewerSeal_->value();
}

void CostUsageEditor::refreshSums()
{
    // Amount fields can change before the header table is built, and readHeader would then use
    // fields that don't exist yet.
    if (!baseAmount_)
        return;
    CostHeaderForm form;
    readHeader(form);
    // The sum comes from a form read afresh from the fields, so it uses the same rule as a stored
    // form and no running total is kept.
    baseAmount_->setText(costmoney::grouped(form.baseAmount()) + QStringLiteral("원"));
}

// Joins a store function to the document's id: store calls the function it is given with a way to
// create the record, and id.ensure answers with the id. The lambda refers to id, so store must not
// keep it after returning.
QString CostUsageEditor::storeInto(DocumentId& id, const std::function<QString(const EnsureId&)>& store)
{
    return store([&id](const std::function<QString()>& create) { return id.ensure(create); });
}

// A year, month, amount or rate out of range is refused at its field, with the reason: a
// month 13 would file the statement in another month than the one it names.
bool CostUsageEditor::refusesInput()
{
    // The title fields lead the list and the others follow in the order they were created, which
    // sets which field counts as the first refused one.
    QList<CostNumberField*> fields{year_, month_};
    fields += numberFields_;
    return refuseFirstField(this, fields);
}

// The checks run from what the user can correct to what they can't: a missing year or month, a
// refused number, a page still being prepared, then a missing site. Each stops the save before
// anything is written.
void CostUsageEditor::saveStatement()
{
    if (year_->text().trimmed().isEmpty() || month_->text().trimmed().isEmpty()) {
        Toast::show(this, QStringLiteral("제목 앞의 년·월을 입력해주세요"));
        return;
    }
    if (refusesInput())
        return;
    if (isPreparing()) {
        Toast::show(this, QStringLiteral("초기화 중입니다. 잠시 후 다시 시도해주세요"));
        return;
    }
    // An absent site id and an empty one are treated alike.
    if (siteId_.value_or(QString()).isEmpty()) {
        Toast::show(this, QStringLiteral("현장이 지정되지 않았습니다. 관리자에게 문의하세요."));
        return;
    }
    // writes() is called here and not inside the job, so whatever it takes from the page is taken
    // at the moment of the click. leave() is the follow-up to the save.
    save([store = writes().save](DocumentId& id) { storeInto(id, store); }, [this] { leave(); });
}

namespace {
// The statement's stored id, for a write that never makes one.
EnsureId statementIdKept(const QString& id)
{
    return [id](const std::function<QString()>&) { return id; };
}
} // namespace

void CostUsageEditor::output()
{
    // The id is read once, so the choice of pages, the write and the build all agree on whether
    // the statement is stored.
    const std::optional<QString> id = docId();
    // A refused figure is never printed, stored or not.
    if ((id && refusesWrites()) || refusesInput())
        return;
    // Detail, proof and photo pages hang on a stored id, so a statement without one can only
    // output page 0, the form itself.
    const QSet<int> disabled = id ? QSet<int>() : QSet<int>{1, 2, 3};
    const std::optional<OutputSectionResult> chosen = showOutputSectionDialog(this, disabled, ledger_.pageLabels);
    // Closing the dialog without a choice ends here, before anything is written.
    if (!chosen)
        return;
    const QSet<int> sections(chosen->indexes.cbegin(), chosen->indexes.cend());
    // Taken after the dialog has closed and passed to the jobs by value, together with the id and
    // the sections.
    const Writes w = writes();
    const auto onError = [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("출력"), error); };
    if (chosen->printChosen) {
        DocOutput::print(
            this,
            [w, id, sections] {
                // A stored statement is written before it is built, and a write that throws stops
                // the output. Without an id nothing is written, so printing a new statement
                // doesn't insert it; build then gets nullopt.
                if (id)
                    w.write(statementIdKept(*id));
                return w.build(id, sections);
            },
            {}, onError);
        return;
    }
    runAsync(
        this,
        [w, id, sections] {
            // The same order as for printing: write first, then build, with the kept id so that no
            // second record is made.
            if (id)
                w.write(statementIdKept(*id));
            return w.saveToFile(id, sections);
        },
        [this](QString path) { Toast::show(this, QStringLiteral("저장됨: ") + path); }, onError);
}

// Stores the form, then moves to another page of the same statement. The address is worked out
// after the write, because a new statement has no id until then; if there is still none, the
// address stays empty.
void CostUsageEditor::goSection(int index)
{
    // Index 0 is this page, so choosing it does nothing, and pageLabels sets the upper bound. A
    // refused number keeps the user here, as the move would store it.
    if (index <= 0 || index >= ledger_.pageLabels.size() || isPreparing() || refusesInput())
        return;
    // A new statement is inserted by this write.
    writeThenGo([write = writes().write](DocumentId& id) { storeInto(id, write); },
                [this, index] { return docId() ? ledger_.pageAddress(*docId(), index) : QString(); });
}

} // namespace veltaro

#include "moc_cost_usage_editor.cpp"
