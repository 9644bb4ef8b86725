/*
 * Lays out the pages that concern attendees: the sign sheet, the pledge and the evidence pages.
 * Each public function returns the nodes of a page, or a list of such pages, and leaves framing
 * and page order to the caller. Pictures are not loaded here but looked up in PrintData,
 * signatures by attendee id and evidence by url, and a missing one leaves its place blank. The
 * pledge helpers take the attendee as a pointer, where null means a blank form to fill in by hand.
 */
#include "constants/edu/edu_kind.h"
#include "services/edu/edu_log_pdf_parts.h"

namespace veltaro::edupdf {

using namespace pdf;

namespace {
// Label column width shared by the tables of the pledge page, so that their dividing lines stand
// under one another.
const double kPledgeLabel = mm(30);
// Rows in each half of the roster. Two halves make the 40 places that kSheetSize in
// edu_log_pdf.cpp slices the attendees into; change both together.
constexpr int kSheetRows = 20;

QString dateText(const std::optional<QDate>& date)
{
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

Node title(const QString& text, double size = 16)
{
    // Qualified because the parameter text hides the function of that name.
    return pdf::text(text, {.size = size, .bold = true, .align = Qt::AlignCenter});
}

// "■ 채용 시   □ 작업내용 변경 시 ..." for the kind of the log.
QString kindMarks(const std::optional<QString>& category)
{
    const EduKind* kind = EduKind::byCode(category);
    // An unknown or missing category gives an empty code, which matches none of the named kinds,
    // so the last item is filled through !kind. Both regular codes share one box, and the MSDS box
    // is printed open whatever the kind.
    const QString code = kind ? kind->code : QString();
    const auto item = [](bool on, const QString& word) { return mark(on) + QLatin1Char(' ') + word; };
    return QStringList{
        item(code == QLatin1String("hire"), QStringLiteral("채용 시")),
        item(code == QLatin1String("change"), QStringLiteral("작업내용 변경 시")),
        item(code == QLatin1String("regular_worker") || code == QLatin1String("regular_manager"),
             QStringLiteral("정기")),
        item(code == QLatin1String("supervisor"), QStringLiteral("관리감독자")),
        item(code == EduKind::specialCode, QStringLiteral("특별")),
        QStringLiteral("□ MSDS"),
        item(!kind || code == QLatin1String("stw"), QStringLiteral("기타 (        )")),
    }
        .join(QStringLiteral("   "));
}

// One cell of the roster: 1 pt padding, content centred, a line at its right unless last.
Node rosterCell(Node content, bool rightLine, bool heading)
{
    Border border;
    if (rightLine)
        border.right = {ruleWidth, Qt::black};
    return box(std::move(content),
               {.padding = Edges::all(1), .border = border, .fill = heading ? labelFill : QColor()});
}

// Joins the two halves into one line of eight cells. Both lists must hold four nodes, since they
// are read by index.
QList<RowItem> rosterLine(const QList<Node>& left, const QList<Node>& right, bool heading)
{
    QList<RowItem> items;
    // Widths of number, trade, name and signature. A 0 stands for a flexible cell, so name and
    // signature share what the fixed 2 x (26 + 64) leaves. The last cell of the right half gets no
    // line because the frame around the roster closes it.
    const double widths[] = {26, 64, 0, 0};
    for (int half = 0; half < 2; ++half) {
        const QList<Node>& cells = half == 0 ? left : right;
        for (int i = 0; i < 4; ++i) {
            const Node cell = rosterCell(cells[i], !(half == 1 && i == 3), heading);
            items << (widths[i] > 0 ? fixedItem(cell, widths[i]) : flexItem(cell));
        }
    }
    return items;
}

// Null still prints the number, with trade, name and signature empty, so a sheet that is not full
// keeps its numbered places for people who sign by hand.
QList<Node> rosterHalf(const WorkerProfile* attendee, int number, const PrintData& data)
{
    const TextStyle cellText{.size = 8, .align = Qt::AlignCenter};
    Node signature = gap(0);
    // An attendee without a downloaded signature keeps the empty gap. A picture is held to 7 mm
    // high and centred between two spacers, so its own size does not set the height of the row.
    if (attendee)
        if (const std::optional<Node> picture = lookup(data.signatures, attendee->id))
            signature = column({spacer(), box(*picture, {.padding = Edges::all(1), .height = mm(7)}), spacer()});
    return {text(QString::number(number), cellText), text(attendee ? shown(attendee->trade) : QString(), cellText),
            text(attendee ? shown(attendee->workerName) : QString(), cellText), signature};
}

Node roster(const QList<WorkerProfile>& attendees, int startNo, const PrintData& data)
{
    const TextStyle head{.size = 8, .bold = true, .align = Qt::AlignCenter};
    const QList<Node> headings{text(QStringLiteral("번호"), head), text(QStringLiteral("업체/직종"), head),
                               text(QStringLiteral("성명"), head), text(QStringLiteral("서명"), head)};
    QList<Node> lines{
        box(row(rosterLine(headings, headings, true)), {.border = Border::all(ruleWidth), .height = mm(6.5)})};
    // Numbers run down the left half and then down the right. With 25 attendees and startNo 41,
    // row 0 shows attendees 0 and 20 as 41 and 61; in row 5 the right index 25 is past the end, so
    // 66 is printed without a person.
    for (int r = 0; r < kSheetRows; ++r) {
        const WorkerProfile* left = r < attendees.size() ? &attendees[r] : nullptr;
        const WorkerProfile* right = r + kSheetRows < attendees.size() ? &attendees[r + kSheetRows] : nullptr;
        Border border;
        // The last row has no line of its own because the outer frame draws one there.
        if (r < kSheetRows - 1)
            border.bottom = {ruleWidth, Qt::black};
        lines << expanded(box(row(rosterLine(rosterHalf(left, startNo + r, data),
                                             rosterHalf(right, startNo + r + kSheetRows, data), false)),
                              {.border = border, .minHeight = 14}));
    }
    return box(column(lines), {.border = Border::all(ruleWidth)});
}

// The pledge page numbers these by position, so inserting or moving a sentence renumbers the ones
// after it.
const QStringList kPledgeLines{
    QStringLiteral(
        "현장 출입 시 안전모, 안전화 등 개인보호구를 반드시 착용하고, 지급받은 보호구를 임의로 개조하거나 훼손하지 않겠습니다."),
    QStringLiteral("작업 전 안전점검회의(TBM)에 참여하여 당일 작업의 위험요인과 안전대책을 숙지한 후 작업하겠습니다."),
    QStringLiteral(
        "고소작업 시 안전대를 착용하고, 안전난간·작업발판·개구부 덮개 등 안전시설물을 임의로 해체하거나 이동하지 않겠습니다."),
    QStringLiteral("음주 상태로 작업하지 않으며, 현장 내 지정 장소 외 흡연 및 화기취급을 하지 않겠습니다."),
    QStringLiteral("지정된 통로로 이동하고, 출입금지구역에 무단으로 출입하지 않겠습니다."),
    QStringLiteral("크레인 등 중량물 인양작업 시 신호수의 신호에 따르며, 인양물 하부에 출입하지 않겠습니다."),
    QStringLiteral("사고(아차사고 포함) 및 위험요인 발견 시 즉시 작업을 중지하고 관리감독자에게 보고하겠습니다."),
    QStringLiteral("안전수칙 위반 시 현장 규정에 따른 조치(재교육, 작업중지, 퇴출 등)에 따르겠습니다."),
};

// Null leaves both boxes open. With an attendee exactly one is filled: a privacyAgreed that tests
// false prints as a refusal, as there is no third state for a question not answered.
QString consentMarks(const WorkerProfile* attendee)
{
    if (!attendee)
        return QStringLiteral("□ 동의함     □ 동의하지 않음");
    return attendee->privacyAgreed ? QStringLiteral("■ 동의함     □ 동의하지 않음")
                                   : QStringLiteral("□ 동의함     ■ 동의하지 않음");
}

// The four words are both the printed labels and the values looked for in ppeItems, so rewording
// one here would stop stored entries from matching. Entries outside these words and "기타" are not
// printed.
QString ppeItems(const WorkerProfile* attendee)
{
    const QString blankEtc = QStringLiteral(" 기타 (                     )");
    if (!attendee)
        return QStringLiteral("□ 안전모   □ 안전화   □ 안전조끼   □ 안전대   □") + blankEtc;
    QStringList items;
    for (const QString& word :
         {QStringLiteral("안전모"), QStringLiteral("안전화"), QStringLiteral("안전조끼"), QStringLiteral("안전대")})
        items << mark(attendee->ppeItems.contains(word)) + QLatin1Char(' ') + word;
    const QString etcMark = mark(attendee->ppeItems.contains(QStringLiteral("기타")));
    const QString etc = shown(attendee->ppeEtc);
    // The box and the detail are independent: ppeEtc "장갑" without "기타" among the items prints "□
    // 기타 (장갑)". Without a detail the brackets stay wide enough to write in.
    items << (etc.isEmpty() ? etcMark + blankEtc : etcMark + QStringLiteral(" 기타 (") + etc + QLatin1Char(')'));
    return items.join(QStringLiteral("   "));
}

// The blank form leaves room for date and name. With an attendee but no issue date, the date part
// is simply empty.
QString issueLine(const WorkerProfile* attendee)
{
    if (!attendee)
        return QStringLiteral(
            "지급일 : 20  .    .    .        위 보호구를 지급받았음을 확인합니다.   수령자 :               ");
    return QStringLiteral("지급일 : ") + dateText(attendee->ppeIssueDate)
           + QStringLiteral("        위 보호구를 지급받았음을 확인합니다.   수령자 : ") + shown(attendee->workerName)
           + QStringLiteral("   ");
}

// Prints every word in the given order and fills the boxes of those in held. The comparison is
// exact, and an entry of held that is not among the words does not appear.
QString listItems(const QStringList& words, const QStringList& held)
{
    QStringList items;
    for (const QString& word : words)
        items << mark(held.contains(word)) + QLatin1Char(' ') + word;
    return items.join(QStringLiteral("   "));
}

QString yesNo(const std::optional<bool>& answer, const QString& yes, const QString& no)
{
    // An empty optional equals neither true nor false, so a question without an answer prints both
    // boxes open instead of counting as no.
    return mark(answer == true) + yes + mark(answer == false) + no;
}

QList<Node> healthTable(const WorkerProfile* attendee, double labelWidth)
{
    // A default profile stands in for a missing attendee, so the lines below read one object and
    // need no null test.
    const WorkerProfile none;
    const WorkerProfile& a = attendee ? *attendee : none;
    // "120/80" prints as "( 120/80 mmHg )"; an empty value prints brackets with room to write.
    const QString pressure = shown(a.bloodPressure);
    QString medication =
        QStringLiteral("현재 복용 중인 처방약  ") + yesNo(a.medication, QStringLiteral(" 유  "), QStringLiteral(" 무"));
    // The name is added only to a yes. A non-empty shown() also proves that medicationName holds a
    // value, which the dereference needs.
    if (a.medication == true && !shown(a.medicationName).isEmpty())
        medication += QStringLiteral("   약품명: ") + *a.medicationName;
    const auto lineOf = [labelWidth](const QString& label, const QString& value) {
        return kvLine(label, kvText(value), labelWidth, 5.5);
    };
    return {
        band(QStringLiteral("작업 전 건강상태 문진표")),
        lineOf(QStringLiteral("혈압 수치"), pressure.isEmpty()
                                                ? QStringLiteral("(     /     mmHg)")
                                                : QStringLiteral("( ") + pressure + QStringLiteral(" mmHg )")),
        lineOf(QStringLiteral("기저질환\n(해당 항목 ■)"),
               listItems({QStringLiteral("고혈압"), QStringLiteral("당뇨"), QStringLiteral("뇌졸중"),
                          QStringLiteral("심근경색"), QStringLiteral("협심증"), QStringLiteral("뇌혈관질환"),
                          QStringLiteral("호흡기질환(천식 등)"), QStringLiteral("없음")},
                         a.chronicDiseases)),
        lineOf(QStringLiteral("전날 음주 여부"),
               yesNo(a.drinkingYesterday, QStringLiteral(" 유    "), QStringLiteral(" 무"))),
        lineOf(QStringLiteral("자각증상\n(해당 항목 ■)"),
               listItems({QStringLiteral("두통"), QStringLiteral("어지러움"), QStringLiteral("가슴통증(흉통)"),
                          QStringLiteral("호흡곤란"), QStringLiteral("메스꺼움"), QStringLiteral("심한 피로감"),
                          QStringLiteral("감기증상"), QStringLiteral("없음")},
                         a.symptoms)),
        lineOf(QStringLiteral("복약 상태"), medication),
    };
}

Node particulars(const EducationLog& log, const WorkerProfile* attendee, const std::optional<Node>& signature)
{
    const auto valueCell = [](const QString& text) {
        return box(pdf::text(text, {.size = 8.5, .align = Qt::AlignCenter}),
                   {.padding = Edges::symmetric(4, 3), .minHeight = mm(6)});
    };
    // The attendee's own company wins and the log's is used only when the attendee has none set. A
    // value that is set but empty stays empty. Without an attendee the cell is blank, not filled
    // from the log; the trade below follows the same rule.
    const QString company =
        attendee ? (attendee->companyName ? *attendee->companyName : shown(log.companyName)) : QString();
    const QString trade = attendee ? (attendee->trade ? *attendee->trade : shown(log.workType)) : QString();
    Table t;
    t.columns = {Col::fixed(kPledgeLabel), Col::flex(1), Col::fixed(kPledgeLabel), Col::flex(1)};
    t.grid = Border::all(ruleWidth);
    // The second value is a node and not a string because the last row puts the signature picture
    // there.
    const auto plRow = [&](const QString& l1, const QString& v1, const QString& l2, Node v2) {
        t.rows.append({{labelBox(l1), valueCell(v1), labelBox(l2), std::move(v2)}});
    };
    plRow(QStringLiteral("소속(업체명)"), company, QStringLiteral("공종/직종"), valueCell(trade));
    plRow(QStringLiteral("성명"), attendee ? shown(attendee->workerName) : QString(), QStringLiteral("생년월일"),
          valueCell(attendee ? dateText(attendee->birthDate) : QString()));
    plRow(QStringLiteral("연락처"), attendee ? shown(attendee->phone) : QString(), QStringLiteral("서명"),
          signature ? box(box(*signature, {.height = mm(5.5)}), {.padding = Edges::symmetric(4, 2)})
                    : valueCell(QString()));
    return table(t);
}
} // namespace

// Lays out one sheet for the slice in attendees, not for data.attendees; startNo is the number of
// the first person in the slice, counted from 1 over the whole log.
QList<Node> signSheetPage(const EducationLog& log, const PrintData& data, const QList<WorkerProfile>& attendees,
                          int startNo)
{
    return {
        gap(2),
        title(QStringLiteral("현장 안전보건교육 서명부")),
        gap(8),
        labelValueTable({{QStringLiteral("현장명"), data.siteName, QStringLiteral("교육일자"), data.dateText}}, 90),
        kvLine(QStringLiteral("교육구분"), kvText(kindMarks(log.eduCategory)), 90),
        labelValueTable(
            {{QStringLiteral("강사"), shown(log.instructor), QStringLiteral("교육시간"), shown(log.eduHours)}}, 90),
        gap(4),
        expanded(roster(attendees, startNo, data)),
    };
}

QList<Node> pledgePage(const EducationLog& log, const PrintData& data, const WorkerProfile* attendee)
{
    // Looked up once and used in three places: beside the receipt of the equipment, in the table
    // of particulars and beside the signer's name. Null and a signature that was not downloaded
    // look the same from here on.
    const std::optional<Node> signature = attendee ? lookup(data.signatures, attendee->id) : std::nullopt;
    const TextStyle body{.size = 8.5};
    QList<Node> parts{
        gap(2), title(QStringLiteral("안전수칙 준수 서약서")), gap(24),
        text(QStringLiteral("본인은 ") + data.siteName
                 + QStringLiteral(" 현장에서 작업함에 있어 산업안전보건법령 및 현장 안전수칙을 성실히 준수할 것을 "
                                  "다음과 같이 서약합니다."),
             body),
        gap(6)};
    // arg() runs on the number prefix before the sentence is joined on, so a percent sign in a
    // sentence would not be taken for a placeholder.
    for (int i = 0; i < kPledgeLines.size(); ++i)
        parts << text(QStringLiteral("%1. ").arg(i + 1) + kPledgeLines[i], {.size = 8.5, .lineSpacing = 0.8}) << gap(3);
    parts << gap(6) << band(QStringLiteral("개인보호구 지급 확인"))
          << kvLine(QStringLiteral("지급 품목"), kvText(ppeItems(attendee)), kPledgeLabel)
          << kvLine(
                 QStringLiteral("지급 확인"),
                 row({flexItem(kvText(issueLine(attendee))), fixedItem(gap(0), 4), fixedItem(sigStack(signature), 60)},
                     CrossAlign::center),
                 kPledgeLabel);
    parts << gap(6) << band(QStringLiteral("개인정보 수집·이용 동의"))
          << kvLine(QStringLiteral("수집·이용 목적"),
                    kvText(QStringLiteral(
                        "안전보건교육 실시 및 기록 관리, 현장 출입관리, 개인보호구 지급 관리, 비상시 연락")),
                    kPledgeLabel)
          << kvLine(QStringLiteral("수집 항목"),
                    kvText(QStringLiteral(
                        "성명, 생년월일, 소속(업체명), 공종/직종, 연락처, 서명, 작업 전 건강상태 문진 내용")),
                    kPledgeLabel)
          << kvLine(QStringLiteral("보유·이용 기간"),
                    kvText(QStringLiteral("공사 종료 후 3년까지 (관계 법령에 따른 보존기간이 있는 경우 해당 기간)")),
                    kPledgeLabel)
          << kvLine(QStringLiteral("동의 여부"),
                    kvText(QStringLiteral(
                               "귀하는 개인정보 수집·이용에 대한 동의를 거부할 권리가 있으며, 동의하지 않을 경우 현장 "
                               "출입 및 작업 배치가 제한될 수 있습니다.\n")
                           + consentMarks(attendee)),
                    kPledgeLabel);
    parts << gap(6) << particulars(log, attendee, signature) << gap(6);
    parts << healthTable(attendee, kPledgeLabel);
    const TextStyle plain{.size = 8.5, .align = Qt::AlignLeft | Qt::AlignVCenter};
    // The spacers before the date and after the closing line take up the height left over, so the
    // closing block is not pushed straight against the health table.
    parts << spacer() << text(dateKorean(log.logDate), {.size = 8.5, .align = Qt::AlignCenter}) << gap(20)
          << row({flexItem(gap(0)),
                  autoItem(fitText(QStringLiteral("서약자 : ") + (attendee ? shown(attendee->workerName) : QString()),
                                   plain)),
                  fixedItem(gap(0), 18), fixedItem(sigStack(signature), 60)},
                 CrossAlign::center)
          << gap(4) << title(QStringLiteral("현장소장 귀하"), 14.5) << spacer();
    return parts;
}

// Used both to collect the urls to download and to lay out the pages, which keeps the two in
// agreement. The order here is the printed order. Empty urls are dropped, but a url held by two
// fields gives two entries, each with its own label and the same picture.
QList<EvidenceEntry> evidenceEntries(const WorkerProfile& attendee)
{
    QList<EvidenceEntry> entries;
    if (!shown(attendee.idCardUrl).isEmpty())
        entries.append({*attendee.idCardUrl, QStringLiteral("신분증")});
    if (!shown(attendee.eduCertUrl).isEmpty())
        entries.append({*attendee.eduCertUrl, QStringLiteral("이수증")});
    for (const QString& url : attendee.contractUrls)
        if (!url.isEmpty())
            entries.append({url, QStringLiteral("근로계약서")});
    for (const QString& url : attendee.photoUrls)
        if (!url.isEmpty())
            entries.append({url, QStringLiteral("기타")});
    return entries;
}

QList<QList<Node>> evidencePages(const WorkerProfile& attendee, const PrintData& data)
{
    const QList<EvidenceEntry> entries = evidenceEntries(attendee);
    const BoxStyle cellFrame{.padding = Edges::all(4), .border = Border::all(ruleWidth)};
    const auto cell = [&](qsizetype i) {
        // Places past the last entry get an empty frame, so the grid keeps its shape on a page
        // that is not full.
        if (i >= entries.size())
            return box(emptyBox(cellFrame), {.padding = Edges::all(2)});
        // A picture that did not download leaves its space blank, but the label below is still
        // printed and shows which paper belongs there.
        const std::optional<Node> picture = lookup(data.evidence, entries[i].url);
        // Fitted into its cell whatever its shape: a tall scan never spills a row onto a third page.
        return box(box(column({expanded(picture ? fillGiven(*picture) : gap(0)), gap(2),
                               text(entries[i].label, {.size = 8, .align = Qt::AlignCenter})}),
                       cellFrame),
                   {.padding = Edges::all(2)});
    };
    QList<QList<Node>> pages;
    // Six entries to a page. No entries give no page at all; 7 entries give two pages, the second
    // with entry 6 and five empty frames.
    for (qsizetype first = 0; first < entries.size(); first += 6) {
        QList<Node> page{gap(2), title(QStringLiteral("근로자 정보"))};
        if (!shown(attendee.workerName).isEmpty())
            page << gap(3) << text(*attendee.workerName, {.size = 8.5, .align = Qt::AlignCenter});
        page << gap(6);
        QList<Node> rows;
        // Three rows of two, filled from left to right: on the second page (first = 6) row 1 holds
        // entries 8 and 9.
        for (qsizetype r = 0; r < 3; ++r)
            rows << expanded(row({flexItem(cell(first + 2 * r)), flexItem(cell(first + 2 * r + 1))}));
        page << expanded(column(rows));
        pages << page;
    }
    return pages;
}

} // namespace veltaro::edupdf
